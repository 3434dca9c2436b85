// The deck coming and going under its navigation controller, and re-arranging after a rotation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/layers/Animation.h"
#include "tests/ui/deck/DeckFixture.h"
#include "ui/deck/PanelDeckView.h"

namespace ui {

namespace decktest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Joins the deck fixture with a screen-profile parameter. The TEST_P tests run once for each
// profile listed in the instantiation at the end. The TEST_F tests call showAppDeck with no
// profile.
class PanelDeckLifecycleTest : public DeckFixture, public testing::WithParamInterface<pf::Screen::Profile> {};

// Pushing a page over the deck makes the menu disappear only when the left side was open at that
// moment. Popping back brings "menu didAppear" exactly once in that case, and never when the side
// was closed.
TEST_P(PanelDeckLifecycleTest, DisappearingReachesTheMenuOnlyWhenOpen) {
  // Both states run in one body, and each pass calls showAppDeck again before setting up its own
  // state.
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "open" : "closed");
    showAppDeck(GetParam());
    if (open) {
      // The side opens without animation, and settle lets its appearance entries land before the
      // journal is cleared below.
      deck->openLeftView(false);
      settle();
    }
    // Clearing here means only the entries caused by the push are inspected.
    journal->clear();
    navigation->pushViewController(std::make_shared<Page>("settings", journal, kOtherColor), false);
    settle();
    std::vector<std::string> menuCalls;
    // rfind with start position 0 only tests a prefix. So "menu willDisappear" is kept and "center
    // didDisappear" is dropped.
    for (const auto& entry : *journal) {
      if (entry.rfind("menu ", 0) == 0) menuCalls.push_back(entry);
    }
    if (open) {
      // ElementsAre demands both callbacks in this order and no other menu entry. A repeated or
      // missing callback fails the check.
      EXPECT_THAT(menuCalls, ElementsAre("menu willDisappear", "menu didDisappear"));
    } else {
      EXPECT_THAT(menuCalls, IsEmpty());
    }
    // The centre disappears in both states, whatever the menu does.
    EXPECT_THAT(*journal, testing::Contains("center didDisappear"));
    journal->clear();
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_THAT(*journal, testing::Contains("center didAppear"));
    // The entries are counted rather than checked with Contains, so a duplicate didAppear fails.
    // An open side expects 1 and a closed side expects 0.
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "menu didAppear"), open ? 1 : 0);
  }
}

// After a rotation, an open left side keeps its ledge at the new width, so the offset is 480 minus
// the ledge. A closed side stays at 0.
TEST_F(PanelDeckLifecycleTest, RotationKeepsAnOpenSideOpenAtTheNewWidth) {
  struct Case {
    double ledge;
    bool open;
    double expected;
  };
  // Worked cases: ledge 44 gives 480 - 44 = 436, ledge 50 gives 430, and a closed side gives 0.
  for (const Case& c : {Case{44, true, 436}, Case{50, true, 430}, Case{44, false, 0}}) {
    SCOPED_TRACE(c.ledge);
    showAppDeck();
    deck->setLeftSize(c.ledge);
    if (c.open) deck->openLeftView(false);
    settle();
    deck->shouldAutorotate();
    // The view is widened to 480 before the rotation callbacks, so the deck reads the new width
    // while it re-lays out.
    pf::Rect frame = deck->view()->frame();
    frame.size.width = 480;
    deck->view()->setFrame(frame);
    // Both rotation callbacks get duration 0, so slidingX can be read straight after them without
    // settling.
    deck->willRotateToInterfaceOrientation(pf::ViewController::Orientation::LandscapeLeft, 0);
    deck->willAnimateRotationToInterfaceOrientation(pf::ViewController::Orientation::LandscapeLeft, 0);
    EXPECT_EQ(slidingX(), c.expected);
    EXPECT_EQ(deck->isSideOpen(DeckSide::Left), c.open);
  }
}

// Nested disables are counted, and the view is interactive only when the count is 0 and its owner
// has also said yes. Trace: disable twice gives 2, enable once gives 1 (still off), enable again
// gives 0 (on), and one more enable stays at 0.
TEST_F(PanelDeckLifecycleTest, InteractionCounterNestsAndTheViewKeepsItsOwnersChoice) {
  showAppDeck();
  // The deck's view must be a PanelDeckView, because that view holds the gate tested here.
  auto* gate = dynamic_cast<PanelDeckView*>(deck->view().get());
  ASSERT_NE(gate, nullptr);
  deck->disableUserInteraction();
  deck->disableUserInteraction();
  deck->enableUserInteraction();
  EXPECT_FALSE(gate->isUserInteractionEnabled());
  deck->enableUserInteraction();
  deck->enableUserInteraction();  // an extra enable at 0 does nothing
  EXPECT_TRUE(gate->isUserInteractionEnabled());
  deck->disableUserInteraction();
  // The owner says yes while the deck's count is 1, so the view stays off until the enable below
  // brings the count to 0.
  gate->setUserInteractionEnabled(true);
  EXPECT_FALSE(gate->isUserInteractionEnabled()) << "the owner's yes waits for the deck";
  deck->enableUserInteraction();
  EXPECT_TRUE(gate->isUserInteractionEnabled());
  // The owner says no, then a disable-enable pair returns the count to 0, but the owner's no still
  // wins.
  gate->setUserInteractionEnabled(false);
  deck->disableUserInteraction();
  deck->enableUserInteraction();
  EXPECT_FALSE(gate->isUserInteractionEnabled()) << "the owner's no survives the deck's animations";
}

TEST_P(PanelDeckLifecycleTest, ShadowFollowsTheSlidingViewAndFadesInAtRest) {
  showAppDeck(GetParam());
  auto shadow = deck->shadowLayer();
  auto* sliding = deck->slidingControllerView();
  ASSERT_TRUE(shadow && sliding);
  // The shadow is a sibling of the sliding view's layer, under the same superlayer.
  ASSERT_EQ(shadow->superlayer(), sliding->layer()->superlayer());
  const auto& siblings = shadow->superlayer()->sublayers();
  const auto below = std::find(siblings.begin(), siblings.end(), shadow);
  const auto slidingAt = std::find(siblings.begin(), siblings.end(), sliding->layer());
  // Both iterators come from the same sublayers vector. An earlier position is drawn first, so it
  // lies underneath.
  EXPECT_LT(below, slidingAt) << "the shadow lies under the sliding view";
  // Animations are cleared first so that the position animation found below can only come from
  // openLeftView.
  shadow->removeAllAnimations();
  deck->openLeftView();
  // Right after openLeftView the shadow's frame already matches the sliding frame, while the
  // position animation carries the visible movement.
  EXPECT_EQ(shadow->frame(), sliding->frame());
  EXPECT_TRUE(shadow->animationForKey("position"));
  settle(2);
  // At rest with no animation on the shadow, it fades in over a second.
  shadow->removeAllAnimations();
  deck->centerViewHidden();
  auto fade = shadow->animationForKey("animateShadowOpacity");
  ASSERT_TRUE(fade);
  EXPECT_EQ(fade->duration, 1.0);
  // Disabling the shadow takes it out of the layer tree, and re-enabling puts it back beside the
  // sliding view.
  deck->setShadowEnabled(false);
  EXPECT_EQ(shadow->superlayer(), nullptr);
  deck->setShadowEnabled(true);
  EXPECT_EQ(shadow->superlayer(), sliding->layer()->superlayer());
}

// Faults caught: the centre's rounded mask and its shadow kept at the size the centre had when the
// deck appeared, so when the stack's bar hides (a module that brings its own bars) the strip the centre
// grew by at its foot, where a tab bar lies, is masked away and shows black.
TEST_P(PanelDeckLifecycleTest, TheCentresMaskFollowsItWhenTheBarAboveHides) {
  showAppDeck(GetParam());
  // Hiding the bar lets the centre grow down to the screen's bottom edge.
  navigation->setNavigationBarHidden(true);
  settle();
  auto* sliding = deck->slidingControllerView();
  ASSERT_TRUE(sliding);
  // The target view is nullptr, so the rect is converted to window coordinates and maxY can be
  // compared with the screen height.
  const pf::Rect centre = sliding->convertRectToView(sliding->bounds(), nullptr);
  EXPECT_EQ(centre.maxY(), pf::Screen::mainScreen().bounds().height());
  screen().render();
  // The sample sits 10 points above the foot, inside the strip the centre grew by. A red channel
  // above 200 means the point is not black there.
  const pf::Pixel foot = screen().pixelAt({centre.midX(), centre.maxY() - 10});
  EXPECT_GT(foot.red, 200) << "the centre's foot is masked away";
  EXPECT_EQ(deck->shadowLayer()->frame(), sliding->frame());
  // Showing the bar again must leave the same point uncovered.
  navigation->setNavigationBarHidden(false);
  settle();
  screen().render();
  EXPECT_GT(screen().pixelAt({centre.midX(), centre.maxY() - 10}).red, 200);
}

TEST_P(PanelDeckLifecycleTest, LeavingTheDeckFreesItAndItsScreens) {
  showAppDeck(GetParam());
  // This sets up the state the deck is left in: tap-to-close interactivity, an open side and a
  // replaced centre.
  deck->setCenterhiddenInteractivity(DeckCenterTapToClose);
  deck->openLeftView();
  settle();
  deck->setCenterController(std::make_shared<Page>("next", journal, kOtherColor));
  // The weak_ptrs observe without owning, so expired() after the resets shows that no other owner
  // remains.
  std::weak_ptr<PanelDeckController> deckWatch = deck;
  std::weak_ptr<Page> menuWatch = menu;
  std::weak_ptr<ModuleScreen> centerWatch = center;
  navigation->popViewControllerAnimated(false);
  deck.reset();
  menu.reset();
  center.reset();
  // settle(2) runs pending work before the checks, so references held only until then do not
  // count.
  settle(2);
  EXPECT_TRUE(deckWatch.expired());
  EXPECT_TRUE(menuWatch.expired());
  EXPECT_TRUE(centerWatch.expired());
}

// The lambda's result becomes the test-name suffix, giving runs named Phone and Tablet.
INSTANTIATE_TEST_SUITE_P(Profiles, PanelDeckLifecycleTest,
                         testing::Values(pf::Screen::Profile::Phone, pf::Screen::Profile::Tablet),
                         [](const auto& info) { return info.param == pf::Screen::Profile::Phone ? "Phone" : "Tablet"; });

}  // namespace
}  // namespace decktest

}  // namespace ui
