// How controllers find their deck and answer navigation and presentation through it, and the wrap
// and side controllers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/controls/TabBarItem.h"
#include "platform/ui/views/TransitionView.h"
#include "tests/ui/deck/DeckFixture.h"
#include "ui/deck/PanelDeckView.h"
#include "ui/deck/SideController.h"
#include "ui/deck/WrapController.h"
#include "ui/deck/WrapControllerItem.h"

namespace ui {

namespace decktest {
namespace {

class PanelDeckLookupTest : public DeckFixture {};

TEST_F(PanelDeckLookupTest, ScreensInTheDeckUseTheDecksNavigation) {
  showAppDeck();
  auto loose = std::make_shared<pf::ViewController>();
  EXPECT_EQ(panelDeckController(*loose), nullptr);
  EXPECT_EQ(panelDeckController(*center), deck);
  EXPECT_EQ(panelDeckController(*menu), deck);
  EXPECT_EQ(center->navigationController(), navigation);
  EXPECT_EQ(menu->navigationController(), navigation);
  center->navigationItem()->setTitle(std::string("课程中心"));
  EXPECT_EQ(deck->navigationItem()->title(), "课程中心") << "a module screen's title shows on the bar above the deck";

  // A modal screen from inside the deck is presented by the deck.
  auto modal = std::make_shared<Page>("modal", journal, kOtherColor);
  center->presentViewController(modal, false);
  settle();
  EXPECT_EQ(modal->presentingViewController(), deck->presentingViewController() ? deck->presentingViewController()
                                                                              : navigation);
  EXPECT_EQ(deck->presentedViewController(), modal);
}

TEST_F(PanelDeckLookupTest, ControllersAboveAnIntegratedDeckFindItThroughTheStack) {
  for (auto behavior : {DeckNavigationIntegrated, DeckNavigationContained}) {
    auto root = std::make_shared<Page>("root", journal, kOtherColor);
    auto stack = std::make_shared<pf::NavigationController>(root);
    deck = PanelDeckController::create(std::make_shared<Page>("c", journal, kCenterColor),
                                       std::make_shared<Page>("l", journal, kMenuColor));
    deck->setNavigationControllerBehavior(behavior);
    window->setRootViewController(stack);
    settle();
    stack->pushViewController(deck, false);
    auto above = std::make_shared<Page>("above", journal, kOtherColor);
    stack->pushViewController(above, false);
    settle();
    EXPECT_EQ(panelDeckController(*above), behavior == DeckNavigationIntegrated ? deck : nullptr);
  }
}

TEST_F(PanelDeckLookupTest, WrappedControllersAnswerWithTheirWrapper) {
  auto inner = std::make_shared<Page>("inner", journal, kOtherColor);
  auto wrapper = WrapController::create(inner);
  EXPECT_EQ(wrapController(*inner), wrapper);
  EXPECT_EQ(inner->navigationItem(), wrapper->navigationItem());
  // A controller whose navigation controller is wrapped finds that wrapper.
  auto top = std::make_shared<Page>("top", journal, kOtherColor);
  auto stack = std::make_shared<pf::NavigationController>(top);
  auto stackWrapper = WrapController::create(stack);
  window->setRootViewController(stackWrapper);
  settle();
  EXPECT_EQ(wrapController(*top), stackWrapper);
  // A wrapped controller in a deck finds the deck through its wrapper.
  auto deckUnderTest = PanelDeckController::create(std::make_shared<Page>("c", journal, kCenterColor), wrapper);
  EXPECT_EQ(panelDeckController(*inner), deckUnderTest);
  std::weak_ptr<WrapController> watch = wrapper;
  deckUnderTest.reset();
  wrapper.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(wrapController(*inner), nullptr);
}

// A deck view that needs its offset adjusted, put into a container's transition view, reaches up to
// the top and stands still (its animations and its subviews' gone) until the movement it came with
// would have ended; then it has its frame back. Nothing else is touched. Catches the rule missing,
// applied to any view or holder, animations left running, and a frame never given back.
TEST_F(PanelDeckLookupTest, ADeckViewReachesTheTopOfATransitionViewUntilItsMovementEnds) {
  const struct {
    const char* what;
    bool needs;
    bool intoTransition;
  } cases[] = {{"needs it, into a transition view", true, true},
               {"needs it, into an ordinary view", true, false},
               {"does not need it, into a transition view", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool adjusted = c.needs && c.intoTransition;
    std::shared_ptr<pf::View> holder = c.intoTransition ? std::make_shared<pf::TransitionView>(window->bounds())
                                                        : std::make_shared<pf::View>(window->bounds());
    window->addSubview(holder);
    auto deckView = std::make_shared<PanelDeckView>(pf::Rect(0, 0, 320, 460));
    if (c.needs) deckView->setNeedsOffsetAdjustment();
    auto inside = std::make_shared<pf::View>(pf::Rect(0, 0, 100, 100));
    deckView->addSubview(inside);
    pf::View::animateWithDuration(0.4, [&] {
      deckView->setFrame(pf::Rect(0, 20, 320, 460));
      inside->setAlpha(0.5);
    });
    holder->addSubview(deckView);
    EXPECT_EQ(deckView->frame(), adjusted ? pf::Rect(0, 0, 320, 480) : pf::Rect(0, 20, 320, 460));
    EXPECT_EQ(deckView->layer()->animationKeys().empty(), adjusted);
    EXPECT_EQ(inside->layer()->animationKeys().empty(), adjusted);
    settle(0.3);
    EXPECT_EQ(deckView->frame().origin.y, adjusted ? 0 : 20) << "while its movement would last";
    settle(0.2);
    EXPECT_EQ(deckView->frame(), pf::Rect(0, 20, 320, 460));
    holder->removeFromSuperview();
  }
}

// The rule is met for real when a deck presented from a navigation controller is pushed into the
// presented one: the push slides it in from where it was added, and it stays where the push put it.
TEST_F(PanelDeckLookupTest, ADeckPushedInAPresentedNavigationStaysWhereThePushPutsIt) {
  navigation = std::make_shared<pf::NavigationController>(std::make_shared<Page>("root", journal, kOtherColor));
  window->setRootViewController(navigation);
  settle();
  auto presented = std::make_shared<pf::NavigationController>(std::make_shared<Page>("sheet", journal, kOtherColor));
  navigation->presentViewController(presented, false);
  settle();
  deck = PanelDeckController::create(std::make_shared<Page>("c", journal, kCenterColor),
                                     std::make_shared<Page>("l", journal, kMenuColor));
  presented->pushViewController(deck, true);
  settle(1);
  auto deckView = std::dynamic_pointer_cast<PanelDeckView>(deck->view());
  ASSERT_TRUE(deckView);
  EXPECT_TRUE(deckView->needsOffsetAdjustment());
  ASSERT_TRUE(dynamic_cast<pf::TransitionView*>(deckView->superview().get()));
  EXPECT_EQ(deckView->frame(), deckView->superview()->bounds());
}

// A message of its own that some controllers answer.
class Rewindable {
 public:
  virtual ~Rewindable() = default;
  virtual std::string rewind() = 0;
};

class RewindablePage : public Page, public Rewindable {
 public:
  using Page::Page;
  std::string rewind() override { return "page"; }
};

class RewindableWrapper : public WrapController, public Rewindable {
 public:
  using WrapController::WrapController;
  std::string rewind() override { return "wrapper"; }
};

// What a wrapper does not answer itself reaches the wrapped controller, through any number of
// wrappers; what the wrapper answers stays with it; nobody answering stays nobody.
TEST_F(PanelDeckLookupTest, MessagesTheWrapperLacksReachTheWrappedController) {
  auto page = std::make_shared<RewindablePage>("page", journal, kOtherColor);
  auto once = WrapController::create(page);
  auto twice = WrapController::create(once);
  for (const auto& wrapper : {once, twice}) {
    auto answering = pf::respondingTo<Rewindable>(wrapper);
    EXPECT_EQ(answering ? answering->rewind() : "nobody", "page");
  }
  auto own = std::make_shared<RewindableWrapper>(std::make_shared<RewindablePage>("other", journal, kOtherColor));
  EXPECT_EQ(pf::respondingTo<Rewindable>(own)->rewind(), "wrapper");
  EXPECT_EQ(pf::respondingTo<Rewindable>(WrapController::create(std::make_shared<Page>("plain", journal, kOtherColor))),
            nullptr);

  // The deck's notifications to its controllers (delegate mode 1) go the same way.
  auto left = std::make_shared<ModuleScreen>("left", journal, kMenuColor);
  deck = PanelDeckController::create(std::make_shared<Page>("c", journal, kCenterColor),
                                     WrapController::create(WrapController::create(left)));
  deck->setDelegateMode(DeckDelegateAndSubControllers);
  window->setRootViewController(deck);
  settle();
  journal->clear();
  left->openAnswer = false;
  EXPECT_FALSE(deck->openLeftView()) << "the wrapped controller's no is heard";
  left->openAnswer = std::nullopt;
  deck->openLeftView();
  settle();
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "left didOpen left"), 1);
}

TEST_F(PanelDeckLookupTest, WrapperAndWrappedShareTabBarItemAndBottomBarFlag) {
  auto inner = std::make_shared<Page>("inner", journal, kOtherColor);
  inner->setHidesBottomBarWhenPushed(true);
  auto wrapper = WrapController::create(inner);
  EXPECT_EQ(wrapper->tabBarItem(), inner->tabBarItem());
  EXPECT_TRUE(wrapper->hidesBottomBarWhenPushed());
  auto item = std::make_shared<pf::TabBarItem>(std::string("课程"), nullptr, 1);
  wrapper->setTabBarItem(item);
  EXPECT_EQ(inner->tabBarItem(), item);
  wrapper->setHidesBottomBarWhenPushed(false);
  EXPECT_FALSE(inner->hidesBottomBarWhenPushed());
  inner->setHidesBottomBarWhenPushed(true);
  EXPECT_TRUE(wrapper->hidesBottomBarWhenPushed());
}

TEST_F(PanelDeckLookupTest, WrapperForwardsAppearanceAndSitsBelowTheStatusBar) {
  auto inner = std::make_shared<Page>("inner", journal, kOtherColor);
  auto wrapper = WrapController::create(inner);
  std::vector<std::string> hooks;
  wrapper->setOnViewWillAppear([&](WrapController&, bool) { hooks.push_back("will"); });
  const pf::Rect before = inner->view()->frame();
  const double status = pf::Application::sharedApplication().statusBarFrame().size.height;
  ASSERT_GT(status, 0);
  EXPECT_EQ(wrapper->view()->frame(), (pf::Rect{{before.origin.x, before.origin.y + status},
                                                {before.size.width, before.size.height - status}}));
  EXPECT_EQ(inner->view()->frame(), wrapper->view()->bounds());
  window->setRootViewController(wrapper);
  settle();
  EXPECT_THAT(*journal, testing::ElementsAre("inner willAppear", "inner didAppear"));
  EXPECT_THAT(hooks, testing::ElementsAre("will"));
  EXPECT_EQ(wrapper->statusBarHeight(), status);
}

// Fault caught: in landscape the bar's height read from a frame that ignores the orientation (the
// screen's width), so the wrapped view started 320 points low.
TEST_F(PanelDeckLookupTest, InLandscapeTheWrapperSitsBelowTheStatusBarAsInPortrait) {
  using O = pf::Application::InterfaceOrientation;
  for (const O orientation : {O::LandscapeLeft, O::LandscapeRight}) {
    pf::Application::sharedApplication().setStatusBarOrientation(orientation);
    auto inner = std::make_shared<Page>("inner", journal, kOtherColor);
    const pf::Rect before = inner->view()->frame();
    auto wrapper = WrapController::create(inner);
    EXPECT_EQ(wrapper->statusBarHeight(), pf::Application::kStatusBarHeight);
    EXPECT_EQ(wrapper->view()->frame(), (pf::Rect{{before.origin.x, before.origin.y + 20},
                                                  {before.size.width, before.size.height - 20}}));
  }
  EXPECT_EQ(PanelDeckController::create()->statusBarHeight(), pf::Application::kStatusBarHeight);
}

TEST_F(PanelDeckLookupTest, SideControllerHugsTheDecksEdge) {
  showAppDeck();
  deck->setLeftSize(44);
  auto content = std::make_shared<Page>("content", journal, kOtherColor);
  auto side = SideController::autoConstrainedSideControllerWithViewController(content);
  deck->setLeftController(side);
  settle();
  const double h = side->view()->bounds().size.height;
  side->shrinkSide(false);
  EXPECT_EQ(content->view()->frame(), (pf::Rect{{0, 0}, {276, h}}));
  deck->setRightController(deck->leftController());
  side->setConstrainedSize(200, false);
  EXPECT_EQ(content->view()->frame(), (pf::Rect{{120, 0}, {200, h}}));
  EXPECT_EQ(sideController(*content), side);

  auto loose = SideController::sideControllerWithViewController(std::make_shared<pf::ViewController>(), 10);
  loose->setConstrainedSize(80);
  EXPECT_EQ(loose->constrainedSize(), 80);
}

}  // namespace
}  // namespace decktest

}  // namespace ui
