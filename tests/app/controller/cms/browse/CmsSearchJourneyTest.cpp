// The search tab: the history the search service keeps (one row per text, newest first, ten at most),
// a history row searching again, remote results online and the learner's own courses offline with
// their local pages, and the keyboard bar that only a phone gets.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/controller/cms/browse/CmsSearchResultTableViewController.h"
#include "app/model/cms/CmsSearchInfo.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Toolbar.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/textinput/TextField.h"
#include "tests/app/controller/cms/browse/CmsBrowseJourneyTest.h"
#include "tests/support/HeldAnswer.h"
#include "tools/devserver/Exchange.h"

namespace app {

namespace cms_search_journey_test {

constexpr char kSearchPath[] = "/v1/lcms/courseinfo/loadCourseInfoList";

class CmsSearchJourneyTest : public CmsBrowseJourneyTest {
 protected:
  explicit CmsSearchJourneyTest(pf::Screen::Profile profile = pf::Screen::Profile::Phone)
      : CmsBrowseJourneyTest(profile) {}

  std::shared_ptr<CmsSearchViewController> search() const { return cms->searchCourseViewController; }
  std::shared_ptr<CmsSearchResultTableViewController> results() const {
    return search()->searchResultTableViewController.lock();
  }
  void searchFor(const std::string& text) {
    search()->mainSearchBar.lock()->setText(text);
    search()->searchBarSearchButtonClicked(*search()->mainSearchBar.lock());
    waitForList(results());
  }
  std::vector<std::string> history() const {
    std::vector<std::string> texts;
    for (const auto& info : search()->searchArr) texts.push_back(info->title.value_or(""));
    return texts;
  }
  // Runs the loop until the held answer's request reached the server. Nothing posts to the loop when
  // the server is asked: a look every 50 ms, for a minute at most.
  bool waitForArrival(const pf_test::HeldAnswer& held) {
    for (int looks = 0; looks < 1200 && held.arrived() == 0; ++looks)
      loop->runUntilTrue([&] { return held.arrived() > 0; }, 0.05);
    return held.arrived() > 0;
  }
  // Advances the clock so each search is recorded at a later time.
  void tick() { JourneyDriver::settle(1.5); }
};

// Faults caught: a repeated text recorded twice or left in its old place, an eleventh text kept
// beside the ten, a history row that does not search again.
TEST_F(CmsSearchJourneyTest, HistoryKeepsTenDistinctTextsNewestFirst) {
  ASSERT_TRUE(signIn());
  pickTab(2);
  searchFor("沟通");
  tick();
  searchFor("管理");
  tick();
  searchFor("沟通");
  search()->searchBarTextDidBeginEditing(*search()->mainSearchBar.lock());
  EXPECT_EQ(history(), (std::vector<std::string>{"沟通", "管理"}));
  EXPECT_FALSE(search()->showsResults());

  for (int i = 0; i < 9; ++i) {
    tick();
    searchFor("词" + std::to_string(i));
  }
  search()->searchBarTextDidBeginEditing(*search()->mainSearchBar.lock());
  const std::vector<std::string> ten = history();
  ASSERT_EQ(ten.size(), 10u);
  EXPECT_EQ(ten.front(), "词8");
  EXPECT_EQ(std::count(ten.begin(), ten.end(), "管理"), 0) << "the oldest went";
  EXPECT_EQ(std::count(ten.begin(), ten.end(), "沟通"), 1);

  tick();
  const long row = std::find(ten.begin(), ten.end(), "沟通") - ten.begin();
  search()->didSelectRowAtIndexPath(*search()->tableView.lock(), pf::IndexPath::forRow(row, 0));
  waitForList(results());
  EXPECT_EQ(search()->mainSearchBar.lock()->text(), "沟通");
  EXPECT_TRUE(search()->showsResults());
  EXPECT_EQ(results()->searchKey, "沟通");
  EXPECT_FALSE(results()->isLocalResource);
  EXPECT_EQ(idsOf(*results()), (std::vector<std::string>{"CRS-001", "CRS-010"}));
  search()->searchBarTextDidBeginEditing(*search()->mainSearchBar.lock());
  ASSERT_FALSE(history().empty());
  EXPECT_EQ(history().front(), "沟通");
}

// Faults caught: a second search made while the first still loads refused, so the first search's
// courses show under the second text.
TEST_F(CmsSearchJourneyTest, ASecondSearchWhileTheFirstLoadsShowsItsOwnCourses) {
  ASSERT_TRUE(signIn());
  pickTab(2);
  searchFor("管理");
  const auto managed = idsOf(*results());
  ASSERT_FALSE(managed.empty());
  // The first search's answer is held until the second search has been made: answered after a
  // time instead, it could end the first load before the second search on a loaded machine.
  pf_test::HeldAnswer held;
  server->planFaults(kSearchPath, {[hold = held.hold()](devserver::Exchange& exchange) {
                       hold.wait();
                       exchange.respond(200,
                                        R"({"pageNo":1,"pageSize":20,"autoCount":true,"total":1,)"
                                        R"("rows":[{"id":"CRS-SLOW","courseTitle":"沟通 慢"}]})",
                                        {{"Content-Type", "application/json;charset=UTF-8"}});
                     }});
  auto bar = search()->mainSearchBar.lock();
  bar->setText("沟通");
  search()->searchBarSearchButtonClicked(*bar);
  ASSERT_TRUE(waitForArrival(held)) << "the first search never reached the server";
  ASSERT_TRUE(results()->isRefreshing());
  bar->setText("管理");
  search()->searchBarSearchButtonClicked(*bar);
  held.open();
  EXPECT_TRUE(loop->runUntilTrue([&] { return callsTo(kSearchPath) >= 3 && !results()->isRefreshing(); }, 60))
      << "the second text was searched";
  waitForList(results());
  EXPECT_EQ(held.held(), 1) << "the first answer came only after the second search";
  EXPECT_EQ(results()->searchKey, "管理");
  EXPECT_EQ(idsOf(*results()), managed) << "the courses of the text shown";
  EXPECT_EQ(server->calls(kSearchPath).back().parameters.at("keywords"), "\"管理\"");
}

// Faults caught: an offline search that asks the server, stops at the first twenty or asks a page
// twice or skips one.
TEST_F(CmsSearchJourneyTest, OfflineSearchesOwnCoursesPageByPage) {
  serveGeneratedCatalogue(45, 25, "沟通");
  ASSERT_TRUE(signIn());
  pickTab(2);
  setOnline(false);
  const size_t remote = callsTo("/v1/lcms/courseinfo/loadCourseInfoList");
  searchFor("沟通");
  EXPECT_TRUE(results()->isLocalResource);
  EXPECT_EQ(results()->resourceArr->size(), 20u);
  EXPECT_TRUE(results()->canLoadMore());
  ASSERT_TRUE(results()->loadMore());
  waitForList(results());
  EXPECT_EQ(results()->resourceArr->size(), 25u);
  std::vector<std::string> ids = idsOf(*results());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "no course twice";
  EXPECT_FALSE(results()->canLoadMore());
  EXPECT_EQ(callsTo("/v1/lcms/courseinfo/loadCourseInfoList"), remote);
}

// Faults caught: coming back from a course emptying the results or keeping the typed text.
TEST_F(CmsSearchJourneyTest, ComingBackKeepsTheResultsAndClearsTheBar) {
  ASSERT_TRUE(signIn());
  pickTab(2);
  searchFor("沟通");
  openCourse(results(), "CRS-010");
  settle();
  ASSERT_EQ(tabStack(2)->viewControllers().size(), 2u);
  EXPECT_FALSE(deck()->isEnabled());
  tabStack(2)->popViewControllerAnimated(false);
  settle();
  EXPECT_TRUE(deck()->isEnabled());
  EXPECT_EQ(search()->mainSearchBar.lock()->text(), "");
  EXPECT_TRUE(search()->showsResults());
  EXPECT_EQ(results()->resourceArr->size(), 2u);
}

std::shared_ptr<pf::Toolbar> keyboardBar(CmsSearchViewController& screen) {
  return std::dynamic_pointer_cast<pf::Toolbar>(screen.mainSearchBar.lock()->textField()->inputAccessoryView());
}

// Faults caught: the phone's field without its "隐藏键盘" bar, or a bar that does not hide the keyboard.
TEST_F(CmsSearchJourneyTest, APhoneKeyboardHasAHideBar) {
  ASSERT_TRUE(signIn());
  pickTab(2);
  auto bar = keyboardBar(*search());
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->items().size(), 2u);
  EXPECT_EQ(bar->items()[1]->title(), "隐藏键盘");
  EXPECT_EQ(bar->frame().height(), 30);
}

// On a desktop the search field's "隐藏键盘" bar stands on the tab bar: the tabs' labels stay in
// sight and take the click while the field edits. Fault caught: the bar over the tab bar's labels.
TEST_F(CmsSearchJourneyTest, ADesktopsHideBarLeavesTheTabBarInSight) {
  pf::Keyboard::shared().setHardwareKeyboard(true);
  ASSERT_TRUE(signIn());
  pickTab(2);
  auto bar = keyboardBar(*search());
  ASSERT_TRUE(bar);
  ASSERT_TRUE(search()->mainSearchBar.lock()->textField()->becomeFirstResponder());
  JourneyDriver::settle(0.5);
  const auto tabs = cms->tabBarCon->tabBar();
  const pf::Rect tabBar = tabs->convertRectToView(tabs->bounds(), nullptr);
  ASSERT_EQ(bar->window(), window);
  EXPECT_EQ(bar->frame().maxY(), tabBar.minY());
  const auto hit = window->hitTest({tabBar.midX(), tabBar.maxY() - 6}, nullptr);
  EXPECT_TRUE(hit && hit->isDescendantOfView(tabs.get())) << "a tab's label takes the click";
  pf::HeadlessHost host(window);
  writeSnapshot(host, "cms_search_desktop_keyboard.png");
  search()->mainSearchBar.lock()->textField()->resignFirstResponder();
  pf::Keyboard::shared().reset();
}

class CmsSearchTabletTest : public CmsSearchJourneyTest {
 protected:
  CmsSearchTabletTest() : CmsSearchJourneyTest(pf::Screen::Profile::Tablet) {}
};

// Faults caught: the phone-only bar on a tablet keyboard.
TEST_F(CmsSearchTabletTest, ATabletKeyboardHasNoHideBar) {
  ASSERT_TRUE(signIn());
  pickTab(2);
  EXPECT_FALSE(keyboardBar(*search()));
}

}  // namespace cms_search_journey_test

}  // namespace app
