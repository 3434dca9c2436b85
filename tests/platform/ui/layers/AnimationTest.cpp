/*
 * Tests for layer and view animation, all timed by the fixture's fake clock through advance,
 * advanceTo and runUntil, with drain for work already queued. Most checks compare the model value,
 * which a change sets at once, with the presentation layer's value at the current clock time. They
 * also check when completions, stop selectors and delegates fire. Views are animated through block
 * calls, begin/commit pairs and transactions. Some tests remove views or animations from inside
 * callbacks to show nothing is left behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/layers/Animator.h"
#include "platform/ui/layers/BasicAnimation.h"
#include "platform/ui/layers/KeyframeAnimation.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/layers/TimingFunction.h"
#include "platform/ui/layers/Transaction.h"
#include "platform/ui/views/View.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using pf::Animation;
using pf::BasicAnimation;
using pf::Clock;
using pf::Point;
using pf::Rect;
using pf::View;
using testing::ElementsAre;

using AnimationTest = UiTest;

// Reads the drawn x, not the model x that an animated change sets at once.
double presentedX(const View& view) {
  return view.layer()->presentationLayer()->position().x;
}

TEST_F(AnimationTest, TimingFunctionsKeepTheirEndsAndShape) {
  for (const char* name : {"linear", "easeIn", "easeOut", "easeInEaseOut", "default"}) {
    const auto f = pf::TimingFunction::named(name);
    EXPECT_EQ(f.progress(0), 0) << name;
    EXPECT_EQ(f.progress(1), 1) << name;
  }
  // Ease in-out is symmetric, so it is halfway at the midpoint. Ease in lags behind linear early
  // on and ease out runs ahead.
  EXPECT_NEAR(pf::TimingFunction::named("easeInEaseOut").progress(0.5), 0.5, 1e-6);
  EXPECT_LT(pf::TimingFunction::named("easeIn").progress(0.25), 0.25);
  EXPECT_GT(pf::TimingFunction::named("easeOut").progress(0.25), 0.25);
  // An unknown curve name is a contract violation, not a fallback to a default.
  EXPECT_THROW(pf::TimingFunction::named("bouncy"), pf::ContractViolation);
}

TEST_F(AnimationTest, ModelChangesAtOncePresentationHalfwayCompletionAfterTheDuration) {
  auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
  window->addSubview(view);
  std::vector<std::pair<double, bool>> completions;

  View::animateWithDuration(
      1.0, 0, View::kAnimationCurveLinear,
      [&] {
        view->setCenter({105, 5});
      },
      [&](bool finished) { completions.emplace_back(Clock::now(), finished); });

  EXPECT_EQ(view->center(), (Point{105, 5}));
  EXPECT_DOUBLE_EQ(presentedX(*view), 5);
  clock->advance(0.5);
  // Linear from x 5 to 105 over 1 s, so at 0.5 s the view is drawn at 5 + 0.5 × 100 = 55.
  EXPECT_DOUBLE_EQ(presentedX(*view), 55);
  ASSERT_NE(view->layer()->animationForKey("position"), nullptr);
  // runUntil takes an absolute time; the completion recorded at 1.0 shows the animation began at
  // clock 0.
  runUntil(0.99);
  EXPECT_TRUE(completions.empty());
  runUntil(1.5);
  EXPECT_THAT(completions, ElementsAre(std::pair{1.0, true}));
  EXPECT_EQ(view->layer()->animationForKey("position"), nullptr);
  EXPECT_DOUBLE_EQ(presentedX(*view), 105);
}

TEST_F(AnimationTest, CompletionRunsLaterEvenWithNothingToAnimate) {
  int calls = 0;
  View::animateWithDuration(
      0.3, [] {},
      [&](bool finished) {
        EXPECT_TRUE(finished);
        ++calls;
      });
  // Even with nothing to animate, the completion runs later, never inside the call.
  EXPECT_EQ(calls, 0);
  drain();
  EXPECT_EQ(calls, 1);
}

TEST_F(AnimationTest, AnInterruptedAnimationCompletesOnceUnfinished) {
  auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
  std::vector<bool> first, second;
  View::animateWithDuration(
      1.0, [&] { view->setAlpha(0); }, [&](bool f) { first.push_back(f); });
  clock->advance(0.25);
  // A second animation of the same property takes over. The first completion fires once with false
  // and is not called again when the second ends.
  View::animateWithDuration(
      1.0, [&] { view->setAlpha(0.5); }, [&](bool f) { second.push_back(f); });
  drain();
  EXPECT_THAT(first, ElementsAre(false));
  runUntil(5);
  EXPECT_THAT(first, ElementsAre(false));
  EXPECT_THAT(second, ElementsAre(true));
}

// Halfway through a move from x=0 to x=100, a new move to x=200 starts: from where the view is drawn
// when asked to, else from the old model value (a jump).
TEST_F(AnimationTest, BeginFromCurrentStateStartsWhereTheViewIsDrawn) {
  struct Case {
    unsigned options;
    double startX;
  };
  for (const Case c : {Case{View::kAnimationCurveLinear | View::kAnimationBeginFromCurrentState, 50},
                       Case{View::kAnimationCurveLinear, 100}}) {
    // A 10-wide frame at x −5 puts the centre at x 0, so halfway to 100 the view is drawn at 50.
    auto view = std::make_shared<View>(Rect(-5, 0, 10, 10));
    View::animateWithDuration(1.0, 0, View::kAnimationCurveLinear, [&] { view->setCenter({100, 5}); });
    clock->advance(0.5);
    View::animateWithDuration(1.0, 0, c.options, [&] { view->setCenter({200, 5}); });
    EXPECT_DOUBLE_EQ(presentedX(*view), c.startX) << c.options;
    clock->advance(0.5);
    // After another 0.5 s of the new 1 s move, the view is halfway from its start to 200: 125 from
    // 50, or 150 from 100.
    EXPECT_DOUBLE_EQ(presentedX(*view), (c.startX + 200) / 2) << c.options;
    runUntil(Clock::now() + 2);
  }
}

TEST_F(AnimationTest, DelayHoldsTheOldValueAndRepeatAutoreverseRunsBackAndForth) {
  auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
  View::animateWithDuration(1.0, 0.5, View::kAnimationCurveLinear, [&] { view->setAlpha(0); });
  EXPECT_DOUBLE_EQ(view->layer()->presentationLayer()->opacity(), 1);
  // A 0.5 s delay then 1 s of linear fade, so at 1.0 s the fade is half done: opacity 0.5.
  clock->advance(1.0);
  EXPECT_DOUBLE_EQ(view->layer()->presentationLayer()->opacity(), 0.5);
  runUntil(2);

  auto shaker = std::make_shared<View>(Rect(0, 0, 10, 10));
  View::animateWithDuration(
      1.0, 0, View::kAnimationCurveLinear | View::kAnimationRepeat | View::kAnimationAutoreverse,
      [&] { shaker->setAlpha(0); });
  const double start = Clock::now();
  const auto opacityAt = [&](double t) {
    clock->advanceTo(start + t);
    return shaker->layer()->presentationLayer()->opacity();
  };
  EXPECT_DOUBLE_EQ(opacityAt(0.5), 0.5);
  // Each one-second pass alternates direction. At 1.25 s the fade runs back up from 0, giving
  // 0.25, and 1.75 gives 0.75. At 10.5 s, which is 0.5 past a whole two-second cycle, it is
  // halfway down again: 0.5.
  EXPECT_DOUBLE_EQ(opacityAt(1.25), 0.25);
  EXPECT_DOUBLE_EQ(opacityAt(1.75), 0.75);
  EXPECT_DOUBLE_EQ(opacityAt(10.5), 0.5);
  EXPECT_TRUE(pf::Animator::shared().isAnimating());
  // A repeating animation never ends by itself, and the Animator is shared, so it is removed by
  // hand.
  shaker->layer()->removeAllAnimations();
}

TEST_F(AnimationTest, RemovingTheViewInItsOwnCompletionIsSafe) {
  auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
  window->addSubview(view);
  std::weak_ptr<View> weak = view;
  int calls = 0;
  View::animateWithDuration(
      0.3, [&] { view->setAlpha(0); },
      [weak, &calls](bool) {
        ++calls;
        if (auto v = weak.lock()) v->removeFromSuperview();
      });
  view.reset();
  runUntil(1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(window->subviews().empty());
}

TEST_F(AnimationTest, BeginCommitFormCallsTheDidStopSelectorWhileTheDelegateLives) {
  auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
  auto delegate = std::make_shared<int>(0);
  std::vector<std::string> stops;
  int context = 7;
  // Runs one begin/commit animation whose stop selector reports the id, whether it finished, and
  // the context value 7. The delegate is held only weakly.
  const auto run = [&](std::weak_ptr<void> who) {
    View::beginAnimations("bounce", &context);
    View::setAnimationDelegate(who);
    View::setAnimationDidStopSelector([&](const std::string& id, bool finished, void* ctx) {
      stops.push_back(id + (finished ? " finished " : " stopped ") + std::to_string(*static_cast<int*>(ctx)));
    });
    View::setAnimationDuration(0.4);
    view->setFrame(Rect(0, 50, 10, 10));
    View::commitAnimations();
  };
  run(delegate);
  ASSERT_TRUE(view->layer()->animationForKey("position"));
  EXPECT_EQ(view->layer()->animationForKey("position")->duration, 0.4);
  runUntil(1);
  EXPECT_THAT(stops, ElementsAre("bounce finished 7"));

  auto gone = std::make_shared<int>(0);
  // With the delegate released before the animation ends, the stop selector is not called.
  run(gone);
  gone.reset();
  runUntil(2);
  EXPECT_EQ(stops.size(), 1u);
}

// Logs each start and stop with the animation's key path.
struct StopLog : pf::AnimationDelegate {
  std::vector<std::string> events;
  void animationDidStart(Animation& a) override { events.push_back("start " + a.keyPath); }
  void animationDidStop(Animation& a, bool finished) override {
    events.push_back("stop " + a.keyPath + (finished ? " finished" : " removed"));
  }
};

TEST_F(AnimationTest, LayerAnimationsFillRemoveAndReportOnce) {
  auto layer = pf::Layer::make();
  auto log = std::make_shared<StopLog>();
  auto held = BasicAnimation::make("position.x");
  held->fromValue = 0.0;
  held->toValue = 80.0;
  held->duration = 1;
  held->fillMode = Animation::FillMode::Forwards;
  held->removedOnCompletion = false;
  held->delegate = log;
  layer->addAnimation(held, "hold");
  // Linear from 0 to 80 over 1 s, so at 0.25 s the drawn x is 20.
  clock->advance(0.25);
  EXPECT_DOUBLE_EQ(layer->presentationLayer()->position().x, 20);
  EXPECT_EQ(layer->position().x, 0) << "the model stays";
  runUntil(3);
  EXPECT_DOUBLE_EQ(layer->presentationLayer()->position().x, 80) << "filled forwards";
  ASSERT_NE(layer->animationForKey("hold"), nullptr) << "kept after completion";
  EXPECT_THAT(log->events, ElementsAre("start position.x", "stop position.x finished"));

  // Removing an animation that already reported its stop sends nothing more, and the drawn value
  // falls back to the model's 0.
  layer->removeAnimationForKey("hold");
  drain();
  EXPECT_THAT(log->events, ElementsAre("start position.x", "stop position.x finished"));
  EXPECT_DOUBLE_EQ(layer->presentationLayer()->position().x, 0);
}

TEST_F(AnimationTest, KeyframesFollowTheirKeyTimes) {
  auto layer = pf::Layer::make();
  auto bounce = pf::KeyframeAnimation::make("position.y");
  bounce->values = {0.0, 100.0, 50.0};
  bounce->keyTimes = {0, 0.25, 1};
  bounce->duration = 2;
  // Duration 2, so key time 0.25 is at 0.5 s. At 0.25 s the value is halfway from 0 to 100, giving
  // 50. At 1.25 s the time fraction is 0.625, which is (0.625 − 0.25) / 0.75 = 0.5 of the way from
  // 100 to 50, giving 75.
  layer->addAnimation(bounce, "previewBounceAnimation");
  const double start = Clock::now();
  const auto yAt = [&](double t) {
    clock->advanceTo(start + t);
    return layer->presentationLayer()->position().y;
  };
  EXPECT_DOUBLE_EQ(yAt(0.25), 50);
  EXPECT_DOUBLE_EQ(yAt(0.5), 100);
  EXPECT_DOUBLE_EQ(yAt(1.25), 75);
  runUntil(start + 3);
  EXPECT_FALSE(layer->hasAnimations());
}

TEST_F(AnimationTest, TransactionsTimeImplicitAnimationsAndCompleteAfterThem) {
  auto root = pf::Layer::make();
  auto layer = pf::Layer::make();
  root->addSublayer(layer);
  std::vector<double> done;

  pf::Transaction::begin();
  pf::Transaction::setAnimationDuration(2);
  pf::Transaction::setCompletionBlock([&] { done.push_back(Clock::now()); });
  layer->setOpacity(0);
  pf::Transaction::commit();
  ASSERT_TRUE(layer->animationForKey("opacity"));
  EXPECT_EQ(layer->animationForKey("opacity")->duration, 2);
  clock->advance(1);
  // One second into a 2 s fade on the default curve, the opacity is near 0.2 rather than the
  // linear 0.5.
  EXPECT_NEAR(layer->presentationLayer()->opacity(), 0.2, 0.1) << "the default curve";
  runUntil(5);
  // The completion waits for the opacity animation and runs at its end, time 2.0.
  EXPECT_THAT(done, ElementsAre(2.0));

  pf::Transaction::begin();
  // With actions disabled, the change applies without an implicit animation.
  pf::Transaction::setDisableActions(true);
  layer->setOpacity(1);
  pf::Transaction::commit();
  EXPECT_FALSE(layer->hasAnimations());

  auto loose = pf::Layer::make();
  loose->setOpacity(0.5);
  EXPECT_FALSE(loose->hasAnimations()) << "a layer outside a tree changes at once";
}

TEST_F(AnimationTest, ViewLayersAnimateOnlyInsideBlocks) {
  auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
  window->addSubview(view);
  view->setAlpha(0.5);
  view->layer()->setCornerRadius(4);
  // Outside an animation block, changes to a view's layer are not animated.
  EXPECT_FALSE(view->layer()->hasAnimations());

  View::animateWithDuration(0.3, [&] {
    // The alpha change is excluded, so only bounds gets an animation.
    View::performWithoutAnimation([&] { view->setAlpha(0.2); });
    view->setBounds(Rect(0, 0, 40, 40));
  });
  EXPECT_EQ(view->layer()->animationKeys(), std::vector<std::string>{"bounds"});
  runUntil(1);

  // While animations are disabled, a block's changes apply at once.
  View::setAnimationsEnabled(false);
  View::animateWithDuration(0.3, [&] { view->setAlpha(1); });
  View::setAnimationsEnabled(true);
  EXPECT_FALSE(view->layer()->hasAnimations());
}

TEST_F(AnimationTest, HitTestingFollowsThePresentationAndWaitsUnlessInteractionIsAllowed) {
  auto view = std::make_shared<View>(Rect(0, 0, 50, 50));
  window->addSubview(view);
  View::animateWithDuration(1.0, 0, View::kAnimationCurveLinear | View::kAnimationAllowUserInteraction,
                            [&] { view->setFrame(Rect(200, 0, 50, 50)); });

  // Hit testing follows where the view is drawn, so at the start it is still found at its old
  // place.
  EXPECT_EQ(window->hitTest({25, 25}, nullptr), view) << "still drawn at the start";
  EXPECT_EQ(window->hitTest({225, 25}, nullptr), window);
  clock->advance(1);
  runUntil(Clock::now());
  EXPECT_EQ(window->hitTest({225, 25}, nullptr), view);

  // Without the allow-interaction option, an animating view is skipped by hit testing until its
  // animation ends.
  View::animateWithDuration(1.0, [&] { view->setAlpha(0.5); });
  EXPECT_EQ(window->hitTest({225, 25}, nullptr), window)
      << "a view animating without the option takes no touches";
  runUntil(Clock::now() + 1);
  EXPECT_EQ(window->hitTest({225, 25}, nullptr), view);
}

// A container reads the animation a block gave the view's layer while the block is still open, and a
// begin/commit block may set its duration after its changes.
TEST_F(AnimationTest, BlockAnimationsAreOnTheLayerAtOnceAndFollowLateTiming) {
  auto view = std::make_shared<View>(Rect(0, 0, 50, 50));
  double seen = -1;
  View::animateWithDuration(0.4, 0, View::kAnimationCurveEaseIn, [&] {
    view->setCenter({100, 100});
    // The animation is already on the layer while the block is still open.
    if (auto running = view->layer()->animationForKey("position")) seen = running->duration;
  });
  EXPECT_EQ(seen, 0.4);
  runUntil(1);

  std::vector<bool> done;
  View::beginAnimations("late", nullptr);
  view->setAlpha(0);
  // Duration and delay set after the change still apply at commit: the fade begins 1 s from now.
  View::setAnimationDuration(2);
  View::setAnimationDelay(1);
  View::commitAnimations();
  auto fade = view->layer()->animationForKey("opacity");
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->duration, 2);
  EXPECT_EQ(fade->beginTime, Clock::now() + 1);
  const double start = Clock::now();
  clock->advance(2);
  // After a 1 s delay and then 1 s of the 2 s fade, the opacity is 0.5.
  EXPECT_DOUBLE_EQ(view->layer()->presentationLayer()->opacity(), 0.5) << "1 s delay, then halfway";
  runUntil(start + 2.9);
  EXPECT_TRUE(view->layer()->hasAnimations());
  // The fade ends at 1 + 2 = 3 s, so the layer still has it at 2.9 and not at 3.1.
  runUntil(start + 3.1);
  EXPECT_FALSE(view->layer()->hasAnimations());
}

}  // namespace
