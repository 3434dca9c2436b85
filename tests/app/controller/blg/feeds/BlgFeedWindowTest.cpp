// The home feed paged far into a long feed: it holds the data of the rows near the screen only, and
// scrolling back shows the same posts in the same places, asked for again, whatever the server's
// pages did meanwhile.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "app/controller/cmn/PagedRowWindow.h"
#include "app/service/blg/BlgService.h"
#include "tests/app/controller/blg/feeds/BlgFeedJourneyTest.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/Exchange.h"
#include "tools/devserver/demo/DemoBlg.h"

namespace app {

namespace blg_feed_window_test {

constexpr char kFeedPath[] = "/v1/wb/blog/loadMyConcernBlogs";
// Rows a feed may hold with data: the visible ones and the margin on each side, rounded to pages.
constexpr std::size_t kMostHeld = 6 * 20;

struct Seen {
  std::string id;
  double top = 0;
  double height = 0;
};

class BlgFeedWindowTest : public BlgFeedJourneyTest {
 protected:
  void SetUp() override {
    BlgFeedJourneyTest::SetUp();
    if (HasFatalFailure()) return;
    // The demo's posts and 300 generated ones.
    auto data = nlohmann::json::parse(std::ifstream(std::string(MARLUNE_DEMO_DATA) + "/blg/blogs.json"));
    data["generated"]["count"] = 300;
    const std::filesystem::path folder = folder_.path();
    std::filesystem::create_directories(folder / "blg");
    std::ofstream(folder / "blg" / "blogs.json") << data.dump();
    devserver::installDemoBlg(*server, folder.string());
    openModule();
    list = home();
    record();
  }

  std::shared_ptr<pf::TableView> table() const { return list->tableView(); }
  void scrollTo(double y) {
    table()->setContentOffset({0, y});
    JourneyDriver::settle(0.1);
  }
  void scrollToEnd() { scrollTo(std::max(0.0, table()->contentSize().height - table()->bounds().height())); }
  // Pages as a learner does, scrolled to the end before each load-more; each row seen is recorded.
  void pageOn(int pages) {
    for (int i = 0; i < pages && list->canLoadMore(); ++i) {
      scrollToEnd();
      ASSERT_TRUE(list->loadMore());
      waitForList(*list);
      record();
    }
    scrollToEnd();
  }
  void record() {
    for (long row = 0; row < static_cast<long>(list->resourceArr->size()); ++row)
      if (auto blog = list->blogAt(row)) seen[row] = {blog->blogId.value_or(""), top(row), height(row)};
  }
  double top(long row) const { return table()->rectForRowAtIndexPath(pf::IndexPath::forRow(row, 0)).minY(); }
  double height(long row) const { return table()->rectForRowAtIndexPath(pf::IndexPath::forRow(row, 0)).height(); }
  std::size_t held() const {
    std::size_t count = 0;
    for (const auto& row : *list->resourceArr) count += row.isHeld() ? 1 : 0;
    return count;
  }
  bool holds(long from, long to) const {
    for (long row = from; row < to; ++row)
      if (!list->resourceArr->at(row).isHeld()) return false;
    return true;
  }
  std::size_t asksOfPage(int pageNo) const {
    std::size_t asks = 0;
    for (const auto& call : server->calls(kFeedPath))
      asks += nlohmann::json::parse(call.parameters.at("page")).value("pageNo", 0) == pageNo ? 1 : 0;
    return asks;
  }
  // Every row holding data shows the post seen in that place before; none shows another's. With a
  // row gone, the rows after it are one up and, like what is shown, higher by `shift`.
  void expectSeenPostsInPlace(long gone = -1, double shift = 0) {
    for (long row = 0; row < static_cast<long>(list->resourceArr->size()); ++row) {
      const auto blog = list->blogAt(row);
      const bool after = gone >= 0 && row >= gone;
      const long before = after ? row + 1 : row;
      if (!blog || !seen.count(before)) continue;
      EXPECT_EQ(blog->blogId.value_or(""), seen[before].id) << "row " << row;
      EXPECT_DOUBLE_EQ(height(row), seen[before].height) << "row " << row;
      EXPECT_DOUBLE_EQ(top(row), seen[before].top - (after ? shift : 0)) << "row " << row;
    }
  }
  // The feed as the server answers it once the post seen in that row has gone: the pages after it
  // one post on.
  devserver::Handler feedWithout(long gone) {
    std::vector<std::string> ids;
    for (const auto& [row, post] : seen)
      if (row != gone) ids.push_back(post.id);
    return [ids](devserver::Exchange& exchange) {
      const auto body = nlohmann::json::parse(exchange.request().body, nullptr, false);
      const auto asked = body.is_object() ? nlohmann::json::parse(body.value("page", std::string("{}")), nullptr, false)
                                          : nlohmann::json();
      const std::size_t pageNo = asked.is_object() ? asked.value("pageNo", 1u) : 1u;
      nlohmann::json page{{"pageNo", pageNo}, {"pageSize", 20}, {"rows", nlohmann::json::array()}};
      for (std::size_t i = (pageNo - 1) * 20; i < std::min(ids.size(), pageNo * 20); ++i)
        page["rows"].push_back({{"blogId", ids[i]}, {"blogType", "origin"}, {"content", "again"}, {"nickName", "王芳"}});
      exchange.respond(200, page.dump(), {{"Content-Type", "application/json"}});
    };
  }

  pf_test::TemporaryFolder folder_;
  std::shared_ptr<BlgAllTableViewController> list;
  std::map<long, Seen> seen;
};

// Faults caught: every row paged in kept with its data (memory in step with what was paged, not with
// what is shown); rows scrolled back to left empty, or filled with other posts, or moved.
TEST_F(BlgFeedWindowTest, RowsFarFromTheScreenAreDroppedAndComeBackInTheirPlaces) {
  pageOn(100);
  ASSERT_FALSE(list->canLoadMore());
  const long rows = table()->numberOfRowsInSection(0);
  ASSERT_GT(rows, 300);
  EXPECT_LE(held(), kMostHeld);
  ASSERT_TRUE(list->rowWindow);
  EXPECT_EQ(held(), list->rowWindow->heldRows());
  EXPECT_FALSE(list->resourceArr->front().isHeld()) << "the first rows are far above";
  EXPECT_TRUE(list->resourceArr->back().isHeld()) << "the rows shown hold their data";
  const double contentHeight = table()->contentSize().height;
  const std::size_t firstPageAsks = asksOfPage(1);

  scrollTo(0);
  ASSERT_TRUE(loop->runUntilTrue([&] { return holds(0, 25); }, 120));
  EXPECT_GT(asksOfPage(1), firstPageAsks) << "page 1 asked again";
  EXPECT_EQ(table()->numberOfRowsInSection(0), rows);
  EXPECT_DOUBLE_EQ(table()->contentSize().height, contentHeight) << "the scroll bar stays";
  expectSeenPostsInPlace();
  table()->layoutIfNeeded();
  auto first = std::dynamic_pointer_cast<BlgMainCell>(table()->cellForRowAtIndexPath(pf::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(first) << "the post is shown again";
  ASSERT_TRUE(list->blogAt(0));
  EXPECT_EQ(first->nickNameLabel.lock()->text(), list->blogAt(0)->nickName);
  EXPECT_LE(held(), kMostHeld);
  EXPECT_FALSE(list->resourceArr->back().isHeld()) << "the last rows are far below now";
}

// Faults caught: a row filled by position from a page that moved on the server (new posts on top),
// showing another post in its place, or the new posts slipped in among the rows.
TEST_F(BlgFeedWindowTest, APageThatMovedOnTheServerStillPutsEachPostWhereItWas) {
  pageOn(8);
  ASSERT_FALSE(list->resourceArr->front().isHeld());
  const long rows = table()->numberOfRowsInSection(0);
  BlgService service(delegate);
  for (int i = 0; i < 3; ++i) {
    auto blog = std::make_shared<Blog>();
    blog->content = "新的一条 " + std::to_string(i);
    blog->clientType = "LINUX_DESKTOP";
    ASSERT_TRUE(service.postBlog(blog, std::nullopt));
  }
  const std::size_t secondPageAsks = asksOfPage(2);

  scrollTo(0);
  ASSERT_TRUE(loop->runUntilTrue([&] { return holds(0, 25); }, 120));
  EXPECT_GT(asksOfPage(2), secondPageAsks) << "the rows pushed to page 2 are looked for there";
  EXPECT_EQ(table()->numberOfRowsInSection(0), rows);
  expectSeenPostsInPlace();
  for (long row = 0; row < static_cast<long>(list->resourceArr->size()); ++row)
    if (auto blog = list->blogAt(row))
      EXPECT_EQ(blog->content->find("新的一条"), std::string::npos) << "a new post only comes with a refresh";

  // A refresh shows the new posts on top, with heights of their own, and the list pages and drops
  // far rows again.
  scrollTo(0);
  ASSERT_TRUE(list->refreshData());
  waitForList(*list);
  ASSERT_EQ(list->resourceArr->size(), 20u);
  ASSERT_TRUE(holds(0, 20));
  EXPECT_NE(list->blogAt(0)->content->find("新的一条"), std::string::npos);
  for (long row = 3; row < 20; ++row) {
    EXPECT_EQ(list->blogAt(row)->blogId, seen[row - 3].id) << "row " << row;
    EXPECT_DOUBLE_EQ(height(row), seen[row - 3].height) << "row " << row;
  }
  pageOn(8);
  EXPECT_FALSE(list->resourceArr->front().isHeld()) << "far rows dropped after the refresh too";
  EXPECT_LE(held(), kMostHeld);
}

// Faults caught: a post gone from the server left as an empty row, or its place given to its
// neighbour; the rows shown jumping when a row above them leaves.
TEST_F(BlgFeedWindowTest, APostGoneFromTheServerLeavesTheListAndWhatIsShownStays) {
  pageOn(8);
  const long rows = table()->numberOfRowsInSection(0);
  server->planFaults(kFeedPath, std::vector<devserver::Handler>(12, feedWithout(5)));

  scrollTo(seen[10].top);
  ASSERT_TRUE(loop->runUntilTrue([&] { return table()->numberOfRowsInSection(0) == rows - 1 && holds(0, 25); }, 120));
  server->clearFaultPlans();
  ASSERT_TRUE(list->blogAt(9));
  EXPECT_EQ(list->blogAt(9)->blogId, seen[10].id);
  EXPECT_DOUBLE_EQ(top(9), table()->contentOffset().y) << "the row at the top stays there";
  expectSeenPostsInPlace(5, seen[5].height);
}

// Faults caught: a failed ask that fills rows with nothing or with other posts, or that is never
// tried again.
TEST_F(BlgFeedWindowTest, AFailedAskLeavesPlaceholdersAndIsTriedAgain) {
  pageOn(8);
  auto failed = std::make_shared<std::atomic<int>>(0);
  const devserver::Handler down = [failed](devserver::Exchange& exchange) {
    ++*failed;
    exchange.respond(500, "down", {{"Content-Type", "text/plain"}});
  };
  server->planFaults(kFeedPath, {down, down});

  scrollTo(0);
  ASSERT_TRUE(loop->runUntilTrue([&] { return *failed == 1 && !list->rowWindow->isFetching(); }, 120));
  EXPECT_FALSE(list->resourceArr->front().isHeld());
  table()->layoutIfNeeded();
  auto shown = table()->cellForRowAtIndexPath(pf::IndexPath::forRow(0, 0));
  ASSERT_TRUE(shown);
  EXPECT_FALSE(std::dynamic_pointer_cast<BlgMainCell>(shown)) << "a plain placeholder";
  EXPECT_DOUBLE_EQ(height(0), seen[0].height);
  expectSeenPostsInPlace();

  ASSERT_TRUE(loop->runUntilTrue([&] { return holds(0, 25); }, 60));
  EXPECT_EQ(*failed, 2) << "tried again after each failure";
  expectSeenPostsInPlace();
}

}  // namespace blg_feed_window_test

}  // namespace app
