// A pull to refresh while a load-more waits on the network: the late page belongs to the rows
// before the refresh and must not be appended to the new ones.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/model/cmn/Page.h"
#include "tests/app/controller/cms/browse/CmsBrowseJourneyTest.h"
#include "tests/support/HeldAnswer.h"
#include "tools/devserver/Exchange.h"

namespace app {

namespace cms_paging_concurrency_test {

// Holds the request until the test lets it go, then answers a full page of rows the catalogue does
// not have.
devserver::Handler heldStalePage(const pf_test::HeldAnswer& held) {
  return [hold = held.hold()](devserver::Exchange& exchange) {
    hold.wait();
    nlohmann::json page{{"pageNo", 2}, {"pageSize", 20}, {"total", 45}, {"rows", nlohmann::json::array()}};
    for (int i = 0; i < 20; ++i)
      page["rows"].push_back({{"id", "STALE-" + std::to_string(i)}, {"courseTitle", "stale"}});
    exchange.respond(200, page.dump(), {{"Content-Type", "application/json"}});
  };
}

class CmsPagingConcurrencyTest : public CmsBrowseJourneyTest {};

// Faults caught: stale rows appended after a refresh (40 rows, 20 of them from before), a load-more
// and a refresh writing one shared page, the load-more's spinner left on.
TEST_F(CmsPagingConcurrencyTest, APullDuringAStalledLoadMoreLeavesTheFirstPage) {
  serveGeneratedCatalogue(45, 5, "沟通");
  ASSERT_TRUE(signIn());
  pickTab(0);
  auto list = allList();
  ASSERT_EQ(list->resourceArr->size(), 20u);

  pf_test::HeldAnswer held;
  server->planFaults(kCataloguePath, {heldStalePage(held)});
  ASSERT_TRUE(list->loadMore());
  // Nothing posts to the loop when the server is asked: a look every 50 ms.
  for (int looks = 0; looks < 600 && held.arrived() == 0; ++looks) loop->runUntilTrue([&] { return held.arrived() > 0; }, 0.05);
  ASSERT_EQ(held.arrived(), 1);
  EXPECT_FALSE(list->loadMore()) << "one load-more at a time";

  ASSERT_TRUE(list->refreshData());
  ASSERT_TRUE(loop->runUntilTrue([&] { return !list->isRefreshing(); }, 120));
  EXPECT_EQ(list->resourceArr->size(), 20u);
  EXPECT_EQ(list->currentPage->pageNo, 1u);

  held.open();
  ASSERT_TRUE(loop->runUntilTrue([&] { return !list->isLoadingMore(); }, 120));
  EXPECT_EQ(held.held(), 1) << "the stale page came only after the refresh";
  JourneyDriver::settle(0.3);
  EXPECT_EQ(list->resourceArr->size(), 20u);
  for (size_t row = 0; row < list->resourceArr->size(); ++row) {
    auto course = heldCourse(*list, row);
    ASSERT_TRUE(course) << "row " << row;
    EXPECT_NE(course->courseTitle, "stale");
  }
  EXPECT_EQ(list->currentPage->pageNo, 1u) << "the next load-more asks for page 2";
}

}  // namespace cms_paging_concurrency_test

}  // namespace app
