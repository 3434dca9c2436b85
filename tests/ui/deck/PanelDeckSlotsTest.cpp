// Controllers moving between the deck's slots and the centre, the swap of modules while the menu is
// open, the links back to the deck, title and tab-bar item forwarding, and the delegate fan-out.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TabBarItem.h"
#include "tests/ui/deck/DeckFixture.h"

namespace ui {

namespace decktest {
namespace {

using testing::ElementsAre;

// The TEST_P cases run once for each profile instantiated at the end of the file. The TEST_F cases
// never call GetParam.
class PanelDeckSlotsTest : public DeckFixture, public testing::WithParamInterface<pf::Screen::Profile> {
 protected:
  // Builds a Page that writes to the shared journal under its own name, so its events appear as
  // entries such as "right memoryWarning".
  std::shared_ptr<Page> page(const std::string& name) { return std::make_shared<Page>(name, journal, kOtherColor); }
};

TEST_F(PanelDeckSlotsTest, AControllerMovedToAnotherPlaceLeavesTheOldOne) {
  // Each case moves a controller with move. onlyThere then checks that the controller sits only in
  // its new place, either through the side count or through the size of controllers().
  struct Case {
    const char* name;
    std::function<void(PanelDeckController&, const PanelDeckController::Controller&)> move;
    std::function<bool(PanelDeckController&, const PanelDeckController::Controller&)> onlyThere;
  };
  const std::vector<Case> cases = {
      {"left into the empty right slot",
       [](auto& d, const auto& c) { d.setRightController(d.leftController()); (void)c; },
       [](auto& d, const auto&) { return !d.leftController() && d.rightController() && d.sideControllerCount() == 1; }},
      {"left into the centre",
       [](auto& d, const auto&) { d.setCenterController(d.leftController()); },
       [](auto& d, const auto&) { return !d.leftController() && d.centerController() && d.sideControllerCount() == 0; }},
      {"centre into the left slot",
       [](auto& d, const auto& c) { d.setLeftController(c); },
       [](auto& d, const auto&) { return !d.centerController() && d.leftController() && d.controllers().size() == 1; }},
  };
  // Each case builds a fresh deck with centre "c" and left "l", so one move never sees the state
  // left by another.
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    auto centerController = page("c");
    auto deckUnderTest = PanelDeckController::create(centerController, page("l"));
    item.move(*deckUnderTest, centerController);
    EXPECT_TRUE(item.onlyThere(*deckUnderTest, centerController));
    // After any move, every controller the deck still holds must link back to this deck.
    for (const auto& c : deckUnderTest->controllers()) EXPECT_EQ(panelDeckController(*c), deckUnderTest);
  }
  // A side controller made centre of a deck without a centre leaves its side.
  auto side = page("s");
  // The deck starts with no centre and side in its left slot. Making side the centre must empty
  // the left slot, so left becomes nullptr and centre becomes side.
  auto empty = PanelDeckController::create(nullptr, side);
  empty->setCenterController(side);
  EXPECT_EQ(empty->leftController(), nullptr);
  EXPECT_EQ(empty->centerController(), side);
}

// Setting the controllers that are already in place must send no appearance events and leave the
// deck as their parent.
TEST_F(PanelDeckSlotsTest, SameControllerAgainChangesNothing) {
  showAppDeck();
  deck->setLeftController(menu);
  deck->setCenterController(center);
  settle();
  EXPECT_TRUE(journal->empty());
  // The deck's parent has no parent and the deck is not presented: the deck holds its sides.
  EXPECT_EQ(menu->parentViewController(), deck);
  EXPECT_EQ(center->parentViewController(), deck);
}

TEST_P(PanelDeckSlotsTest, ModuleSwapWhileOpenKeepsTheMenuOpenAndTheTapperCloses) {
  showAppDeck(GetParam());
  // With tap-to-close set, opening the left side puts a tapper over the centre. This test checks
  // that the tapper survives a change of centre and that tapping still closes the side.
  deck->setCenterhiddenInteractivity(DeckCenterTapToClose);
  deck->openLeftView();
  settle();
  ASSERT_TRUE(deck->centerTapper());
  journal->clear();
  auto next = std::make_shared<ModuleScreen>("next", journal, kOtherColor);
  deck->setCenterController(next);
  deck->setDelegate(std::static_pointer_cast<PanelDeckControllerDelegate>(next));
  // The old centre has fully disappeared before the new one begins to appear.
  EXPECT_THAT(*journal, ElementsAre("center willDisappear", "center didDisappear", "next willAppear", "next didAppear"));
  EXPECT_TRUE(deck->isSideOpen(DeckSide::Left));
  ASSERT_TRUE(deck->centerTapper()) << "the tapper of the open state stays over the new centre";
  EXPECT_EQ(next->view()->superview(), deck->centerView());
  // The replaced centre is fully detached, with no link to the deck and no parent.
  EXPECT_EQ(panelDeckController(*center), nullptr);
  EXPECT_EQ(center->parentViewController(), nullptr);
  // The tap lands near the right edge, on the strip of centre that stays visible while the left
  // side is open.
  screen().tap(inWindow(deck->referenceBounds().size.width - 10, 200));
  settle();
  EXPECT_TRUE(deck->isSideClosed(DeckSide::Left));
  EXPECT_FALSE(deck->centerTapper());
  EXPECT_THAT(*journal, testing::Contains("next didClose left"));
}

TEST_P(PanelDeckSlotsTest, CentreSwapWithoutInteractivityLeavesTheCentreTouchable) {
  showAppDeck(GetParam());
  deck->openLeftView();
  settle();
  // The interactivity is left unset, so no tapper is created on opening and none is created after
  // the swap.
  EXPECT_FALSE(deck->centerTapper());
  deck->setCenterController(page("next"));
  EXPECT_FALSE(deck->centerTapper());
  EXPECT_TRUE(deck->isSideOpen(DeckSide::Left));
}

TEST_F(PanelDeckSlotsTest, LinksBackToAGoneDeckAnswerNone) {
  auto centerController = page("c");
  auto left = page("l");
  {
    auto gone = PanelDeckController::create(centerController, left);
    EXPECT_EQ(panelDeckController(*centerController), gone);
    EXPECT_EQ(panelDeckController(*left), gone);
  }
  EXPECT_EQ(panelDeckController(*centerController), nullptr);
  EXPECT_EQ(panelDeckController(*left), nullptr);
  EXPECT_EQ(centerController->navigationItem(), centerController->navigationItem());
}

// Titles forward both ways between the deck and its centre. With automatic updates on, the tab-bar
// item follows the centre's item even after that item is replaced.
TEST_F(PanelDeckSlotsTest, TitleAndTabBarItemFollowTheCentre) {
  auto centerController = page("c");
  centerController->setTitle(std::string("课程"));
  deck = PanelDeckController::create(centerController, page("l"));
  EXPECT_EQ(deck->title(), "课程");
  centerController->setTitle(std::string("考试"));
  EXPECT_EQ(deck->title(), "考试");
  deck->setTitle(std::string("问答"));
  EXPECT_EQ(centerController->title(), "问答");

  deck->setAutomaticallyUpdateTabBarItems(true);
  centerController->tabBarItem()->setTitle(std::string("微博"));
  EXPECT_EQ(deck->tabBarItem()->title(), "微博");
  centerController->setTabBarItem(std::make_shared<pf::TabBarItem>(std::string("调查"), nullptr, 2));
  EXPECT_EQ(deck->tabBarItem()->title(), "调查");
  centerController->tabBarItem()->setTitle(std::string("广场"));
  EXPECT_EQ(deck->tabBarItem()->title(), "广场");
  centerController->setHidesBottomBarWhenPushed(true);
  EXPECT_TRUE(deck->hidesBottomBarWhenPushed());
  // The old centre is not followed any more.
  auto old = centerController;
  // After the swap, changes to the old centre must no longer reach the deck.
  deck->setCenterController(page("n"));
  old->setTitle(std::string("旧"));
  EXPECT_NE(deck->title(), "旧");
}

TEST_P(PanelDeckSlotsTest, FanOutReachesTheTopOfANavigationCentreOnce) {
  useProfile(GetParam());
  auto top = std::make_shared<ModuleScreen>("top", journal, kOtherColor);
  auto stack = std::make_shared<pf::NavigationController>(top);
  auto left = std::make_shared<ModuleScreen>("left", journal, kMenuColor);
  // The centre is a navigation controller, so the fan-out must reach its top controller. The deck
  // is pushed under a login page so that it sits inside a navigation stack.
  deck = PanelDeckController::create(stack, left);
  auto login = std::make_shared<Page>("login", journal, pf::Color::white());
  navigation = std::make_shared<pf::NavigationController>(login);
  window->setRootViewController(navigation);
  settle();
  navigation->pushViewController(deck, false);
  settle();
  deck->setDelegate(std::static_pointer_cast<PanelDeckControllerDelegate>(left));
  // This mode asks both the delegate and the subcontrollers. Here a refusal from the delegate
  // beats a yes from the top controller.
  deck->setDelegateMode(DeckDelegateAndSubControllers);
  journal->clear();
  top->openAnswer = true;
  left->openAnswer = false;
  EXPECT_FALSE(deck->openLeftView()) << "the delegate's no wins over the top's yes";
  // With no answer set, the delegate does not refuse, and the open goes ahead.
  left->openAnswer = std::nullopt;
  deck->openLeftView();
  settle();
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "top didOpen left"), 1);
  // left is both the left controller and the delegate, yet it must be told only once.
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "left didOpen left"), 1) << "the delegate hears once";
}

TEST_P(PanelDeckSlotsTest, MemoryWarningsReachCentreLeftAndRightOnly) {
  showAppDeck(GetParam());
  deck->setRightController(page("right"));
  // A top controller is set, but the expected journal leaves it out. Only the centre, the left
  // menu and the right side hear the warning.
  deck->setTopController(page("top"));
  settle();
  journal->clear();
  deck->didReceiveMemoryWarning();
  EXPECT_THAT(*journal, testing::UnorderedElementsAre("center memoryWarning", "menu memoryWarning",
                                                      "right memoryWarning"));
}

INSTANTIATE_TEST_SUITE_P(Profiles, PanelDeckSlotsTest,
                         testing::Values(pf::Screen::Profile::Phone, pf::Screen::Profile::Tablet),
                         [](const auto& info) { return info.param == pf::Screen::Profile::Phone ? "Phone" : "Tablet"; });

}  // namespace
}  // namespace decktest

}  // namespace ui
