// The micro-blog services against the stand-in's demo micro-blog, signed in as the demo learner
// (U0001, who follows U9103, U9101 and three colleagues, collects WB-001 and follows topic WT-001).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "app/model/blg/BlogUser.h"
#include "app/model/blg/Topic.h"
#include "app/service/blg/BlgCommentService.h"
#include "app/service/blg/BlgService.h"
#include "app/service/blg/BlgUserService.h"
#include "app/service/blg/TopicService.h"
#include "core/open/OpenError.h"
#include "core/open/OpenExtension.h"
#include "core/open/ServiceManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "tests/app/support/AppSandbox.h"
#include "tests/core/open/ServiceErrorRecorder.h"
#include "tools/devserver/MultipartForm.h"
#include "tools/devserver/demo/DemoBlg.h"
#include "tools/devserver/demo/DemoFiles.h"

namespace app {

namespace {

// The same key and secret are given to the server and to the client configuration, so the client's
// signed calls are accepted.
constexpr char kAppKey[] = "6FDCA8F31BF42002F7298D7CA61A9B72";
constexpr char kSecret[] = "B7F8A412AF43F238444C6B7A29ED03FD";

// Each test runs against a freshly launched app and a local HTTP server seeded with the demo files
// and micro-blog, signed in as the demo learner.
class BlgServicesTest : public AppSandbox {
 protected:
  void SetUp() override {
    AppSandbox::SetUp();
    // The launch must create a new database. Any other start means state was left over.
    ASSERT_EQ(launch(), InitService::DatabaseStart::Created);
    // This thread is made the main thread so reportedCodes can run the main loop here.
    pf::RunLoop::setMainThread();
    server.addUser({"demo", "learner", "learner123", "U0001"});
    devserver::installDemoFiles(server, MARLUNE_DEMO_DATA);
    // reads is shared with the server's feeds, which count the blogs they look at, as checked in
    // AFeedPageReadsOnlyItsOwnPosts.
    devserver::installDemoBlg(server, MARLUNE_DEMO_DATA, reads);
    ASSERT_TRUE(server.start());
    ServiceConfiguration configuration;
    configuration.appKey = kAppKey;
    configuration.secret = kSecret;
    configuration.baseUrl = server.host();
    ServiceManager::initConfiguration(configuration);
    // The session cache is cleared before the login, so no session from an earlier test is reused.
    ServiceManager::sessionCache().clear();
    ServiceManager::ParamDic login{{"loginName", openValue("learner")},
                                   {"password", openValue("learner123")},
                                   {"corpCode", openValue("demo")}};
    // The login must answer a string. ASSERT stops the test before any call runs unsigned in.
    ASSERT_TRUE(
        ServiceManager::performRemoteMethod("/v1/uc/login/ologin", login, "NSString", nullptr).isString());
    blogs = std::make_unique<BlgService>(delegate);
  }
  // The server stops first, then the session and the main loop are cleared, so nothing queued here
  // runs in the next test.
  void TearDown() override {
    server.stop();
    ServiceManager::sessionCache().clear();
    pf::RunLoop::main()->clear();
    AppSandbox::TearDown();
  }

  // The error codes the delegate heard of so far, in order.
  std::vector<std::string> reportedCodes() {
    // Reports are delivered on the main queue. Queuing a marker and running until it has run
    // delivers the reports queued before it.
    bool drained = false;
    pf::DispatchQueue::main()->async([&] { drained = true; });
    EXPECT_TRUE(pf::RunLoop::main()->runUntilTrue([&] { return drained; }, 120));
    std::vector<std::string> codes;
    for (const auto& report : *delegate->reports) {
      // A report with no error code shows as "?".
      codes.push_back(OpenError::firstOrDefaultErrorInfo(*report.error)->errorCode.value_or("?"));
    }
    // Clearing after reading lets each call of reportedCodes return only the codes heard since the
    // last call.
    delegate->reports->clear();
    return codes;
  }

  // This returns "(none)" when the path was never called or the parameter was absent, which keeps
  // it distinct from a sent "null".
  std::string sent(const std::string& path, const std::string& name) const {
    const auto calls = server.calls(path);
    if (calls.empty() || !calls.back().parameters.contains(name)) return "(none)";
    return calls.back().parameters.at(name);
  }

  std::size_t requestsTo(const std::string& prefix) const {
    std::size_t count = 0;
    // Each matching request adds one, since the bool converts to 0 or 1.
    for (const auto& request : server.requests()) count += request.path.starts_with(prefix);
    return count;
  }

  static std::shared_ptr<Blog> newBlog(const std::string& content, const std::string& topics) {
    auto blog = std::make_shared<Blog>();
    blog->content = content;
    blog->topicName = topics;
    blog->clientType = "APPLE_PHONE";
    return blog;
  }

  static std::vector<std::string> topicTitles(const Blog& blog) {
    std::vector<std::string> titles;
    // A blog without a topic list yields no titles. An element that is not a Topic shows as a
    // marker, so a wrong element type fails the comparison.
    if (!blog.topicList) return titles;
    for (const pf::Value& element : *blog.topicList) {
      const auto topic = element.objectAs<Topic>();
      titles.push_back(topic && topic->title ? *topic->title : "(not a Topic)");
    }
    return titles;
  }

  devserver::OpenServer server{{kAppKey, kSecret, 900, 600, {}}};
  // The blogs the stand-in's feeds read for their pages.
  const std::shared_ptr<devserver::DemoReads> reads = std::make_shared<devserver::DemoReads>();
  std::shared_ptr<ServiceErrorRecorder> delegate = std::make_shared<ServiceErrorRecorder>();
  std::shared_ptr<Page> page = std::make_shared<Page>();
  std::unique_ptr<BlgService> blogs;
};

// A post with a picture makes two requests: the upload to /upload/image first, then the post,
// which carries the file id the upload stored.
TEST_F(BlgServicesTest, APostWithAPictureUploadsItThenPostsTheStoredFileId) {
  const pf::Data picture = {0xFF, 0xD8, 0xFF, 0xE0, 'J', 'F', 'I', 'F', 0xFF, 0xD9};
  const auto posted = blogs->postBlog(newBlog("午休时拍的照片", "安全月, 摄影"), picture);
  ASSERT_NE(posted, nullptr);
  EXPECT_EQ(reportedCodes(), std::vector<std::string>{});

  std::optional<devserver::MultipartPart> part;
  // The last upload request is kept, and each upload must be a single-part form.
  for (const auto& request : server.requests()) {
    if (request.path != "/upload/image") continue;
    const auto parts = devserver::MultipartForm::parse(request);
    ASSERT_TRUE(parts && parts->size() == 1);
    part = parts->front();
  }
  ASSERT_TRUE(part);
  EXPECT_EQ(part->name, "file");
  EXPECT_EQ(part->fileName, "image.jpg");
  // The picture bytes must arrive unchanged.
  EXPECT_EQ(part->body, std::string(picture.begin(), picture.end()));

  const nlohmann::json sentBlog = nlohmann::json::parse(sent("/v1/wb/blog/post", "blog"));
  ASSERT_TRUE(sentBlog["imgFileId"].is_string());
  // The posted blog's picture address is the server's file URL for the id sent with the post.
  EXPECT_EQ(posted->normalPicture, server.url("/files/" + sentBlog["imgFileId"].get<std::string>()));
  EXPECT_EQ(topicTitles(*posted), (std::vector<std::string>{"安全月", "摄影"}));

  const auto feed = blogs->getCorpBlogsWithContent(std::nullopt, page);
  ASSERT_TRUE(feed && feed->rows && !feed->rows->empty());
  // The company feed is newest first, so the new post heads it.
  EXPECT_EQ(feed->rows->front().objectAs<Blog>()->blogId, posted->blogId);
}

// Without a picture nothing is uploaded. Missing object fields are left out of the blog JSON,
// while scalar fields go out with their zero and false values.
TEST_F(BlgServicesTest, ANewPostSendsItsTextTopicsClientAndScalarsButNoNilObjectsAndNoUpload) {
  ASSERT_NE(blogs->postBlog(newBlog("第一条", "读书分享"), std::nullopt), nullptr);
  EXPECT_EQ(requestsTo("/upload/"), 0u);
  const nlohmann::json sentBlog = nlohmann::json::parse(sent("/v1/wb/blog/post", "blog"));
  EXPECT_EQ(sentBlog["content"], "第一条");
  EXPECT_EQ(sentBlog["topicName"], "读书分享");
  EXPECT_EQ(sentBlog["clientType"], "APPLE_PHONE");
  EXPECT_EQ(sentBlog["commentsCnt"], 0);
  EXPECT_EQ(sentBlog["collected"], false);
  for (const char* absent : {"imgFileId", "refBlog", "topicList", "blogId"}) {
    EXPECT_FALSE(sentBlog.contains(absent)) << absent;
  }
}

TEST_F(BlgServicesTest, AFailedUploadPostsNothingAndTellsTheDelegate) {
  // The upload address leads nowhere: the transfer answers 404.
  server.method("/v1/sf/file/getImgUploadUrl", [this](const devserver::OpenCall&) {
    return devserver::OpenAnswer::string(server.url("/nowhere"));
  });
  const pf::Data picture = {1, 2, 3};
  // The post returns null, no post request is made, and the delegate hears one error.service.
  EXPECT_EQ(blogs->postBlog(newBlog("带图的微博", ""), picture), nullptr);
  EXPECT_TRUE(server.calls("/v1/wb/blog/post").empty());
  EXPECT_EQ(reportedCodes(), std::vector<std::string>{"error.service"});

  // No address at all: the lookup's own failure is what the delegate hears.
  CommonService::clearSharedState();
  server.method("/v1/sf/file/getImgUploadUrl", [](const devserver::OpenCall&) {
    return devserver::OpenAnswer::error("sf.down", "store down");
  });
  EXPECT_EQ(blogs->postBlog(newBlog("带图的微博", ""), picture), nullptr);
  EXPECT_TRUE(server.calls("/v1/wb/blog/post").empty());
  EXPECT_EQ(reportedCodes(), std::vector<std::string>{"sf.down"});
}

// The calls' results are ignored. Only the text each one sent is compared: a missing filter or
// page goes as "null", and a false flag as "false".
TEST_F(BlgServicesTest, NilFiltersPagesAndFalseFlagsGoOutAsTheirJsonTexts) {
  TopicService topics{delegate};
  BlgUserService users{delegate};
  blogs->getMyConcernBlogWithPage(page);
  blogs->getCorpBlogsWithContent(std::nullopt, nullptr);
  blogs->repostBlog("转发", "WB-002", false, "APPLE_PHONE");
  blogs->commentBlog("好", "WB-002", false);
  topics.getAllTopicListWithPage(page);
  users.getAttentionUsersWithUserID("U0001", page);
  const struct {
    const char* path;
    const char* parameter;
    const char* text;
  } cases[] = {
      {"/v1/wb/blog/loadMyConcernBlogs", "content", "null"},
      {"/v1/wb/blog/loadCorpBlogs", "content", "null"},
      {"/v1/wb/blog/loadCorpBlogs", "page", "null"},
      {"/v1/wb/blog/repost", "asComment", "false"},
      {"/v1/wb/comment/comment", "asBlog", "false"},
      {"/v1/wb/topic/loadTopics", "title", "null"},
      {"/v1/wb/bloguser/loadFollowedUsers", "nickName", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(sent(c.path, c.parameter), c.text) << c.path << " " << c.parameter;
}

TEST_F(BlgServicesTest, ARepostCarriesItsSourceWithTheSourcesTopics) {
  // With asComment true, the repost also leaves a comment on its source.
  const auto repost = blogs->repostBlog("一起读", "WB-003", true, "APPLE_PHONE");
  ASSERT_TRUE(repost && repost->refBlog);
  EXPECT_EQ(repost->blogType, "broadcast");
  EXPECT_EQ(repost->refBlog->blogId, "WB-003");
  // A repost takes its source's topics, not any of its own.
  EXPECT_EQ(topicTitles(*repost->refBlog), (std::vector<std::string>{"读书分享", "新员工培训"}));
  EXPECT_EQ(topicTitles(*repost), topicTitles(*repost->refBlog));

  // asComment also left a comment on the source.
  BlgCommentService comments{delegate};
  const auto onSource = comments.getCommentsWithBlogID("WB-003", page);
  ASSERT_TRUE(onSource && onSource->rows && onSource->rows->size() == 1);
  const auto comment = onSource->rows->front().objectAs<Comment>();
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(comment->content, "一起读");
  EXPECT_TRUE(comment->hasBroadcast);
}

// In the demo state, WB-001 is already collected, WB-002 is not, WT-001 is followed and WT-002 is
// not, and U9103 is followed while U9102 is not. Each toggle therefore changes nothing and is
// refused.
TEST_F(BlgServicesTest, EachRefusedToggleReachesTheDelegateWithItsCode) {
  TopicService topics{delegate};
  BlgUserService users{delegate};
  const struct {
    std::function<bool()> toggle;
    const char* code;
  } cases[] = {
      {[&] { return blogs->collectBlogWithBlogID("WB-001"); }, "wb.blog.blogCollected"},
      {[&] { return blogs->cancelCollectBlogWithBlogID("WB-002"); }, "wb.blog.blogCancelCollected"},
      {[&] { return topics.followTopicWithID("WT-001"); }, "wb.topic.followed"},
      {[&] { return topics.cancelFollowTopicWithID("WT-002"); }, "wb.topic.cancelFollowed"},
      {[&] { return users.followUserWithID("U9103"); }, "wb.blogUser.followed"},
      {[&] { return users.cancelFollowWithID("U9102"); }, "wb.blogUser.cancelFollowed"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.toggle()) << c.code;
    // Each refusal must return false and report exactly its own code, once.
    EXPECT_EQ(reportedCodes(), std::vector<std::string>{c.code});
  }
}

// Each toggle here changes the demo state. Collecting WB-002 makes two collected blogs with
// WB-001, and following WT-003 makes two followed topics with WT-001.
TEST_F(BlgServicesTest, TogglesThatChangeSomethingSucceedAndShowInTheLists) {
  TopicService topics{delegate};
  BlgUserService users{delegate};
  EXPECT_TRUE(blogs->collectBlogWithBlogID("WB-002"));
  EXPECT_TRUE(topics.followTopicWithID("WT-003"));
  EXPECT_TRUE(topics.isFollowedTopicWithID("WT-003"));
  EXPECT_TRUE(users.followUserWithID("U9102"));
  EXPECT_EQ(reportedCodes(), std::vector<std::string>{});

  const auto collected = blogs->getMyCollectBlogWithPage(page);
  ASSERT_TRUE(collected && collected->rows);
  EXPECT_EQ(collected->total, 2);
  const auto followed = topics.getTopicsWithUserID("U0001", page);
  ASSERT_TRUE(followed && followed->rows);
  EXPECT_EQ(followed->total, 2);
  const auto detail = users.getUserDetailWithNickName("李军");
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->userId, "U9102");
  EXPECT_TRUE(detail->userConcerned);
  // Once the learner follows U9102, the learner is U9102's only fan.
  const auto fans = users.getFansWithUserID("U9102", page);
  ASSERT_TRUE(fans && fans->rows && fans->rows->size() == 1);
  EXPECT_EQ(fans->rows->front().objectAs<BlogUser>()->userId, "U0001");
}

}  // namespace

namespace {

TEST_F(BlgServicesTest, TheBadgeCountsOthersPostsUntilTheCompanyFeedIsOpened) {
  OpenBlogService open{delegate};
  EXPECT_EQ(open.reminder(),
            2);  // WB-003 and WB-004 of the last three days; the learner's own WB-005 is not counted
  // Loading the company feed is what clears the badge.
  blogs->getCorpBlogsWithContent(std::nullopt, page);
  EXPECT_EQ(open.reminder(), 0);
}

}  // namespace

namespace {

// A missing page or row list yields "(no page)", so it cannot pass for an empty feed.
std::vector<std::string> idsOf(const std::shared_ptr<Page>& page, const std::function<std::string(const pf::Value&)>& id) {
  std::vector<std::string> ids;
  if (!page || !page->rows) return {"(no page)"};
  for (const pf::Value& row : *page->rows) ids.push_back(id(row));
  return ids;
}

// A blog row's id; every row must be a Blog whose topics are Topics.
std::string blogIdOf(const pf::Value& row) {
  const auto blog = row.objectAs<Blog>();
  if (!blog) return "(not a Blog)";
  if (blog->topicList) {
    for (const pf::Value& topic : *blog->topicList)
      if (!topic.objectAs<Topic>()) return "(a topic that is not a Topic)";
  }
  // A blog with no id shows as "(nil)".
  return blog->blogId.value_or("(nil)");
}

std::string topicIdOf(const pf::Value& row) {
  const auto topic = row.objectAs<Topic>();
  return topic ? topic->topicId.value_or("(nil)") : "(not a Topic)";
}

std::string userIdOf(const pf::Value& row) {
  const auto user = row.objectAs<BlogUser>();
  return user ? user->userId.value_or("(nil)") : "(not a BlogUser)";
}

using Ids = std::vector<std::string>;

// Newest first; a repost files under its source's topics.
TEST_F(BlgServicesTest, FeedsHoldThePostsOfTheirUserTopicOrSourceNewestFirst) {
  OpenBlogService open{delegate};
  const struct {
    const char* what;
    std::function<std::shared_ptr<Page>()> load;
    Ids expected;
  } cases[] = {
      {"a user's posts", [&] { return blogs->loadUserBlogsWithUserID("U9101", page); }, {"WB-004", "WB-002"}},
      {"a topic's posts", [&] { return blogs->getTopicBlogsWithTopicID("WT-001", page); },
       {"WB-004", "WB-003", "WB-001"}},
      {"another topic's", [&] { return open.loadTopicBlogs("WT-003", std::nullopt, page); }, {"WB-003"}},
      {"a user with no posts", [&] { return blogs->loadUserBlogsWithUserID("U9999", page); }, {}},
      {"the learner's own", [&] { return open.loadMyBlogs(std::nullopt, page); }, {"WB-005"}},
      {"the learner's own holding a text", [&] { return open.loadMyBlogs("课程", page); }, {"WB-005"}},
      {"the learner's own holding another", [&] { return open.loadMyBlogs("灭火器", page); }, {}},
      {"the reposts of a post", [&] { return open.loadRespostBlogs("WB-001", std::nullopt, page); }, {"WB-004"}},
      {"a user's posts holding a text", [&] { return open.loadUserBlogs("U9101", "转发", page); }, {"WB-004"}},
      {"the company's posts holding a text", [&] { return blogs->getCorpBlogsWithContent("安全", page); },
       {"WB-005", "WB-002"}},
  };
  for (const auto& c : cases) EXPECT_EQ(idsOf(c.load(), blogIdOf), c.expected) << c.what;
  EXPECT_EQ(reportedCodes(), std::vector<std::string>{});
}

// Catches: a feed page that looks at every blog held to find its own rows, so paging a feed of
// 100,000 posts to its end looks at all of them 5,000 times.
TEST_F(BlgServicesTest, AFeedPageReadsOnlyItsOwnPosts) {
  OpenBlogService open{delegate};
  using Load = std::function<std::shared_ptr<Page>(const std::shared_ptr<Page>&)>;
  const struct {
    const char* what;
    Load load;
  } cases[] = {
      {"the company's", [&](const auto& p) { return open.loadCorpBlogs(std::nullopt, p); }},
      {"the followed", [&](const auto& p) { return open.loadMyConcernBlogs(std::nullopt, p); }},
      {"a user's", [&](const auto& p) { return open.loadUserBlogs("U9104", std::nullopt, p); }},
      {"a topic's", [&](const auto& p) { return open.loadTopicBlogs("WT-001", std::nullopt, p); }},
      {"the reposts", [&](const auto& p) { return open.loadRespostBlogs("WB-001", std::nullopt, p); }},
      {"the collected", [&](const auto& p) { return open.loadMyCollectedBlogs(std::nullopt, p); }},
      {"the learner's own", [&](const auto& p) { return open.loadMyBlogs(std::nullopt, p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto asked = std::make_shared<Page>();
    asked->pageSize = 2;
    for (const bool last : {false, true}) {
      // reads->blogs counts the blogs the server's feeds looked at, so the difference is this one
      // request's reads.
      const long long before = reads->blogs;
      const auto answer = c.load(asked);
      ASSERT_TRUE(answer && answer->rows && !answer->rows->empty()) << (last ? "last page" : "first page");
      EXPECT_LE(reads->blogs - before, static_cast<long long>(answer->rows->size())) << (last ? "last page" : "first page");
      asked->pageNo = answer->totalPages();
      // autoCount is turned off only for the last-page request.
      asked->autoCount = false;
    }
  }
}

// Catches: feeds kept apart from the blogs (so a page is a slice) that miss a change made after they
// were first asked: a new post, a follow given up or made, a collection made or given up.
TEST_F(BlgServicesTest, FeedsAskedBeforeAChangeShowItAfterwards) {
  OpenBlogService open{delegate};
  BlgUserService users{delegate};
  auto three = std::make_shared<Page>();
  three->pageSize = 3;
  const auto followed = [&] { return idsOf(open.loadMyConcernBlogs(std::nullopt, three), blogIdOf); };
  const auto collected = [&] { return idsOf(open.loadMyCollectedBlogs(std::nullopt, three), blogIdOf); };
  // The followed feed also holds the learner's own WB-005.
  EXPECT_EQ(followed(), (Ids{"WB-005", "WB-004", "WB-006"}));
  EXPECT_EQ(collected(), (Ids{"WB-001"}));
  const struct {
    const char* change;
    std::function<bool()> make;
    std::function<Ids()> feed;
    Ids expected;
  } steps[] = {
      {"following U9102", [&] { return users.followUserWithID("U9102"); }, followed, {"WB-005", "WB-004", "WB-003"}},
      {"giving up U9101", [&] { return users.cancelFollowWithID("U9101"); }, followed, {"WB-005", "WB-003", "WB-006"}},
      {"posting", [&] { return blogs->postBlog(newBlog("新的一条", ""), std::nullopt) != nullptr; }, followed,
       {"WB-1", "WB-005", "WB-003"}},
      {"collecting WB-002", [&] { return blogs->collectBlogWithBlogID("WB-002"); }, collected, {"WB-002", "WB-001"}},
      {"giving up WB-001", [&] { return blogs->cancelCollectBlogWithBlogID("WB-001"); }, collected, {"WB-002"}},
  };
  // Each step depends on the state the steps before it left, so their order matters.
  for (const auto& step : steps) {
    ASSERT_TRUE(step.make()) << step.change;
    EXPECT_EQ(step.feed(), step.expected) << "after " << step.change;
  }
  // The learner's own posts are now the new WB-1 and WB-005.
  EXPECT_EQ(idsOf(open.loadMyBlogs(std::nullopt, three), blogIdOf), (Ids{"WB-1", "WB-005"}));
  EXPECT_EQ(reportedCodes(), std::vector<std::string>{});
}

// Only the set of parameter names is compared here. A missing content still appears as a name,
// sent as "null", as the two checks after the loop show.
TEST_F(BlgServicesTest, EachCallSendsItsParameterNames) {
  OpenBlogService open{delegate};
  OpenTopicService topics{delegate};
  BlgUserService users{delegate};
  const struct {
    const char* path;
    std::function<void()> call;
    std::set<std::string> names;
  } cases[] = {
      {"/v1/wb/blog/get", [&] { blogs->getBlogWithBlogID("WB-001"); }, {"blogId"}},
      {"/v1/wb/blog/loadUserBlogs", [&] { blogs->loadUserBlogsWithUserID("U9101", page); },
       {"userId", "content", "page"}},
      {"/v1/wb/blog/loadTopicBlogs", [&] { blogs->getTopicBlogsWithTopicID("WT-001", page); },
       {"topicId", "content", "page"}},
      {"/v1/wb/blog/loadMyBlogs", [&] { open.loadMyBlogs(std::nullopt, page); }, {"content", "page"}},
      {"/v1/wb/blog/loadRespostBlogs", [&] { open.loadRespostBlogs("WB-001", std::nullopt, page); },
       {"blogId", "content", "page"}},
      {"/v1/wb/blog/reminder", [&] { open.reminder(); }, {}},
      {"/v1/wb/topic/loadTopics", [&] { topics.loadTopics(std::nullopt, page); }, {"title", "page"}},
      {"/v1/wb/topic/loadUserTopics", [&] { topics.loadUserTopics("U0001", std::nullopt, page); },
       {"userId", "title", "page"}},
      {"/v1/wb/topic/isFollowed", [&] { topics.isFollowed("WT-001"); }, {"topicId"}},
      {"/v1/wb/bloguser/loadBlogUsers", [&] { users.getBlogUsersWithNickName("王", page); }, {"nickName", "page"}},
      {"/v1/wb/bloguser/getUserDetailById", [&] { users.getUserDetailWithUserID("U9101"); }, {"userId"}},
      {"/v1/wb/bloguser/getUserDetailByName", [&] { users.getUserDetailWithNickName("王芳"); }, {"nickName"}},
  };
  for (const auto& c : cases) {
    c.call();
    // Only the last call to each path is read.
    const auto calls = server.calls(c.path);
    ASSERT_FALSE(calls.empty()) << c.path;
    std::set<std::string> names;
    for (const auto& [name, text] : calls.back().parameters) names.insert(name);
    EXPECT_EQ(names, c.names) << c.path;
  }
  EXPECT_EQ(sent("/v1/wb/blog/loadUserBlogs", "content"), "null");
  EXPECT_EQ(sent("/v1/wb/blog/loadTopicBlogs", "content"), "null");
}

TEST_F(BlgServicesTest, APostsDetailCarriesItsCountsItsAuthorAndItsSource) {
  // WB-004 is U9101's repost of WB-001. The source comes with its own counts and the learner's
  // collected flag.
  const auto repost = blogs->getBlogWithBlogID("WB-004");
  ASSERT_NE(repost, nullptr);
  EXPECT_EQ(repost->blogType, "broadcast");
  EXPECT_EQ(repost->nickName, "王芳");
  EXPECT_EQ(repost->createBy, "U9101");
  EXPECT_EQ(repost->clientType, "APPLE_PHONE");
  ASSERT_TRUE(repost->createTime);
  EXPECT_FALSE(repost->collected);
  EXPECT_EQ(topicTitles(*repost), std::vector<std::string>{"新员工培训"});
  ASSERT_NE(repost->refBlog, nullptr);
  const Blog& source = *repost->refBlog;
  EXPECT_EQ(source.blogId, "WB-001");
  EXPECT_EQ(source.commentsCnt, 2);
  EXPECT_EQ(source.broadcastCnt, 1);
  EXPECT_EQ(source.collectCnt, 1);
  EXPECT_TRUE(source.collected) << "the learner collected the source";
  EXPECT_EQ(source.nickName, "培训讲师");
  ASSERT_TRUE(source.createTime);
  // The source is older than its repost.
  EXPECT_LT(source.createTime->seconds, repost->createTime->seconds);
  EXPECT_EQ(reportedCodes(), std::vector<std::string>{});

  // An unknown id and a missing id both return null, and each reports wb.blog.notFound once.
  for (const std::optional<std::string>& unknown : {std::optional<std::string>("WB-404"), std::optional<std::string>()}) {
    EXPECT_EQ(blogs->getBlogWithBlogID(unknown), nullptr);
    EXPECT_EQ(reportedCodes(), std::vector<std::string>{"wb.blog.notFound"});
  }
}

// The counts come from the demo data. The learner follows five users, is followed by one, posted
// WB-005, follows WT-001 and collected WB-001.
TEST_F(BlgServicesTest, AUsersDetailCountsWhomHeFollowsHisFollowersPostsTopicsAndCollections) {
  BlgUserService users{delegate};
  const struct {
    const char* userId;
    long long follows;
    long long followers;
    long long posts;
    int topics;
    int collected;
    bool followedByLearner;
  } cases[] = {
      {"U0001", 5, 1, 1, 1, 1, false},
      {"U9103", 0, 3, 1, 0, 0, true},
      {"U9102", 1, 0, 1, 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userId);
    const auto detail = users.getUserDetailWithUserID(c.userId);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->userId, c.userId);
    EXPECT_EQ(detail->attentionCount, c.follows);
    EXPECT_EQ(detail->attentionedCount, c.followers);
    EXPECT_EQ(detail->blogCount, c.posts);
    EXPECT_EQ(detail->conceredTopicCount, c.topics);
    EXPECT_EQ(detail->collectedBlogCount, c.collected);
    EXPECT_EQ(detail->userConcerned, c.followedByLearner);
  }
  // A lookup by nickname resolves to the same user as the lookup by id.
  EXPECT_EQ(users.getUserDetailWithNickName("培训讲师")->userId, "U9103");
  EXPECT_EQ(users.getUserDetailWithUserID("U9999"), nullptr);
  EXPECT_EQ(users.getUserDetailWithNickName("无此人"), nullptr);
  // Two failed lookups give two notFound codes, in order.
  EXPECT_EQ(reportedCodes(), (std::vector<std::string>{"wb.blogUser.notFound", "wb.blogUser.notFound"}));
}

TEST_F(BlgServicesTest, NickNameSearchFindsPeopleWhoseNameHoldsTheText) {
  BlgUserService users{delegate};
  // The learner and the demo's 25 colleagues, U9101 to U9125.
  Ids everyone{"U0001"};
  // The ids U9101 through U9125 make 25 colleagues, plus the learner: 26 in all.
  for (int id = 9101; id <= 9125; ++id) everyone.push_back("U" + std::to_string(id));
  const struct {
    std::optional<std::string> text;
    Ids expected;
  } cases[] = {
      {"王", {"U9101"}},
      {"培训", {"U9103"}},
      {"无此人", {}},
      {std::nullopt, everyone},
  };
  // One page holds them all; the first page of 20 says how many there are.
  auto wide = std::make_shared<Page>();
  // 50 is more than the 26 users, so one page holds every match.
  wide->pageSize = 50;
  for (const auto& c : cases) {
    Ids found = idsOf(users.getBlogUsersWithNickName(c.text, wide), userIdOf);
    // Rows are sorted because only membership is checked, not their order.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.expected) << c.text.value_or("(nil)");
  }
  // The fixture's page gives 20 rows of the 26, with a next page to follow.
  const auto first = users.getBlogUsersWithNickName(std::nullopt, page);
  ASSERT_TRUE(first && first->rows);
  EXPECT_EQ(first->rows->size(), 20u);
  EXPECT_EQ(first->total, 26);
  EXPECT_TRUE(first->hasNextPage());
  const auto wang = users.getBlogUsersWithNickName("王芳", page);
  ASSERT_TRUE(wang && wang->rows && wang->rows->size() == 1);
  const auto person = wang->rows->front().objectAs<BlogUser>();
  EXPECT_EQ(person->nickName, "王芳");
  EXPECT_EQ(person->fansCnt, 1);
  EXPECT_EQ(person->concernCnt, 2);
  EXPECT_TRUE(person->concerned);
}

// All topics are listed by post count, most first. A title filter or a follower narrows the list.
TEST_F(BlgServicesTest, TopicsAreListedByPostCountAndFilteredByTitleOrFollower) {
  OpenTopicService open{delegate};
  TopicService topics{delegate};
  const struct {
    const char* what;
    std::function<std::shared_ptr<Page>()> load;
    Ids expected;
  } cases[] = {
      {"all, most posts first (the first page of 20)", [&] { return topics.getAllTopicListWithPage(page); },
       {"WT-001", "WT-002", "WT-003", "WT-004", "WT-005", "WT-006", "WT-007", "WT-008", "WT-009", "WT-010",
        "WT-011", "WT-012", "WT-013", "WT-014", "WT-015", "WT-016", "WT-017", "WT-018", "WT-019", "WT-020"}},
      {"by title", [&] { return open.loadTopics("安全", page); }, {"WT-002"}},
      {"a user's followed topics", [&] { return topics.getTopicsWithUserID("U9102", page); }, {"WT-003"}},
      {"a user's followed topics by title", [&] { return open.loadUserTopics("U0001", "读书", page); }, {}},
      {"a user who follows none", [&] { return topics.getTopicsWithUserID("U9101", page); }, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(idsOf(c.load(), topicIdOf), c.expected) << c.what;
  const auto all = topics.getAllTopicListWithPage(page);
  ASSERT_TRUE(all && all->rows && !all->rows->empty());
  const auto first = all->rows->front().objectAs<Topic>();
  // WT-001 leads the list with three posts.
  EXPECT_EQ(first->title, "新员工培训");
  EXPECT_EQ(first->blogCnt, 3);
  EXPECT_EQ(first->createBy, "U9103");

  EXPECT_TRUE(open.isFollowed("WT-001"));
  EXPECT_FALSE(open.isFollowed("WT-002"));
  // Following an unknown topic fails with wb.topic.notFound. The two isFollowed calls report
  // nothing, so this is the only code heard.
  EXPECT_FALSE(open.follow("WT-404"));
  EXPECT_EQ(reportedCodes(), std::vector<std::string>{"wb.topic.notFound"});
}

}  // namespace

}  // namespace app
