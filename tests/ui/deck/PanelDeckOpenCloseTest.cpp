// Opening and closing beyond the app's left menu: bouncing slides, switching to the opposite side,
// sides on the other axis, pushing over a navigation centre, corners, opacity and a delegate's shadow.

#include <gmock/gmock.h>
#include <functional>
#include <gtest/gtest.h>

#include "platform/foundation/Error.h"
#include "platform/graphics/Path.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layers/Animation.h"
#include "platform/ui/layers/ShapeLayer.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/textinput/TextField.h"
#include "tests/ui/deck/DeckFixture.h"

namespace ui {

namespace decktest {
namespace {

using testing::ElementsAre;

// Adds a page maker and a filter for the centre's delegate entries.
class PanelDeckOpenCloseTest : public DeckFixture {
 protected:
  std::shared_ptr<Page> page(const std::string& name) { return std::make_shared<Page>(name, journal, kOtherColor); }
  // Keeps centre entries that are not appearance callbacks. "center willOpen left" stays, while
  // "center willAppear" and "center didDisappear" are dropped. Two find checks are needed because
  // the word appears both lower-case and capitalised.
  std::vector<std::string> delegateCalls() const {
    std::vector<std::string> calls;
    for (const auto& entry : *journal) {
      if (entry.rfind("center ", 0) == 0 && entry.find("appear") == std::string::npos &&
          entry.find("Appear") == std::string::npos)
        calls.push_back(entry);
    }
    return calls;
  }
};

// Remembers what the shadow hook was given.
class ShadowStyler : public PanelDeckControllerDelegate {
 public:
  // Returning true claims the shadow. The test below shows that the deck then neither re-adds the
  // layer nor animates it.
  int calls = 0;
  bool applyShadow(PanelDeckController&, pf::Layer&, const pf::Rect&) override {
    ++calls;
    return true;
  }
};

// With duration 0.5 and factor 0.2, the first stage takes 0.1 s out to the full width 320. The
// second takes 0.4 s back to 320 - 44 = 276.
TEST_F(PanelDeckOpenCloseTest, BouncingOpenGoesOutThenSettlesInItsTwoStages) {
  showAppDeck();
  deck->setLeftSize(44);
  deck->setOpenSlideAnimationDuration(0.5);
  deck->setBounceDurationFactor(0.2);
  int bounced = 0;
  bool completed = false;
  deck->openLeftViewBouncing([&](PanelDeckController&) { ++bounced; },
                             [&](PanelDeckController&, bool ok) { completed = ok; });
  // Straight after the call, the model already sits at the far end of the bounce.
  EXPECT_EQ(slidingX(), 320);
  settle(0.11);  // first stage: 0.5 x 0.2
  EXPECT_EQ(bounced, 1);
  EXPECT_EQ(slidingX(), 276);
  // At 0.3 s into the 0.4 s second stage it has not finished; the next 0.11 s ends it.
  settle(0.3);
  EXPECT_FALSE(completed) << "the second stage takes 0.5 x 0.8";
  settle(0.11);
  EXPECT_TRUE(completed);
  EXPECT_TRUE(deck->isSideOpen(DeckSide::Left));
  // A bouncing open is announced once as a screen change.
  EXPECT_EQ(pf::Accessibility::count(pf::Accessibility::Notification::ScreenChanged), 1u);
}

TEST_F(PanelDeckOpenCloseTest, OpeningTheOppositeSideSwitchesWithoutAnAnnouncement) {
  showAppDeck();
  auto right = page("right");
  deck->setRightController(right);
  deck->openRightView(false);
  settle();
  journal->clear();
  // The counters are reset so only announcements made by the switch are counted.
  pf::Accessibility::reset();
  bool completed = false;
  EXPECT_TRUE(deck->openLeftView(true, [&](PanelDeckController&, bool ok) { completed = ok; }));
  settle(1);
  EXPECT_TRUE(completed);
  EXPECT_TRUE(deck->isSideOpen(DeckSide::Left));
  // The right side's willClose comes before the left side's willOpen. Then come didClose,
  // didShowCenter and, last, didOpen.
  EXPECT_THAT(delegateCalls(), ElementsAre("center willClose right", "center willOpen left", "center didClose right",
                                           "center didShowCenter right", "center didOpen left"));
  // Unlike a plain open, a switch between sides makes no announcement.
  EXPECT_EQ(pf::Accessibility::count(pf::Accessibility::Notification::ScreenChanged), 0u);
}

TEST_F(PanelDeckOpenCloseTest, OpeningLeftWhileTopIsOpenClosesTopFirstUnlessRefused) {
  showAppDeck();
  deck->setTopController(page("top"));
  deck->openTopView(false);
  settle();
  journal->clear();
  // The centre refuses the close, so openLeftView returns false and the completion gets false.
  // completed starts true so that the false is visible.
  center->closeAnswer = false;
  bool completed = true;
  EXPECT_FALSE(deck->openLeftView(true, [&](PanelDeckController&, bool ok) { completed = ok; }));
  settle();
  EXPECT_FALSE(completed);
  EXPECT_TRUE(deck->isSideOpen(DeckSide::Top));
  // nullopt restores the centre's default answer.
  center->closeAnswer = std::nullopt;
  EXPECT_TRUE(deck->openLeftView());
  settle(1);
  EXPECT_TRUE(deck->isSideOpen(DeckSide::Left));
  EXPECT_TRUE(deck->isSideClosed(DeckSide::Top));
  // The open starts from the close's completion, which runs before the close is announced.
  EXPECT_THAT(delegateCalls(), ElementsAre("center willClose top", "center willOpen left", "center didClose top",
                                           "center didShowCenter top", "center didOpen left"));
}

TEST_F(PanelDeckOpenCloseTest, CloseBouncingOnAPartlyOpenSideOnlyCompletes) {
  showAppDeck();
  // Offset 100 is not any side's open position. Closing from there returns true and completes at
  // once with ok, without moving.
  deck->setSlidingFrameForOffset(100, DeckOffsetHorizontal, false);
  bool completed = false;
  EXPECT_TRUE(deck->closeOpenViewBouncing({}, [&](PanelDeckController&, bool ok) { completed = ok; }));
  EXPECT_TRUE(completed);
  EXPECT_EQ(slidingX(), 100);
}

TEST_F(PanelDeckOpenCloseTest, PushOverTheCentreNeedsANavigationCentre) {
  showAppDeck();
  EXPECT_FALSE(deck->canRightViewPushViewControllerOverCenterController());
  // try/catch is used instead of EXPECT_THROW so the message text can be compared.
  try {
    deck->rightViewPushViewControllerOverCenterController(page("detail"));
    ADD_FAILURE() << "no throw";
  } catch (const pf::ContractViolation& fault) {
    EXPECT_STREQ(fault.what(),
                 "cannot rightViewPushViewControllerOverCenterView when center controller is not a navigation controller");
  }
  // With a navigation centre and an open right side, the push becomes allowed.
  auto stack = std::make_shared<pf::NavigationController>(page("module"));
  deck->setCenterController(stack);
  deck->setRightController(page("right"));
  deck->openRightView(false);
  settle();
  ASSERT_TRUE(deck->canRightViewPushViewControllerOverCenterController());
  auto detail = page("detail");
  auto holder = deck->view()->superview();
  ASSERT_TRUE(holder);
  // The holder's subviews are counted before the push, to check afterwards that anything added for
  // it has gone.
  const size_t siblings = holder->subviews().size();
  deck->rightViewPushViewControllerOverCenterController(detail);
  // The centre answers navigation through the deck, so the push lands on the deck's stack.
  EXPECT_EQ(navigation->topViewController(), detail);
  // The right side is already closed when the push call returns.
  EXPECT_TRUE(deck->isSideClosed(DeckSide::Right));
  settle();
  EXPECT_LE(holder->subviews().size(), siblings) << "the snapshot goes at the end";
  // User interaction is back on once the push has settled.
  EXPECT_TRUE(deck->view()->isUserInteractionEnabled());
}

TEST_F(PanelDeckOpenCloseTest, CornersRoundOnlyOnTheSidesWithPanels) {
  showAppDeck();
  deck->setCenterViewCornerRadius(8);
  auto mask = std::dynamic_pointer_cast<pf::ShapeLayer>(deck->slidingControllerView()->layer()->mask());
  ASSERT_TRUE(mask);
  const pf::Rect bounds = deck->slidingControllerView()->bounds();
  ASSERT_TRUE(mask->path());
  ASSERT_TRUE(deck->shadowLayer()->shadowPath());
  EXPECT_EQ(*mask->path(), pf::Path::withRoundedRect(bounds, 1 | 4, {8, 8}));
  // The shadow path equals the mask path, so the shadow follows the rounded outline.
  EXPECT_EQ(*deck->shadowLayer()->shadowPath(), *mask->path());
  // An animated change with no frame animation running takes 0.3 s.
  deck->applyCenterViewCornerRadiusAnimated(true);
  auto animation = mask->animationForKey("animatePath");
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->duration, 0.3);
}

// With one side, setting opacity 0.5 makes the centre non-opaque at alpha 0.5. Adding a right side
// resets it to 1.0, and later settings are ignored while both sides exist.
TEST_F(PanelDeckOpenCloseTest, CentreOpacityAppliesWithOneSideOnly) {
  showAppDeck();
  deck->setCenterViewOpacity(0.5);
  EXPECT_EQ(center->view()->alpha(), 0.5);
  EXPECT_FALSE(center->view()->isOpaque());
  deck->setRightController(page("right"));
  settle();
  EXPECT_EQ(center->view()->alpha(), 1.0) << "two sides put the centre back to opaque";
  deck->setCenterViewOpacity(0.3);
  EXPECT_EQ(center->view()->alpha(), 1.0);
}

TEST_F(PanelDeckOpenCloseTest, DelegateThatStylesTheShadowGetsItAlone) {
  showAppDeck();
  auto styler = std::make_shared<ShadowStyler>();
  deck->setDelegate(styler);
  // Animations are cleared and the shadow disabled first, so any layer or animation seen
  // afterwards comes from the animated re-enable.
  deck->shadowLayer()->removeAllAnimations();
  deck->setShadowEnabled(false);
  deck->setShadowEnabled(true, true);
  EXPECT_EQ(styler->calls, 1);
  EXPECT_EQ(deck->shadowLayer()->superlayer(), nullptr);
  EXPECT_FALSE(deck->shadowLayer()->hasAnimations());
}

TEST_F(PanelDeckOpenCloseTest, TapperSwallowsTouchesAndTapToCloseBounces) {
  showAppDeck();
  deck->setCenterhiddenInteractivity(DeckCenterTapToCloseBouncing);
  deck->setCenterTapperAccessibilityLabel(std::string("关闭菜单"));
  deck->openLeftView();
  settle();
  // A tapper exists while the side is open and is removed once it closes.
  auto tapper = deck->centerTapper();
  ASSERT_TRUE(tapper);
  EXPECT_EQ(pf::Accessibility::label(*tapper), "关闭菜单");
  EXPECT_TRUE(pf::Accessibility::viewIsModal(*tapper));
  const auto frame = pf::Accessibility::frame(*tapper);
  ASSERT_TRUE(frame);
  // The accessibility frame covers only the strip of the centre left on screen, which is as wide
  // as the ledge.
  EXPECT_EQ(frame->size.width, ledge()) << "only the strip on screen";
  int bounces = 0;
  // A local delegate counts bounce-closing calls through a pointer to a local int, which outlives
  // the delegate's use in this test.
  struct Counter : PanelDeckControllerDelegate {
    int* count;
    void didBounceViewSideClosingController(PanelDeckController&, DeckSide, pf::ViewController*) override { ++*count; }
  };
  auto counter = std::make_shared<Counter>();
  counter->count = &bounces;
  deck->setDelegate(counter);
  // The tap lands 10 points inside the right edge, at x 310 on a 320-wide reference, within the
  // 44-point strip the centre leaves.
  screen().tap(inWindow(deck->referenceBounds().size.width - 10, 200));
  settle(1);
  EXPECT_EQ(bounces, 1);
  EXPECT_TRUE(deck->isSideClosed(DeckSide::Left));
  EXPECT_FALSE(deck->centerTapper());
}

// A side opened, by a press or a drag, while a field of the centre edits on a desktop: the editing
// ends, so its keyboard bar leaves the window and the menu's bottom (its settings) takes the click.
// Fault caught: the bar staying over the open menu.
TEST_F(PanelDeckOpenCloseTest, OpeningASideEndsTheCentresEditingAndItsKeyboardBar) {
  // The lambdas capture this by reference, so each one uses the deck that showAppDeck has just
  // made on its own pass.
  const struct {
    const char* how;
    std::function<void()> open;
  } ways[] = {{"toggled", [&] { deck->toggleLeftView(); }}, {"dragged", [&] { dragBy(20, 40, 0.05); }}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    showAppDeck();
    // A hardware keyboard is set for the desktop case the scenario describes.
    pf::Keyboard::shared().setHardwareKeyboard(true);
    auto field = std::make_shared<pf::TextField>(pf::Rect(20, 100, 280, 31));
    auto bar = std::make_shared<pf::View>(pf::Rect(0, 0, 320, 30));
    field->setInputAccessoryView(bar);
    center->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    settle();
    // Precondition: while the field edits, its accessory bar sits in the window.
    ASSERT_EQ(bar->superview(), window);
    way.open();
    settle(1);
    ASSERT_TRUE(deck->isSideOpen(DeckSide::Left));
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(bar->superview(), nullptr);
    // The point is 40 in from the left and 10 up from the deck's bottom, inside the open menu's
    // area.
    const pf::Point settings = inWindow(40, deck->view()->bounds().height() - 10);
    const auto hit = window->hitTest(settings, nullptr);
    EXPECT_TRUE(hit && hit->isDescendantOfView(menu->view().get())) << "the menu's bottom takes the click";
    // The shared keyboard is reset so the next pass starts from its default state.
    pf::Keyboard::shared().reset();
  }
}

}  // namespace
}  // namespace decktest

}  // namespace ui
