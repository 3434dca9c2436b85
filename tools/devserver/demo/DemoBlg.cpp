/*
 * Serves an in-memory micro-blog demo. BlogDemo loads profiles, topics, follow and collect lists,
 * seeded and generated posts, and comments from blogs.json, then answers every registered path
 * under one mutex. Each post passes through stored, which resolves topic names to ids, and then
 * keep, which appends it to blogs_ and files its index in per-author, per-topic, per-source and
 * whole-feed timelines, so a feed page is a slice rather than a scan. Per-viewer followed and
 * collected feeds are built on first request, extended by keep, and dropped when the viewer's
 * follows or collects change. A separate route draws the face and post pictures whose addresses
 * the views hand out.
 */
#include "tools/devserver/demo/DemoBlg.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/devserver/demo/BlogTimeline.h"
#include "tools/devserver/demo/DemoJson.h"
#include "tools/devserver/demo/DemoPage.h"
#include "tools/devserver/demo/DemoPicture.h"

namespace devserver {

namespace {

using namespace demo_json;
using IdSets = std::map<std::string, std::set<std::string>>;

// A day in milliseconds: createDays -7.5 places a post 648,000,000 ms before startedAt.
constexpr double kDayMilliseconds = 86400.0 * 1000;
constexpr char kFullWidthComma[] = "，";
// A learner who has never opened the company feed counts the posts of the last three days.
constexpr double kFirstReminderWindowDays = 3;

// The names typed in a topic field: split at either comma, blanks and repeats left out.
std::vector<std::string> topicNames(std::string field) {
  // Rewrites both kinds of comma as ',' before splitting.
  for (std::size_t at; (at = field.find(kFullWidthComma)) != std::string::npos;) {
    field.replace(at, sizeof kFullWidthComma - 1, ",");
  }
  std::vector<std::string> names;
  std::size_t start = 0;
  // Using <= lets the piece after the last comma be read, even an empty one. For example, " a ,
  // b,,a" yields ["a", "b"].
  while (start <= field.size()) {
    const std::size_t end = std::min(field.find(',', start), field.size());
    std::string name = field.substr(start, end - start);
    // Trims spaces only, not tabs. An all-space piece becomes empty, because find_first_not_of
    // returns npos and erase(0, npos) clears it.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

// A filter that is absent or not a string matches everything, and so does the empty string.
bool contains(const std::string& text, const Json& filter) {
  return !filter.is_string() || text.find(filter.get<std::string>()) != std::string::npos;
}

// Faces of users without one, and the three sizes of a demo post's picture.
constexpr char kFacePath[] = "/media/blg/face/";
constexpr char kPicturePath[] = "/media/blg/picture/";

// Caps each side that the sized form may ask for.
constexpr int kMaxPictureSide = 4000;

// "<name>-larger-<width>x<height>": a larger picture of its own size (at most kMaxPictureSide a side).
std::optional<std::pair<int, int>> largerOfSize(const std::string& picture) {
  const std::string marker = "-larger-";
  // rfind takes the last marker, so a name that also contains "-larger-" earlier still parses by
  // its final one.
  const std::size_t at = picture.rfind(marker);
  if (at == std::string::npos) return std::nullopt;
  int width = 0;
  int height = 0;
  char tail = 0;
  // Exactly two conversions are required. A trailing character makes sscanf return 3, so
  // "2000x1500" is accepted and "2000x1500b" is refused.
  if (std::sscanf(picture.c_str() + at + marker.size(), "%dx%d%c", &width, &height, &tail) != 2) return std::nullopt;
  // Sides must lie in 1..4000. "0x10" or "5000x10" give nullopt, and the request falls through to
  // 404.
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) return std::nullopt;
  return std::make_pair(width, height);
}

// "/media/blg/face/U1.png" answers a face; "/media/blg/picture/<name>-small|normal|larger.png" a
// post's picture in that size ("-larger-2000x1500" a larger one of that size); each with an ETag and 304 to a request that holds it.
void answerBlogMedia(Exchange& exchange) {
  const std::string& path = exchange.request().path;
  const auto stemOf = [&](const char* prefix) -> std::optional<std::string> {
    const std::string start = prefix;
    // Needs the prefix, a ".png" ending and at least one character between them. The stem is the
    // path with both removed: "/media/blg/face/U1.png" gives "U1".
    if (path.rfind(start, 0) != 0 || path.size() <= start.size() + 4 || !path.ends_with(".png")) return std::nullopt;
    return path.substr(start.size(), path.size() - start.size() - 4);
  };
  // Faces are 64 by 64 and keyed "face-<userId>", which keeps them apart from post pictures with
  // the same stem.
  if (const auto userId = stemOf(kFacePath)) return DemoPicture::answer(exchange, "face-" + *userId, 64, 64);
  if (const auto picture = stemOf(kPicturePath)) {
    // The fixed sizes have a height of three quarters of the width: 80x60, 240x180 and 480x360.
    const std::pair<const char*, int> sizes[] = {{"-small", 80}, {"-normal", 240}, {"-larger", 480}};
    for (const auto& [suffix, width] : sizes) {
      if (picture->ends_with(suffix)) return DemoPicture::answer(exchange, *picture, width, width * 3 / 4);
    }
    // Only stems that match none of the fixed suffixes reach the sized form, for example
    // "WB-G3-larger-2000x1500".
    if (const auto sized = largerOfSize(*picture)) return DemoPicture::answer(exchange, *picture, sized->first, sized->second);
  }
  exchange.respond(404, "no such picture\n");
}

// Blogs and comments are only ever appended. Timelines and commentsOn_ hold indices into blogs_
// and comments_, which stay valid as the vectors grow, while pointers would not.
class BlogDemo {
 public:
  BlogDemo(const Json& data, long long startedAt, const OpenServer& server, std::shared_ptr<DemoReads> reads)
      : startedAt_(startedAt), server_(server), reads_(reads ? std::move(reads) : std::make_shared<DemoReads>()) {
    // createDays becomes milliseconds from startedAt; a missing or non-number value counts as 0.
    const auto at = [startedAt](const Json& object) {
      const Json days = object.value("createDays", Json(0));
      return startedAt +
             static_cast<long long>((days.is_number() ? days.get<double>() : 0) * kDayMilliseconds);
    };
    for (const Json& user : data.value("users", Json::array())) profiles_[text(user, "userId")] = user;
    // Topics load before any post, so stored finds seeded titles and reuses their ids.
    for (const Json& topic : data.value("topics", Json::array())) {
      topics_.push_back({{"topicId", text(topic, "topicId")},
                         {"title", text(topic, "title")},
                         {"createBy", text(topic, "createBy")},
                         {"createTime", at(topic)}});
    }
    follows_ = idSets(data, "follows");
    collects_ = idSets(data, "collects");
    topicFollows_ = idSets(data, "topicFollows");
    // Seeded posts come first, then generated ones. A seeded repost inherits topics only from a
    // source kept before it, because stored looks the source up through findBlog. withPicture then
    // copies picture and largerSize from the seed.
    for (const Json& blog : data.value("blogs", Json::array()))
      keep(withPicture(stored(text(blog, "blogId"), blog, text(blog, "createBy"), at(blog)), blog));
    for (const Json& blog : generatedBlogs(data.value("generated", Json::object())))
      keep(withPicture(stored(text(blog, "blogId"), blog, text(blog, "createBy"), at(blog)), blog));
    // Comments need no post to exist; each is filed under whatever string blogId it carries.
    for (Json comment : data.value("comments", Json::array())) {
      comment["createTime"] = at(comment);
      comment.erase("createDays");
      keepComment(std::move(comment));
    }
  }

  using Method = OpenAnswer (BlogDemo::*)(const OpenCall&, const std::string&);

  // {"count": n, "authors": [...]}: n plain posts, a day apart from a week back, every third with a
  // picture, by the authors in turn (a feed long enough to page through, or a thousand for timing).
  static std::vector<Json> generatedBlogs(const Json& generated) {
    std::vector<Json> blogs;
    const Json authors = generated.value("authors", Json::array());
    // count defaults to 0, and a missing or empty authors list gives no posts.
    const int count = generated.value("count", 0);
    if (!authors.is_array() || authors.empty()) return blogs;
    for (int i = 1; i <= count; ++i) {
      const std::string id = "WB-G" + std::to_string(i);
      // Authors rotate starting at index 1 % n: with [A, B, C], post 1 goes to B, post 2 to C and
      // post 3 to A. Post i lies 7 + i/2 days back, so post 1 is at -7.5 and post 2 at -8, and
      // higher numbers are older. clientType alternates between odd and even posts.
      Json blog = {{"blogId", id},
                   {"content", "练习记录第" + std::to_string(i) + "条：今天的学习笔记已经整理好了，欢迎交流。"},
                   {"createBy", authors[static_cast<std::size_t>(i) % authors.size()]},
                   {"createDays", -7.0 - i * 0.5},
                   {"clientType", i % 2 ? "APPLE_PHONE" : "WEB"}};
      // Every third post (3, 6, 9, ...) uses its own id as its picture stem.
      if (i % 3 == 0) blog["picture"] = id;
      blogs.push_back(std::move(blog));
    }
    return blogs;
  }

  static Json withPicture(Json kept, const Json& blog) {
    // picture is copied only when it is a string, and largerSize only when it is a two-element
    // array. Anything else is dropped.
    if (const Json picture = blog.value("picture", Json()); picture.is_string()) kept["picture"] = picture;
    if (const Json size = blog.value("largerSize", Json()); size.is_array() && size.size() == 2)
      kept["largerSize"] = size;
    return kept;
  }

  OpenAnswer serve(const OpenCall& call, Method method) {
    std::lock_guard lock(mutex_);
    const OpenUser& user = *call.user;
    // A new caller gets a profile with nickName from loginName and an empty faceUrl, so faceOf
    // gives the generated face.
    if (!profiles_.contains(user.userId)) {
      profiles_[user.userId] = {{"userId", user.userId}, {"nickName", user.loginName}, {"faceUrl", ""}};
    }
    return (this->*method)(call, user.userId);
  }

  // Posts.

  OpenAnswer get(const OpenCall& call, const std::string& viewer) {
    const Json* blog = findBlog(call.text("blogId").value_or(""));
    return blog ? answer(blogView(*blog, viewer)) : notFound("blog");
  }

  OpenAnswer post(const OpenCall& call, const std::string& author) {
    const Json typed = parameter(call, "blog");
    // The text must be non-empty. topicName, imgFileId and clientType are optional.
    if (!typed.is_object() || text(typed, "content").empty()) {
      return OpenAnswer::error("wb.blog.invalid", "a post needs its text");
    }
    // issued_ starts at 0, so the first post is "WB-1". Topics and comments draw from the same
    // counter.
    return answer(blogView(keep(stored("WB-" + std::to_string(++issued_), typed, author, nowMilliseconds())), author));
  }

  OpenAnswer repost(const OpenCall& call, const std::string& author) {
    const std::string originId = call.text("refBlogId").value_or("");
    const Json* origin = findBlog(originId);
    if (!origin) return notFound("blog");
    // A repost of a repost shares the first source, and the topics of that source.
    const std::string sourceId =
        (*origin)["originId"].is_string() ? (*origin)["originId"].get<std::string>() : originId;
    // No topicName is set, so stored falls back to the source's topicIds. content and clientType
    // are taken as given.
    Json typed = {{"content", parameter(call, "content")},
                  {"clientType", parameter(call, "clientType")},
                  {"originId", sourceId},
                  {"blogType", "broadcast"}};
    // kept refers into blogs_ and stays usable below, because addComment grows only comments_.
    const Json& kept = keep(stored("WB-" + std::to_string(++issued_), typed, author, nowMilliseconds()));
    // The optional comment goes on the post directly reposted, not on the first source, and is
    // marked as broadcast.
    if (parameter(call, "asComment") == Json(true)) addComment(originId, author, kept["content"], true);
    return answer(blogView(kept, author));
  }

  OpenAnswer collect(const OpenCall& call, const std::string& viewer) {
    // Drops the cached collected feed before toggling, so collectedFeed rebuilds it. The blog id
    // is not looked up here; ids of no blog are skipped when the feed is built.
    collectedFeeds_.erase(viewer);
    return toggle(collects_[viewer], blogIdOf(call), true, "wb.blog.blogCollected");
  }

  OpenAnswer cancelCollect(const OpenCall& call, const std::string& viewer) {
    collectedFeeds_.erase(viewer);
    return toggle(collects_[viewer], blogIdOf(call), false, "wb.blog.blogCancelCollected");
  }

  OpenAnswer loadMyBlogs(const OpenCall& call, const std::string& viewer) {
    return blogPage(call, viewer, timelineOf(byAuthor_, Json(viewer)));
  }

  OpenAnswer loadMyConcernBlogs(const OpenCall& call, const std::string& viewer) {
    return blogPage(call, viewer, followedFeed(viewer));
  }

  OpenAnswer loadCorpBlogs(const OpenCall& call, const std::string& viewer) {
    // Records when the viewer last opened the company feed; reminder counts from this time.
    lastLook_[viewer] = nowMilliseconds();
    return blogPage(call, viewer, everyBlog_);
  }

  OpenAnswer loadUserBlogs(const OpenCall& call, const std::string& viewer) {
    return blogPage(call, viewer, timelineOf(byAuthor_, parameter(call, "userId")));
  }

  OpenAnswer loadRespostBlogs(const OpenCall& call, const std::string& viewer) {
    const Json blogId = parameter(call, "blogId");
    // Without a blogId, lists every post that reposts nothing. With one, lists the reposts filed
    // under it as their source.
    return blogPage(call, viewer, blogId.is_null() ? originals_ : timelineOf(reposts_, blogId));
  }

  OpenAnswer loadMyCollectedBlogs(const OpenCall& call, const std::string& viewer) {
    return blogPage(call, viewer, collectedFeed(viewer));
  }

  OpenAnswer loadTopicBlogs(const OpenCall& call, const std::string& viewer) {
    return blogPage(call, viewer, timelineOf(byTopic_, parameter(call, "topicId")));
  }

  OpenAnswer reminder(const OpenCall&, const std::string& viewer) {
    const auto seen = lastLook_.find(viewer);
    // A viewer who has never looked counts from three days before startedAt: with startedAt at S,
    // since is S - 259,200,000 ms.
    const double since = seen != lastLook_.end() ? static_cast<double>(seen->second)
                                                 : startedAt_ - kFirstReminderWindowDays * kDayMilliseconds;
    // Counts other people's posts since then: every post after since minus the viewer's own. For
    // example, 10 and 2 give 8.
    const std::size_t count =
        everyBlog_.countAfter(since) - timelineOf(byAuthor_, Json(viewer)).countAfter(since);
    return OpenAnswer::json(std::to_string(count));
  }

  // Topics.

  OpenAnswer loadTopics(const OpenCall& call, const std::string&) {
    return topicPage(call, [](const Json&) { return true; });
  }

  OpenAnswer loadUserTopics(const OpenCall& call, const std::string&) {
    // Lists the topics followed by the userId parameter, not by the caller. An unknown user gives
    // an empty list.
    const std::set<std::string>& followed = topicFollows_[call.text("userId").value_or("")];
    return topicPage(call, [&](const Json& topic) { return followed.contains(topic["topicId"]); });
  }

  OpenAnswer followTopic(const OpenCall& call, const std::string& viewer) {
    return toggleTopic(call, viewer, true, "wb.topic.followed");
  }

  OpenAnswer cancelFollowTopic(const OpenCall& call, const std::string& viewer) {
    return toggleTopic(call, viewer, false, "wb.topic.cancelFollowed");
  }

  OpenAnswer isFollowed(const OpenCall& call, const std::string& viewer) {
    const bool followed = topicFollows_[viewer].contains(call.text("topicId").value_or(""));
    return OpenAnswer::json(followed ? "true" : "false");
  }

  // People.

  OpenAnswer loadBlogUsers(const OpenCall& call, const std::string& viewer) {
    const Json nickName = parameter(call, "nickName");
    // Goes over every profile, including callers met through serve.
    return userPage(call, viewer, [&](const std::string& userId) {
      return contains(text(profiles_[userId], "nickName"), nickName);
    });
  }

  OpenAnswer followUser(const OpenCall& call, const std::string& viewer) {
    const std::string userId = call.text("userId").value_or("");
    // An unknown user or the caller himself is refused as notFound. The cached followed feed is
    // dropped before the toggle so it is rebuilt with the new author.
    if (!profiles_.contains(userId) || userId == viewer) return notFound("blogUser");
    followedFeeds_.erase(viewer);
    return toggle(follows_[viewer], userId, true, "wb.blogUser.followed");
  }

  OpenAnswer cancelFollowUser(const OpenCall& call, const std::string& viewer) {
    const std::string userId = call.text("userId").value_or("");
    // The caller himself is not refused here; the toggle decides from the follow set.
    if (!profiles_.contains(userId)) return notFound("blogUser");
    followedFeeds_.erase(viewer);
    return toggle(follows_[viewer], userId, false, "wb.blogUser.cancelFollowed");
  }

  OpenAnswer loadFollowedUsers(const OpenCall& call, const std::string& viewer) {
    // Uses the follows of the userId parameter; an unknown id gives no rows.
    const std::set<std::string> followed = follows_[call.text("userId").value_or("")];
    const Json nickName = parameter(call, "nickName");
    return userPage(call, viewer, [&](const std::string& userId) {
      return followed.contains(userId) && contains(text(profiles_[userId], "nickName"), nickName);
    });
  }

  OpenAnswer loadFans(const OpenCall& call, const std::string& viewer) {
    const std::string of = call.text("userId").value_or("");
    const Json nickName = parameter(call, "nickName");
    return userPage(call, viewer, [&](const std::string& userId) {
      // Fans are the users whose follow set holds the given id.
      return follows_[userId].contains(of) && contains(text(profiles_[userId], "nickName"), nickName);
    });
  }

  OpenAnswer getUserDetailById(const OpenCall& call, const std::string& viewer) {
    const std::string userId = call.text("userId").value_or("");
    if (!profiles_.contains(userId)) return notFound("blogUser");
    return answer(statistics(userId, viewer));
  }

  OpenAnswer getUserDetailByName(const OpenCall& call, const std::string& viewer) {
    const std::string nickName = call.text("nickName").value_or("");
    // Returns the first profile, in userId order, whose nickName matches exactly.
    for (const auto& [userId, profile] : profiles_) {
      if (text(profile, "nickName") == nickName) return answer(statistics(userId, viewer));
    }
    return notFound("blogUser");
  }

  // Comments.

  OpenAnswer loadComments(const OpenCall& call, const std::string&) {
    const Json blogId = parameter(call, "blogId");
    Json rows = Json::array();
    // A missing or non-string blogId gives an empty list. The post itself need not exist.
    const auto on = blogId.is_string() ? commentsOn_.find(blogId.get<std::string>()) : commentsOn_.end();
    if (on != commentsOn_.end()) {
      // Walks the indices backwards, so the newest comment comes first.
      for (auto at = on->second.rbegin(); at != on->second.rend(); ++at) rows.push_back(commentView(comments_[*at]));
    }
    return DemoPage::fromCall(call).answer(rows);
  }

  OpenAnswer comment(const OpenCall& call, const std::string& author) {
    const std::string blogId = call.text("refBlogId").value_or("");
    const Json content = parameter(call, "content");
    // The post is checked before the text, so a comment on an unknown post gets notFound even when
    // it is empty.
    if (!findBlog(blogId)) return notFound("blog");
    if (!content.is_string() || content.get<std::string>().empty()) {
      return OpenAnswer::error("wb.comment.invalid", "a comment needs its text");
    }
    const bool asBlog = parameter(call, "asBlog") == Json(true);
    // With asBlog, the comment is also posted as a broadcast whose originId is the commented post
    // itself, so it inherits that post's topics.
    if (asBlog) {
      Json typed = {{"content", content}, {"originId", blogId}, {"blogType", "broadcast"}};
      keep(stored("WB-" + std::to_string(++issued_), typed, author, nowMilliseconds()));
    }
    return answer(commentView(addComment(blogId, author, content, asBlog)));
  }

 private:
  static IdSets idSets(const Json& data, const char* key) {
    IdSets sets;
    const Json lists = data.value(key, Json::object());
    // Ids are read with get<std::string>, so each one must be a string.
    for (const auto& [owner, ids] : lists.items()) {
      for (const Json& id : ids) sets[owner].insert(id.get<std::string>());
    }
    return sets;
  }

  static OpenAnswer notFound(const std::string& what) {
    return OpenAnswer::error("wb." + what + ".notFound", "no such " + what);
  }

  static OpenAnswer toggle(std::set<std::string>& set, const std::string& id, bool on,
                           const std::string& refusal) {
    // Refuses when the set is already in the wanted state, using refusal as both the error code
    // and the message. Collecting a post already collected answers "wb.blog.blogCollected".
    if (set.contains(id) == on) return OpenAnswer::error(refusal, refusal);
    if (on) {
      set.insert(id);
    } else {
      set.erase(id);
    }
    return OpenAnswer::success();
  }

  OpenAnswer toggleTopic(const OpenCall& call, const std::string& viewer, bool on, const char* refusal) {
    const std::string topicId = call.text("topicId").value_or("");
    // Only known topics can be followed or given up.
    if (!findTopic(topicId)) return notFound("topic");
    return toggle(topicFollows_[viewer], topicId, on, refusal);
  }

  static std::string blogIdOf(const OpenCall& call) { return call.text("blogId").value_or(""); }

  // A post as kept: its topics by id, made from the typed names when new; a repost files under its
  // source's topics.
  Json stored(const std::string& blogId, const Json& typed, const std::string& author, long long createTime) {
    Json topicIds = Json::array();
    // Typed names resolve to ids, reusing a topic with the same title or creating one credited to
    // the author.
    for (const std::string& name : topicNames(text(typed, "topicName")))
      topicIds.push_back(topicNamed(name, author));
    // A post that names no topics and whose originId is a known blog is filed under that blog's
    // topics.
    if (const Json* source = findBlog(text(typed, "originId")); source && topicIds.empty()) {
      topicIds = (*source)["topicIds"];
    }
    // blogType defaults to "origin" and originId to null; a null originId puts the post in
    // originals_.
    return {{"blogId", blogId},
            {"content", text(typed, "content")},
            {"blogType", typed.value("blogType", Json("origin"))},
            {"originId", typed.value("originId", Json())},
            {"imgFileId", typed.value("imgFileId", Json())},
            {"clientType", typed.value("clientType", Json())},
            {"topicName", text(typed, "topicName")},
            {"topicIds", topicIds},
            {"createBy", author},
            {"createTime", createTime}};
  }

  std::string topicNamed(const std::string& name, const std::string& author) {
    for (const Json& topic : topics_) {
      // Matches the title exactly. Topics created here get a "WT-" id and the current time.
      if (topic["title"] == name) return topic["topicId"];
    }
    topics_.push_back({{"topicId", "WT-" + std::to_string(++issued_)},
                       {"title", name},
                       {"createBy", author},
                       {"createTime", nowMilliseconds()}});
    return topics_.back()["topicId"];
  }

  const Json* findBlog(const std::string& blogId) const {
    const auto found = blogAt_.find(blogId);
    // Looks up through the index map. The pointer is valid until the next post is kept.
    return found == blogAt_.end() ? nullptr : &blogs_[found->second];
  }

  static double timeOf(const Json& blog) { return blog["createTime"].get<double>(); }

  // Stores the blog and files it in every timeline its feeds read, so that a feed's page is a slice.
  const Json& keep(Json blog) {
    const std::size_t at = blogs_.size();
    blogs_.push_back(std::move(blog));
    const Json& kept = blogs_.back();
    const double time = timeOf(kept);
    const std::string blogId = text(kept, "blogId");
    const std::string author = text(kept, "createBy");
    // emplace leaves an existing entry in place, so a repeated blogId keeps pointing at the first
    // post.
    blogAt_.emplace(blogId, at);
    everyBlog_.add(at, time);
    byAuthor_[author].add(at, time);
    // Reposts are filed under their originId. repost stores the first source there, so a chain of
    // reposts counts toward its start.
    if (kept["originId"].is_string()) reposts_[kept["originId"].get<std::string>()].add(at, time);
    if (kept["originId"].is_null()) originals_.add(at, time);
    for (const Json& id : kept["topicIds"])
      if (id.is_string()) byTopic_[id.get<std::string>()].add(at, time);
    // Cached feeds are extended in place: the author's own feed and the feeds of viewers who
    // follow him.
    for (auto& [viewer, feed] : followedFeeds_)
      if (viewer == author || follows_[viewer].contains(author)) feed.add(at, time);
    // A cached collected feed gains the post only if its id is already in the viewer's collect
    // set.
    for (auto& [viewer, feed] : collectedFeeds_)
      if (collects_[viewer].contains(blogId)) feed.add(at, time);
    return kept;
  }

  void keepComment(Json comment) {
    // Comments without a string blogId are stored but filed nowhere, so no list shows them.
    if (comment["blogId"].is_string()) commentsOn_[comment["blogId"].get<std::string>()].push_back(comments_.size());
    comments_.push_back(std::move(comment));
  }

  // The timeline filed under the id; an empty one for an id of no blog or one that is not a text.
  static const BlogTimeline& timelineOf(const std::unordered_map<std::string, BlogTimeline>& timelines, const Json& id) {
    // A shared empty timeline lets callers hold a reference even for ids with none.
    static const BlogTimeline none;
    if (!id.is_string()) return none;
    const auto found = timelines.find(id.get<std::string>());
    return found == timelines.end() ? none : found->second;
  }

  // The viewer's own posts and those of the users he follows; made when first asked after a change of
  // whom he follows, then kept as posts come.
  const BlogTimeline& followedFeed(const std::string& viewer) {
    if (const auto made = followedFeeds_.find(viewer); made != followedFeeds_.end()) return made->second;
    // Copies the viewer's own timeline and merges in each followed author's. The result stays
    // cached until a follow change erases it.
    BlogTimeline feed = timelineOf(byAuthor_, Json(viewer));
    for (const std::string& author : follows_[viewer]) feed.addAll(timelineOf(byAuthor_, Json(author)));
    return followedFeeds_.emplace(viewer, std::move(feed)).first->second;
  }

  // The posts the viewer collected; made when first asked after he collected or gave one up.
  const BlogTimeline& collectedFeed(const std::string& viewer) {
    if (const auto made = collectedFeeds_.find(viewer); made != collectedFeeds_.end()) return made->second;
    BlogTimeline feed;
    for (const std::string& blogId : collects_[viewer]) {
      // Ids of no blog are skipped.
      if (const auto at = blogAt_.find(blogId); at != blogAt_.end()) feed.add(at->second, timeOf(blogs_[at->second]));
    }
    return collectedFeeds_.emplace(viewer, std::move(feed)).first->second;
  }

  template <typename Counts>
  static long countOf(const Counts& counts, const Json& id) {
    // Zero for a non-string id or an id with no entry; otherwise the size of what is filed under
    // it.
    if (!id.is_string()) return 0;
    const auto found = counts.find(id.get<std::string>());
    return found == counts.end() ? 0 : static_cast<long>(found->second.size());
  }

  const Json* findTopic(const std::string& topicId) const {
    const auto it =
        std::find_if(topics_.begin(), topics_.end(), [&](const Json& t) { return t["topicId"] == topicId; });
    return it == topics_.end() ? nullptr : &*it;
  }

  Json topicView(const Json& topic) {
    Json view = topic;
    // blogCnt counts the posts filed under the topic, including reposts that inherited it.
    view["blogCnt"] = countOf(byTopic_, topic["topicId"]);
    return view;
  }

  Json blogView(const Json& blog, const std::string& viewer, bool withSource = true) {
    const Json& author = profiles_[text(blog, "createBy")];
    Json view = blog;
    // topicIds gives way to topicList, which holds the full topic views.
    view.erase("topicIds");
    view["nickName"] = text(author, "nickName");
    view["createByName"] = text(author, "nickName");
    view["userPic"] = faceOf(author);
    const Json blogId = blog["blogId"];
    view["commentsCnt"] = countOf(commentsOn_, blogId);
    view["broadcastCnt"] = countOf(reposts_, blogId);
    // collectCnt counts the users whose collect set holds the post.
    view["collectCnt"] = std::count_if(collects_.begin(), collects_.end(),
                                       [&](const auto& c) { return c.second.contains(blogId); });
    view["collected"] = collects_[viewer].contains(blogId);
    view["topicList"] = Json::array();
    for (const Json& id : blog["topicIds"]) {
      if (const Json* topic = findTopic(id)) view["topicList"].push_back(topicView(*topic));
    }
    view.erase("picture");
    // An uploaded file takes precedence: all three sizes point at "/files/<imgFileId>". Otherwise
    // a picture stem gets three sized names; stem WB-G3 gives WB-G3-small.png, WB-G3-normal.png
    // and WB-G3-larger.png.
    if (blog["imgFileId"].is_string()) {
      const std::string picture = server_.url("/files/" + blog["imgFileId"].get<std::string>());
      view["smallPicture"] = view["normalPicture"] = view["largerPicture"] = picture;
    } else if (const Json picture = blog.value("picture", Json()); picture.is_string()) {
      const std::string stem = server_.url(std::string(kPicturePath) + picture.get<std::string>());
      view["smallPicture"] = stem + "-small.png";
      view["normalPicture"] = stem + "-normal.png";
      view["largerPicture"] = stem + "-larger.png";
      // With largerSize [2000, 1500], the larger address ends in "-larger-2000x1500.png", which
      // largerOfSize parses back when the picture is fetched.
      if (const Json size = blog.value("largerSize", Json()); size.is_array())
        view["largerPicture"] = stem + "-larger-" + size[0].dump() + "x" + size[1].dump() + ".png";
    }
    view.erase("largerSize");
    const Json* source = blog["originId"].is_string() ? findBlog(blog["originId"]) : nullptr;
    // The nested refBlog is built with withSource false, so views stop one level down. broadcastId
    // repeats the repost's own id.
    if (source && withSource) {
      view["refBlog"] = blogView(*source, viewer, false);
      view["originContent"] = (*source)["content"];
      view["broadcastId"] = blogId;
    }
    return view;
  }

  // A page of the timeline's blogs, newest first: a slice of it, or for a text to look for, the
  // blogs holding it. Only the page's rows are made into views.
  OpenAnswer blogPage(const OpenCall& call, const std::string& viewer, const BlogTimeline& timeline) {
    const DemoPage page = DemoPage::fromCall(call);
    const Json content = parameter(call, "content");
    const auto view = [&](std::size_t at) { return blogView(blogs_[at], viewer); };
    // Without a text to look for, only the rows of the requested page are viewed, and each one
    // counts as a blog read.
    if (!content.is_string() || content.get<std::string>().empty()) {
      // DemoPage gets the total and a maker for the row at position i, newest first through
      // timeline.newest.
      return page.answer(static_cast<long long>(timeline.size()), [&](long long i) {
        ++reads_->blogs;
        return view(timeline.newest(static_cast<std::size_t>(i)));
      });
    }
    // With a text, every post of the timeline is read and counted before paging over the matches.
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < timeline.size(); ++i) {
      const std::size_t at = timeline.newest(i);
      ++reads_->blogs;
      if (contains(text(blogs_[at], "content"), content)) kept.push_back(at);
    }
    return page.answer(static_cast<long long>(kept.size()),
                       [&](long long i) { return view(kept[static_cast<std::size_t>(i)]); });
  }

  template <typename Filter>
  OpenAnswer topicPage(const OpenCall& call, Filter keep) {
    const Json title = parameter(call, "title");
    Json rows = Json::array();
    for (const Json& topic : topics_) {
      if (keep(topic) && contains(text(topic, "title"), title)) rows.push_back(topicView(topic));
    }
    // Most posts first; equal counts keep topics_ order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Json& a, const Json& b) { return a["blogCnt"] > b["blogCnt"]; });
    return DemoPage::fromCall(call).answer(rows);
  }

  template <typename Filter>
  OpenAnswer userPage(const OpenCall& call, const std::string& viewer, Filter keep) {
    Json rows = Json::array();
    // Rows come in userId order, the order of profiles_.
    for (const auto& [userId, profile] : profiles_) {
      if (!keep(userId)) continue;
      Json row = {{"userId", userId},
                  {"nickName", text(profile, "nickName")},
                  {"faceUrl", faceOf(profile)},
                  {"fansCnt", fansOf(userId)},
                  {"concernCnt", follows_[userId].size()},
                  {"concerned", follows_[viewer].contains(userId)},
                  {"permanent", false}};
      rows.push_back(std::move(row));
    }
    return DemoPage::fromCall(call).answer(rows);
  }

  // The profile's own face, else a picture of the stand-in made for the user.
  std::string faceOf(const Json& profile) const {
    const std::string own = text(profile, "faceUrl");
    // A profile with an empty or missing faceUrl gets the generated face at
    // /media/blg/face/<userId>.png.
    return own.empty() ? server_.url(std::string(kFacePath) + text(profile, "userId") + ".png") : own;
  }

  std::size_t fansOf(const std::string& userId) const {
    // Counts the users whose follow set holds the id.
    return std::count_if(follows_.begin(), follows_.end(),
                         [&](const auto& f) { return f.second.contains(userId); });
  }

  Json statistics(const std::string& userId, const std::string& viewer) {
    const Json& profile = profiles_[userId];
    return {{"userId", userId},
            {"nickName", text(profile, "nickName")},
            {"faceUrl", faceOf(profile)},
            {"attentionCount", follows_[userId].size()},
            {"attentionedCount", fansOf(userId)},
            {"blogCount", timelineOf(byAuthor_, Json(userId)).size()},
            {"conceredTopicCount", topicFollows_[userId].size()},
            {"collectedBlogCount", collects_[userId].size()},
            {"userConcerned", follows_[viewer].contains(userId)}};
  }

  const Json& addComment(const std::string& blogId, const std::string& author, const Json& content,
                         bool asBlog) {
    keepComment({{"commentId", "WC-" + std::to_string(++issued_)},
                 {"blogId", blogId},
                 {"content", content},
                 {"createBy", author},
                 {"hasBroadcast", asBlog},
                 {"createTime", nowMilliseconds()}});
    // The reference points into comments_ and lasts until the next comment is added.
    return comments_.back();
  }

  Json commentView(const Json& comment) {
    const Json& author = profiles_[text(comment, "createBy")];
    Json view = comment;
    // Both nickName and createByName carry the author's nick name.
    view["nickName"] = view["createByName"] = text(author, "nickName");
    view["userPicture"] = faceOf(author);
    return view;
  }

  std::mutex mutex_;
  const long long startedAt_;
  // Owns this demo through its methods; asked for addresses only once it serves.
  const OpenServer& server_;
  // Counts the blogs read by blogPage. It is shared with the installer, or private when none was
  // given.
  const std::shared_ptr<DemoReads> reads_;
  std::map<std::string, Json> profiles_;
  std::vector<Json> topics_;
  std::vector<Json> blogs_;
  std::vector<Json> comments_;
  // What the feeds and counts read, kept as blogs and comments are added (neither is ever removed).
  std::unordered_map<std::string, std::size_t> blogAt_;
  BlogTimeline everyBlog_;
  BlogTimeline originals_;  // the blogs that repost none
  std::unordered_map<std::string, BlogTimeline> byAuthor_;
  std::unordered_map<std::string, BlogTimeline> reposts_;  // by the blog reposted
  std::unordered_map<std::string, BlogTimeline> byTopic_;
  std::unordered_map<std::string, std::vector<std::size_t>> commentsOn_;
  // Per viewer, made when first asked and dropped when whom he follows or what he collects changes.
  std::unordered_map<std::string, BlogTimeline> followedFeeds_;
  std::unordered_map<std::string, BlogTimeline> collectedFeeds_;
  IdSets follows_;
  IdSets collects_;
  IdSets topicFollows_;
  // When each viewer last loaded the company feed, in milliseconds.
  std::map<std::string, long long> lastLook_;
  // Shared by WB-, WT- and WC- ids.
  unsigned long long issued_ = 0;
};

}  // namespace

void installDemoBlg(OpenServer& server, const std::string& dataFolder, std::shared_ptr<DemoReads> reads) {
  installDemoBlgFrom(server, readFile(dataFolder + "/blg/blogs.json"), std::move(reads));
}

void installDemoBlgFrom(OpenServer& server, const Json& data, std::shared_ptr<DemoReads> reads) {
  // Non-object data gives an empty demo. The server is held by reference and asked for addresses
  // as views are built.
  auto demo = std::make_shared<BlogDemo>(data.is_object() ? data : Json::object(), nowMilliseconds(), server, std::move(reads));
  const std::pair<const char*, BlogDemo::Method> methods[] = {
      {"/v1/wb/blog/get", &BlogDemo::get},
      {"/v1/wb/blog/post", &BlogDemo::post},
      {"/v1/wb/blog/repost", &BlogDemo::repost},
      {"/v1/wb/blog/collect", &BlogDemo::collect},
      {"/v1/wb/blog/cancelCollect", &BlogDemo::cancelCollect},
      {"/v1/wb/blog/loadMyBlogs", &BlogDemo::loadMyBlogs},
      {"/v1/wb/blog/loadMyConcernBlogs", &BlogDemo::loadMyConcernBlogs},
      {"/v1/wb/blog/loadCorpBlogs", &BlogDemo::loadCorpBlogs},
      {"/v1/wb/blog/loadUserBlogs", &BlogDemo::loadUserBlogs},
      {"/v1/wb/blog/loadRespostBlogs", &BlogDemo::loadRespostBlogs},
      {"/v1/wb/blog/loadMyCollectedBlogs", &BlogDemo::loadMyCollectedBlogs},
      {"/v1/wb/blog/loadTopicBlogs", &BlogDemo::loadTopicBlogs},
      {"/v1/wb/blog/reminder", &BlogDemo::reminder},
      {"/v1/wb/topic/loadTopics", &BlogDemo::loadTopics},
      {"/v1/wb/topic/loadUserTopics", &BlogDemo::loadUserTopics},
      {"/v1/wb/topic/follow", &BlogDemo::followTopic},
      {"/v1/wb/topic/cancelFollow", &BlogDemo::cancelFollowTopic},
      {"/v1/wb/topic/isFollowed", &BlogDemo::isFollowed},
      {"/v1/wb/bloguser/loadBlogUsers", &BlogDemo::loadBlogUsers},
      {"/v1/wb/bloguser/follow", &BlogDemo::followUser},
      {"/v1/wb/bloguser/cancelFollow", &BlogDemo::cancelFollowUser},
      {"/v1/wb/bloguser/loadFollowedUsers", &BlogDemo::loadFollowedUsers},
      {"/v1/wb/bloguser/loadFans", &BlogDemo::loadFans},
      {"/v1/wb/bloguser/getUserDetailById", &BlogDemo::getUserDetailById},
      {"/v1/wb/bloguser/getUserDetailByName", &BlogDemo::getUserDetailByName},
      {"/v1/wb/comment/loadComments", &BlogDemo::loadComments},
      {"/v1/wb/comment/comment", &BlogDemo::comment},
  };
  for (const auto& [path, method] : methods) {
    // Each handler shares the demo through its shared_ptr and runs through serve.
    server.method(path, [demo, method = method](const OpenCall& call) { return demo->serve(call, method); });
  }
  // Pictures are answered straight from the path, outside the demo and its lock.
  server.route("/media/blg/*", answerBlogMedia);
}

}  // namespace devserver
