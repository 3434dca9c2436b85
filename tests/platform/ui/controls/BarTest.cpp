/*
 * Tests for the navigation bar, toolbar and tab bar. Each bar is added to the fixture window and
 * driven by HeadlessHost taps at window points. Layout is checked in points: back-button title and
 * centred title, 8-point item insets, spacing of flexible and fixed spaces, and tab slots. Some
 * checks read the rendered pixels, for the badge colour and for the font of a selected tab title.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/NavigationBar.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/controls/TabBar.h"
#include "platform/ui/controls/TabBarItem.h"
#include "platform/ui/controls/Toolbar.h"
#include "platform/ui/views/Label.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using pf::BarButtonItem;
using pf::Rect;

// Taps are aimed at the centre of a frame.
pf::Point mid(const Rect& r) {
  return {r.midX(), r.midY()};
}

// The allowPop flag decides whether a back tap may pop. popped records the titles of popped items
// and assumes every item has a title.
class PopLog : public pf::NavigationBarDelegate {
 public:
  bool allowPop = true;
  std::vector<std::string> popped;
  bool shouldPopItem(pf::NavigationBar&, pf::NavigationItem&) override { return allowPop; }
  void didPopItem(pf::NavigationBar&, pf::NavigationItem& item) override { popped.push_back(*item.title()); }
};

class BarTest : public UiTest {
 protected:
  // Built from the fixture's window, so every tap in these tests lands in that window.
  pf::HeadlessHost host{window};
};

TEST_F(BarTest, TheBackButtonNamesTheLevelBelowAndPopsUnlessTheDelegateRefuses) {
  auto bar = std::make_shared<pf::NavigationBar>(Rect{{0, 20}, {320, 44}});
  window->addSubview(bar);
  auto log = std::make_shared<PopLog>();
  bar->setDelegate(log);
  bar->pushNavigationItem(std::make_shared<pf::NavigationItem>("Courses"), false);
  bar->pushNavigationItem(std::make_shared<pf::NavigationItem>("Detail"), false);
  bar->layoutIfNeeded();
  ASSERT_NE(bar->backButton(), nullptr);
  // The back button is titled "‹ " followed by the title of the item below the top one.
  EXPECT_EQ(bar->backButton()->currentTitle(), "‹ Courses");
  EXPECT_EQ(bar->titleLabel()->text(), "Detail");
  // The title is centred in the 320-point bar, at x 160.
  EXPECT_NEAR(bar->titleLabel()->frame().midX(), 160, 1);

  const pf::Point back = bar->convertPointToView(mid(bar->backButton()->frame()), nullptr);
  log->allowPop = false;
  host.tap(back);
  EXPECT_EQ(bar->items().size(), 2u);
  log->allowPop = true;
  host.tap(back);
  EXPECT_EQ(bar->items().size(), 1u);
  EXPECT_THAT(log->popped, testing::ElementsAre("Detail"));
  bar->layoutIfNeeded();
  EXPECT_EQ(bar->backButton(), nullptr);
  // With only the root left, a pop returns nullptr and keeps the root.
  EXPECT_EQ(bar->popNavigationItemAnimated(false), nullptr);  // the root stays
}

TEST_F(BarTest, ItemsSitLeftAndRightAndTheirActionsRunOnATap) {
  auto bar = std::make_shared<pf::NavigationBar>(Rect{{0, 0}, {320, 44}});
  window->addSubview(bar);
  auto item = std::make_shared<pf::NavigationItem>("Home");
  int saves = 0;
  // owner is the Save action's target; resetting it later must stop the action from running.
  auto owner = std::make_shared<int>(0);
  item->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonItem::SystemItem::Save, owner,
                                                              [&saves](BarButtonItem&) { ++saves; }));
  auto menu = std::make_shared<pf::View>(Rect{{0, 0}, {40, 30}});
  item->setLeftBarButtonItem(std::make_shared<BarButtonItem>(menu));
  bar->pushNavigationItem(item, false);
  bar->layoutIfNeeded();
  ASSERT_TRUE(item->rightBarButtonItem());
  const auto save = item->rightBarButtonItem()->view();
  ASSERT_TRUE(save);
  // The right item ends 8 points from the bar's right edge (320 − 8 = 312), and the left item
  // starts 8 points in.
  EXPECT_NEAR(save->frame().maxX(), 312, 0.5);
  EXPECT_EQ(menu->frame().origin.x, 8);
  EXPECT_EQ(bar->backButton(), nullptr);
  host.tap(save->convertPointToView(mid(save->bounds()), nullptr));
  EXPECT_EQ(saves, 1);
  owner.reset();  // the target is gone: the action no longer runs
  host.tap(save->convertPointToView(mid(save->bounds()), nullptr));
  EXPECT_EQ(saves, 1);
  // A title view takes the title's place.
  auto titleView = std::make_shared<pf::View>(Rect{{0, 0}, {100, 30}});
  item->setTitleView(titleView);
  bar->layoutIfNeeded();
  EXPECT_EQ(titleView->superview(), bar);
  // The title view is centred at 160, like the title label.
  EXPECT_EQ(titleView->frame().midX(), 160);
}

TEST_F(BarTest, FlexibleSpacesShareTheRoomAFixedSpaceKeepsItsWidth) {
  auto toolbar = std::make_shared<pf::Toolbar>(Rect{{0, 436}, {320, 44}});
  window->addSubview(toolbar);
  // Spaces have no target and no action.
  auto flexible = [] {
    return std::make_shared<BarButtonItem>(BarButtonItem::SystemItem::FlexibleSpace, std::weak_ptr<void>(),
                                           nullptr);
  };
  auto fixed =
      std::make_shared<BarButtonItem>(BarButtonItem::SystemItem::FixedSpace, std::weak_ptr<void>(), nullptr);
  fixed->setWidth(40);
  auto a = std::make_shared<pf::View>(Rect{{0, 0}, {50, 30}});
  auto b = std::make_shared<pf::View>(Rect{{0, 0}, {50, 30}});
  toolbar->setItems(
      {flexible(), std::make_shared<BarButtonItem>(a), fixed, std::make_shared<BarButtonItem>(b)});
  toolbar->layoutIfNeeded();
  // The last item sits 12 points from the right (308). The fixed 40 points lies between a and b
  // with 10 on each side, so the gap is 60. The remaining room on the left goes to the flexible
  // space.
  EXPECT_EQ(b->frame().maxX(), 320 - 12);
  EXPECT_EQ(b->frame().origin.x - a->frame().maxX(), 40 + 2 * 10);
  // a's height of 30 is centred in the 44-point toolbar: (44 − 30) / 2 = 7.
  EXPECT_EQ(a->frame().origin.y, 7);
}

class TabLog : public pf::TabBarDelegate {
 public:
  std::vector<int> tags;
  void didSelectItem(pf::TabBar&, pf::TabBarItem& item) override { tags.push_back(item.tag()); }
};

TEST_F(BarTest, ATapSelectsATabAndTellsTheDelegate) {
  auto tabBar = std::make_shared<pf::TabBar>(Rect{{0, 431}, {320, 49}});
  window->addSubview(tabBar);
  auto log = std::make_shared<TabLog>();
  tabBar->setDelegate(log);
  std::vector<std::shared_ptr<pf::TabBarItem>> items;
  // Four items share 320 points in 80-point slots. A tap at x 120 falls in slot 1 (80–160), and x
  // 300 falls in slot 3, which is disabled.
  for (int tag = 0; tag < 4; ++tag) items.push_back(std::make_shared<pf::TabBarItem>("Tab", nullptr, tag));
  items[3]->setEnabled(false);
  tabBar->setItems(items);
  tabBar->setSelectedItem(items[0]);
  host.tap({120, 450});
  host.tap({300, 450});  // disabled
  EXPECT_EQ(tabBar->selectedItem(), items[1]);
  EXPECT_THAT(log->tags, testing::ElementsAre(1));
  // An item that is not in the bar's items leaves the selection unchanged.
  tabBar->setSelectedItem(std::make_shared<pf::TabBarItem>("Other", nullptr, 9));
  EXPECT_EQ(tabBar->selectedItem(), items[1]);

  items[2]->setBadgeValue("3");
  host.render();
  const pf::Rect slot = tabBar->rectForItemAtIndex(2);
  // The badge is sampled 15 points right of the slot's middle and 11 below the bar's top; it must
  // read as strong red.
  const pf::Pixel badge = host.pixelAt({slot.midX() + 15, 431 + 11});
  EXPECT_GT(badge.red, 200);
  EXPECT_LT(badge.green, 120);
}

// Horizontal extent, in points, of the pixels near a colour in an area of the last rendering.
double inkWidth(pf::HeadlessHost& host, const Rect& area, int red, int green, int blue) {
  // If no pixel matches, first stays at maxX and last at minX, so the result is 0. Sampling is
  // every half point, so widths can be up to about half a point short.
  double first = area.maxX(), last = area.minX();
  for (double y = area.minY(); y < area.maxY(); y += 0.5) {
    for (double x = area.minX(); x < area.maxX(); x += 0.5) {
      const pf::Pixel p = host.pixelAt({x, y});
      // A pixel counts only if all three channels are within 60 of the target colour.
      if (std::abs(p.red - red) > 60 || std::abs(p.green - green) > 60 || std::abs(p.blue - blue) > 60)
        continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  return last >= first ? last - first : 0;
}

// Fault caught: a selected state that sets only its colour drew its title in the bar's small default
// font while the other titles kept the font set for the normal state.
TEST_F(BarTest, ASelectedTitleThatSetsOnlyAColourKeepsTheNormalFont) {
  auto tabBar = std::make_shared<pf::TabBar>(Rect{{0, 431}, {320, 49}});
  window->addSubview(tabBar);
  std::vector<std::shared_ptr<pf::TabBarItem>> items;
  for (int tag = 0; tag < 2; ++tag) {
    auto item = std::make_shared<pf::TabBarItem>("问题", nullptr, tag);
    item->setTitleTextAttributes({pf::Font::systemFont(15), pf::Color::black()}, pf::Control::kNormal);
    // The highlighted state sets only red and gives no font; the selected item's title must still
    // use the normal state's 15-point font.
    item->setTitleTextAttributes({nullptr, pf::Color::fromRgba(1, 0, 0)}, pf::Control::kHighlighted);
    items.push_back(item);
  }
  tabBar->setItems(items);
  tabBar->setSelectedItem(items[0]);
  host.render();
  // Each title area is the bottom 22 points of a slot, in window coordinates.
  const auto titleArea = [&](int index) {
    const Rect slot = tabBar->convertRectToView(tabBar->rectForItemAtIndex(index), nullptr);
    return Rect{{slot.minX(), slot.maxY() - 22}, {slot.width(), 22}};
  };
  // The selected title is measured by its red ink and the plain title by its black ink, so each
  // measurement picks up only its own title.
  const double selected = inkWidth(host, titleArea(0), 255, 0, 0);
  const double plain = inkWidth(host, titleArea(1), 0, 0, 0);
  EXPECT_GT(plain, 25) << "two characters of 15 points";
  EXPECT_NEAR(selected, plain, 1.5) << "the selected title drawn as wide as the other";
}

}  // namespace
