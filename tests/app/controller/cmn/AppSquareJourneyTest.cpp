// The app square of the demo stand-in's visitor (a learner with only square entries): its pages, the
// menu opened by pulling past the first page, entries that launch or offer their store page, clean
// reused cells, and its look.

#include <gtest/gtest.h>

#include "app/controller/cmn/AppNavigatorViewController.h"
#include "app/controller/cmn/AppPlazaViewController.h"
#include "app/controller/cmn/OtherApplications.h"
#include "app/journey/JourneyScreen.h"
#include "app/model/cmn/MobileApp.h"
#include "core/db/VelkDBHelper.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Image.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "tests/app/controller/lgn/SignInJourneyTest.h"
#include "tests/support/FakeDesktop.h"
#include "tools/devserver/demo/DemoPicture.h"
#include "ui/grid/GridView.h"
#include "ui/grid/GridViewCell.h"

namespace app {

namespace {

class AppSquareJourneyTest : public SignInJourneyTest {
 protected:
  explicit AppSquareJourneyTest(pf::Screen::Profile profile = pf::Screen::Profile::Phone)
      : SignInJourneyTest(profile) {}

  std::shared_ptr<AppPlazaViewController> signInAsVisitor() {
    auto login = showLogin();
    fill(*login, "demo", "visitor", "visitor123");
    tapView(login->loginBtn.lock());
    return deck() ? std::dynamic_pointer_cast<AppPlazaViewController>(deck()->centerController()) : nullptr;
  }
};

// Fault caught: pages counted in integers (seven entries on one page).
TEST(AppSquarePages, PagesOfSixCountTheLastPartPage) {
  const std::pair<size_t, long> cases[] = {{0, 0}, {1, 1}, {6, 1}, {7, 2}, {12, 2}, {13, 3}};
  for (const auto& [entries, pages] : cases) EXPECT_EQ(AppPlazaViewController::pageCount(entries), pages) << entries;
}

// Faults caught: a visitor left without a centre, a square that is not the deck's delegate, a page
// control that disagrees with the entries.
TEST_F(AppSquareJourneyTest, TheVisitorLandsOnTheSquare) {
  auto square = signInAsVisitor();
  ASSERT_TRUE(square) << "the square is the visitor's first module";
  EXPECT_EQ(deck()->delegate().lock().get(), static_cast<PanelDeckControllerDelegate*>(square.get()));
  EXPECT_EQ(square->resourceArr().size(), 2u);
  EXPECT_EQ(square->pageControl.lock()->numberOfPages(), 1);
  EXPECT_TRUE(square->currentDate->text().value_or("").find("星期") != std::string::npos);
}

// Faults caught: a last page with fewer than six entries that the finger cannot reach (the grid or the
// page control counting whole pages only), so the plaza user's last two entries never show.
TEST_F(AppSquareJourneyTest, SwipingLeftReachesTheLastPartlyFilledPage) {
  auto login = showLogin();
  fill(*login, "demo", "plaza", "plaza123");
  tapView(login->loginBtn.lock());
  ASSERT_TRUE(deck());
  auto menu = std::dynamic_pointer_cast<AppNavigatorViewController>(deck()->leftController());
  ASSERT_TRUE(menu);
  deck()->openLeftView(false);
  settle();
  const auto& rows = menu->resourceArr();
  long squareRow = -1;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i]->appName == "应用广场") squareRow = static_cast<long>(i);
  ASSERT_GE(squareRow, 0) << "the menu's square row";
  auto table = menu->tableView;
  table->scrollToRowAtIndexPath(pf::IndexPath::forRow(squareRow, 0), pf::TableView::ScrollPosition::Middle, false);
  settle();
  const pf::Rect row = table->convertRectToView(table->rectForRowAtIndexPath(pf::IndexPath::forRow(squareRow, 0)), nullptr);
  pf::HeadlessHost(window).tap({row.midX(), row.midY()});
  settle();
  auto center = deck()->centerController();
  if (auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(center)) center = navigation->topViewController();
  auto square = std::dynamic_pointer_cast<AppPlazaViewController>(center);
  ASSERT_TRUE(square) << "the square opened from the menu";
  const long entries = static_cast<long>(square->resourceArr().size());
  ASSERT_EQ(entries % AppPlazaViewController::kItemsPerPage, 2) << "the demo's last page holds two";
  const long pages = AppPlazaViewController::pageCount(static_cast<size_t>(entries));
  auto control = square->pageControl.lock();
  EXPECT_EQ(control->numberOfPages(), pages);
  auto grid = square->gridView();
  const pf::Rect frame = grid->convertRectToView(grid->bounds(), nullptr);
  pf::HeadlessHost host(window);
  for (long page = 1; page < pages + 1; ++page) {
    host.drag({{frame.maxX() - 20, frame.midY()}, {frame.midX(), frame.midY()}, {frame.minX() + 20, frame.midY()}}, 0.2);
    JourneyDriver::settle(1.5);
  }
  EXPECT_EQ(control->currentPage(), pages - 1) << "the page control's last dot";
  EXPECT_NEAR(grid->contentOffset().x, (pages - 1) * grid->bounds().width(), 1) << "the grid rests on the last page";
  auto last = grid->cellForItemAtIndex(entries - 1);
  ASSERT_TRUE(last) << "the last entry is laid out";
  const pf::Rect shown = last->convertRectToView(last->bounds(), nullptr);
  EXPECT_TRUE(frame.contains({shown.midX(), shown.midY()})) << "the last entry shows on screen";
}

// Faults caught: pulling right that does not open the menu, a grid that scrolls under the open menu,
// or one that stays frozen after the menu closed.
TEST_F(AppSquareJourneyTest, PullingThePageRightOpensTheMenuAndClosingItFreesTheGrid) {
  auto square = signInAsVisitor();
  ASSERT_TRUE(square);
  const pf::Rect grid = square->gridView()->convertRectToView(square->gridView()->bounds(), nullptr);
  pf::HeadlessHost host(window);
  host.drag({{grid.minX() + 20, grid.midY()}, {grid.minX() + 120, grid.midY()}, {grid.minX() + 220, grid.midY()}});
  settle();
  EXPECT_TRUE(deck()->isSideOpen(DeckSide::Left));
  EXPECT_FALSE(square->gridView()->isScrollEnabled());
  deck()->closeLeftView(false);
  settle();
  EXPECT_TRUE(deck()->isSideClosed(DeckSide::Left));
  EXPECT_TRUE(square->gridView()->isScrollEnabled());
}

// Faults caught: a registered scheme not used, the store offered on the wrong button, the store page
// opened after "取消".
TEST_F(AppSquareJourneyTest, AnEntryLaunchesItsApplicationOrOffersTheStore) {
  auto square = signInAsVisitor();
  ASSERT_TRUE(square);
  std::vector<std::string> opened;
  auto& application = pf::Application::sharedApplication();
  const auto record = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  application.registerUrlHandler("marlunemail", record);
  square->didTapOnItemAtIndex(*square->gridView(), 0);
  EXPECT_EQ(opened, std::vector<std::string>{"marlunemail://:open"});

  application.removeUrlHandlers();
  application.registerUrlHandler("itms-apps", record);
  for (long button : {1L, 0L}) {
    SCOPED_TRACE(button);
    opened.clear();
    std::optional<std::string> message;
    pf::DispatchQueue::main()->after(0.5, [&] {
      ASSERT_FALSE(pf::AlertView::visibleAlerts().empty());
      auto alert = pf::AlertView::visibleAlerts().back();
      message = alert->message();
      alert->dismissWithClickedButtonIndex(button, false);
    });
    square->didTapOnItemAtIndex(*square->gridView(), 0);
    EXPECT_EQ(message, "您未安装该应用，是否下载安装？");
    EXPECT_EQ(opened.size(), button == 0 ? 1u : 0u);
    if (!opened.empty()) EXPECT_NE(opened.front().find("id=100200300"), std::string::npos);
  }
}

// Runs only as the child of the test below, on its fake desktop, which handles "marlunemail" only.
TEST_F(AppSquareJourneyTest, DesktopChildOpensTheMailAndOffersTheStoreForTheNews) {
  if (!pf_test::FakeDesktop::inChild()) GTEST_SKIP() << "runs only as the child of AppSquareJourneyTest";
  auto square = signInAsVisitor();
  ASSERT_TRUE(square);
  auto& application = pf::Application::sharedApplication();
  application.setOpensURLsThroughDesktop(true);
  JourneyScreen screen(window);
  screen.setAlertAnswer([](const std::string&) { return 1L; });  // 取消: no store page
  ASSERT_TRUE(screen.tapText("企业邮箱"));
  settle();
  EXPECT_TRUE(screen.takeMessages().empty()) << "the mail opened without a word";
  ASSERT_TRUE(screen.tapText("公司新闻"));
  settle();
  EXPECT_EQ(screen.takeMessages(), std::vector<std::string>{OtherApplications::kNotInstalledMessage});
  application.setOpensURLsThroughDesktop(false);
}

// Faults caught: a square entry reported opened while nothing opened (an in-app stand-in in place of
// the desktop's handler); the store offer missing for an application the desktop does not have.
TEST(AppSquareDesktopTest, AnEntryOpensInTheDesktopsHandlerForItsScheme) {
  pf_test::FakeDesktop desktop("marlunemail");
  pf_test::ChildProcess child("AppSquareJourneyTest.DesktopChildOpensTheMailAndOffersTheStoreForTheNews",
                              desktop.settings());
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.waitExit(300), 0) << "the child's checks failed";
  EXPECT_EQ(desktop.opened(30), std::optional<std::string>("marlunemail://:open"));
}

// Faults caught: a reused cell showing the last entry's badge or pictures on top of the new ones.
TEST_F(AppSquareJourneyTest, AReusedCellShowsOnlyItsNewEntry) {
  VelkDBHelper::instance();
  auto square = signInAsVisitor();
  ASSERT_TRUE(square);
  ASSERT_FALSE(square->resourceArr().empty());
  square->resourceArr().front()->reminder = 120;
  auto& grid = *square->gridView();
  auto cell = square->cellForItemAtIndex(grid, 0);
  auto labels = [](const GridViewCell& c) {
    std::vector<std::string> texts;
    for (const auto& view : c.contentView()->subviews())
      if (auto label = std::dynamic_pointer_cast<pf::Label>(view); label && !label->isHidden())
        texts.push_back(label->text().value_or(""));
    return texts;
  };
  EXPECT_EQ(labels(*cell), (std::vector<std::string>{"企业邮箱", "99+"}));
  grid.queueReusableCell(cell);
  auto reused = square->cellForItemAtIndex(grid, 1);
  ASSERT_EQ(reused, cell);
  EXPECT_EQ(labels(*reused), std::vector<std::string>{"公司新闻"});
  EXPECT_EQ(reused->contentView()->subviews().size(), 4u);
}

class AppSquareSnapshotTest : public AppSquareJourneyTest, public ::testing::WithParamInterface<pf::Screen::Profile> {
 protected:
  AppSquareSnapshotTest() : AppSquareJourneyTest(GetParam()) {}
};

TEST_P(AppSquareSnapshotTest, TheSquareShowsItsHeaderAndEntries) {
  auto square = signInAsVisitor();
  ASSERT_TRUE(square);
  settle();
  auto first = square->gridView()->cellForItemAtIndex(0);
  ASSERT_TRUE(first);
  const auto iconView = std::dynamic_pointer_cast<pf::ImageView>(first->contentView()->subviews().front());
  ASSERT_TRUE(iconView);
  const auto placeholderIcon = pf::Image::named("CMN_NAVI_default_n.png", pf::Screen::mainScreen().scale());
  ASSERT_TRUE(loop->runUntilTrue([&] { return iconView->image() != placeholderIcon; }, 120));
  settle();
  pf::HeadlessHost host(window);
  host.render();
  const bool tablet = GetParam() != pf::Screen::Profile::Phone;
  writeSnapshot(host, tablet ? "square-tablet.png" : "square-phone.png");
  const pf::Rect header = square->imgView.lock()->convertRectToView(square->imgView.lock()->bounds(), nullptr);
  const pf::Pixel band = host.pixelAt({header.maxX() - 10, header.midY()});
  EXPECT_GT(band.blue, band.red + 60) << "the blue header band";
  // The entry's own icon, downloaded from the stand-in in place of the grey placeholder.
  const pf::Rect icon = first->convertRectToView(first->contentView()->subviews().front()->frame(), nullptr);
  const pf::Pixel shown = host.pixelAt({icon.minX() + icon.width() * 0.2, icon.midY()});
  const auto expected = devserver::DemoPicture::colour("app-corp_mail");
  EXPECT_NEAR(shown.red, expected[0], 3);
  EXPECT_NEAR(shown.green, expected[1], 3);
  EXPECT_NEAR(shown.blue, expected[2], 3);
}

INSTANTIATE_TEST_SUITE_P(Profiles, AppSquareSnapshotTest,
                         ::testing::Values(pf::Screen::Profile::Phone, pf::Screen::Profile::Tablet));

}  // namespace

}  // namespace app
