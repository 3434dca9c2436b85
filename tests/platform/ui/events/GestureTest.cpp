/*
 * Tests for touch delivery and gesture recognizers. A TouchInjector presses, moves and lifts
 * numbered fingers in the fixture's window while the fake clock is advanced by hand. Each test
 * attaches recognizers to the TouchLog view or a subview, records every action call as the
 * recognizer's state number, and checks both those states and the began/moved/ended/cancelled
 * calls the view itself received. As the comparisons below show, state 1 is Began, 2 is Changed
 * and 3 is Ended.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/ui/events/LongPressGestureRecognizer.h"
#include "platform/ui/events/PanGestureRecognizer.h"
#include "platform/ui/events/PinchGestureRecognizer.h"
#include "platform/ui/events/RotationGestureRecognizer.h"
#include "platform/ui/events/SwipeGestureRecognizer.h"
#include "platform/ui/events/TapGestureRecognizer.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/events/TouchInjector.h"
#include "platform/ui/views/View.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using pf::Clock;
using pf::GestureRecognizer;
using pf::Point;
using pf::Rect;
using pf::View;
using GestureState = pf::GestureRecognizer::State;
using testing::ElementsAre;

// A view that logs the touches it gets.
class TouchLog : public View {
 public:
  using View::View;
  // Names of the touch calls in the order they arrived.
  std::vector<std::string> events;
  // Optional hook run after began is logged, used to remove the view during its own delivery.
  std::function<void()> onBegan;
  void touchesBegan(const pf::TouchSet&, const pf::Event*) override {
    events.push_back("began");
    if (onBegan) onBegan();
  }
  void touchesMoved(const pf::TouchSet&, const pf::Event*) override { events.push_back("moved"); }
  void touchesEnded(const pf::TouchSet&, const pf::Event*) override { events.push_back("ended"); }
  void touchesCancelled(const pf::TouchSet&, const pf::Event*) override { events.push_back("cancelled"); }
};

class GestureTest : public UiTest {
 protected:
  // The view covers the window's top-left 200 by 200, so each finger position used here lands on
  // it or on a subview added to it.
  void SetUp() override {
    UiTest::SetUp();
    view = std::make_shared<TouchLog>(Rect(0, 0, 200, 200));
    window->addSubview(view);
    fingers = std::make_unique<pf::TouchInjector>(window);
  }
  // The injector is dropped first because it was built over the window the base teardown handles.
  void TearDown() override {
    fingers.reset();
    view.reset();
    UiTest::TearDown();
  }
  // Press and lift at one point 0.05 s apart, short enough to count as a tap for the recognizers
  // tested here.
  void tap(Point at) {
    fingers->press(0, at);
    clock->advance(0.05);
    fingers->lift(0);
  }
  // Records each action as its state number.
  static void record(GestureRecognizer& recognizer, std::vector<int>& log) {
    // Captures log by reference, so the vector must live as long as the recognizer can still fire.
    recognizer.addTarget([&log](GestureRecognizer& r) { log.push_back(static_cast<int>(r.state())); });
  }

  std::shared_ptr<TouchLog> view;
  std::unique_ptr<pf::TouchInjector> fingers;
};

TEST_F(GestureTest, TouchesWithoutRecognisersReachTheHitView) {
  tap({10, 10});
  fingers->press(0, {10, 10});
  fingers->move(0, {20, 20});
  fingers->cancelAll();
  // With no recognizer, each call goes straight to the hit view, and cancelAll becomes a cancelled
  // call.
  EXPECT_THAT(view->events, ElementsAre("began", "ended", "began", "moved", "cancelled"));
}

TEST_F(GestureTest, SingleTapWaitsForTheDoubleTapToFail) {
  auto single = std::make_shared<pf::TapGestureRecognizer>();
  auto twice = std::make_shared<pf::TapGestureRecognizer>();
  twice->setNumberOfTapsRequired(2);
  // The single tap may recognise only once the double tap has failed.
  single->requireGestureRecognizerToFail(twice);
  std::vector<int> singles, doubles;
  record(*single, singles);
  record(*twice, doubles);
  view->addGestureRecognizer(single);
  view->addGestureRecognizer(twice);

  tap({50, 50});
  EXPECT_TRUE(singles.empty()) << "the double tap may still come";
  // The second of loop time lets the double tap's wait for another tap run out. The single tap
  // then ends (3), and the view's held end turns into a cancel because the recognised tap cancels
  // the view's touch.
  runUntil(Clock::now() + 1);
  EXPECT_THAT(singles, ElementsAre(3));
  EXPECT_TRUE(doubles.empty());
  EXPECT_THAT(view->events, ElementsAre("began", "cancelled")) << "the end is held, then cancelled";

  singles.clear();
  // Two taps 0.1 s apart and a couple of points apart form a double tap, so the waiting single tap
  // fails and never acts.
  tap({50, 50});
  clock->advance(0.1);
  tap({52, 51});
  runUntil(Clock::now() + 1);
  EXPECT_THAT(doubles, ElementsAre(3));
  EXPECT_TRUE(singles.empty());
  // After failing, the single tap goes back to Possible, ready for the next gesture.
  EXPECT_EQ(single->state(), GestureState::Possible) << "reset for the next gesture";
}

TEST_F(GestureTest, ATapThatMovesTooFarFailsAndTheViewGetsTheTouch) {
  auto tapper = std::make_shared<pf::TapGestureRecognizer>();
  std::vector<int> taps;
  record(*tapper, taps);
  view->addGestureRecognizer(tapper);

  fingers->press(0, {50, 50});
  // A 30-point move is too far for a tap. The tap fails without acting, and the view keeps its
  // touch through to ended.
  fingers->move(0, {80, 50});
  fingers->lift(0);

  EXPECT_TRUE(taps.empty());
  EXPECT_THAT(view->events, ElementsAre("began", "moved", "ended"));
}

TEST_F(GestureTest, PanReportsTranslationAndVelocity) {
  auto pan = std::make_shared<pf::PanGestureRecognizer>();
  std::vector<int> states;
  std::vector<Point> translations;
  pan->addTarget([&](GestureRecognizer& r) {
    states.push_back(static_cast<int>(r.state()));
    translations.push_back(static_cast<pf::PanGestureRecognizer&>(r).translationInView(view.get()));
  });
  view->addGestureRecognizer(pan);

  fingers->press(0, {20, 100});
  clock->advance(0.02);
  // The first 5-point move is still inside the pan's hysteresis, so nothing is reported yet.
  fingers->move(0, {25, 100});
  EXPECT_TRUE(states.empty()) << "within the hysteresis";
  // The first step moves the finger to x 35, 15 from the press at x 20, which gives the first
  // translation of (15, 0). Each step covers 10 points in 0.02 s, so the velocity is 10 / 0.02 =
  // 500 points a second along x.
  for (int step = 1; step <= 5; ++step) {
    clock->advance(0.02);
    fingers->move(0, {25.0 + 10 * step, 100});
  }
  const Point velocity = pan->velocityInView(view.get());
  EXPECT_NEAR(velocity.x, 500, 1);
  EXPECT_NEAR(velocity.y, 0, 1e-9);
  // Zeroing the translation makes the next report count from x 75. The move to (85, 110) then
  // reads (10, 10) in the last Changed action, which sits just before the Ended one.
  pan->setTranslation({0, 0}, view.get());
  clock->advance(0.02);
  fingers->move(0, {85, 110});
  fingers->lift(0);

  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states.front(), 1);
  EXPECT_EQ(states.back(), 3);
  EXPECT_EQ(translations.front(), (Point{15, 0}));
  EXPECT_EQ(translations[translations.size() - 2], (Point{10, 10})) << "counted from the reset";
  // The view saw the early move made before the pan recognised, then lost the touch to it.
  EXPECT_THAT(view->events, ElementsAre("began", "moved", "cancelled"))
      << "a recognised pan cancels the view's touch";
}

TEST_F(GestureTest, PanTranslationIsInTheAskingViewsSpace) {
  // Doubling the view's scale means a 40 by 20 move in window space, asked for with nullptr, is 20
  // by 10 in the view's own space.
  view->setTransform(pf::AffineTransform::makeScale(2, 2));
  auto pan = std::make_shared<pf::PanGestureRecognizer>();
  // With cancelling off, the view still gets its own ended call.
  pan->setCancelsTouchesInView(false);
  view->addGestureRecognizer(pan);
  fingers->press(0, {100, 100});
  fingers->move(0, {140, 120});
  EXPECT_EQ(pan->translationInView(nullptr), (Point{40, 20}));
  EXPECT_EQ(pan->translationInView(view.get()), (Point{20, 10}));
  fingers->lift(0);
  EXPECT_THAT(view->events, ElementsAre("began", "moved", "ended"));
}

TEST_F(GestureTest, DelegateVetoesAndRecognitionExcludesRivals) {
  struct Veto : pf::GestureRecognizerDelegate {
    bool begin = true;
    bool together = false;
    std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
    std::optional<bool> shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override {
      return together;
    }
  };
  auto veto = std::make_shared<Veto>();
  auto pan = std::make_shared<pf::PanGestureRecognizer>();
  auto press = std::make_shared<pf::LongPressGestureRecognizer>();
  pan->setDelegate(veto);
  std::vector<int> pans, presses;
  record(*pan, pans);
  record(*press, presses);
  view->addGestureRecognizer(pan);
  view->addGestureRecognizer(press);

  // With begin false the pan never starts. The finger held nearly still for a second lets the long
  // press begin; the later move to x 90 gives it a change and the lift its end: (1, 2, 3).
  veto->begin = false;
  fingers->press(0, {50, 50});
  fingers->move(0, {52, 50});
  runUntil(Clock::now() + 1);
  fingers->move(0, {90, 50});
  fingers->lift(0);
  EXPECT_TRUE(pans.empty()) << "the delegate said no";
  EXPECT_THAT(presses, ElementsAre(1, 2, 3));

  presses.clear();
  veto->begin = true;
  // A 40-point move at once recognises the pan before the long press's wait is over. With together
  // false the two cannot run side by side, so the long press fails and never acts.
  fingers->press(0, {50, 50});
  fingers->move(0, {90, 50});
  runUntil(Clock::now() + 1);
  fingers->lift(0);
  EXPECT_THAT(pans, ElementsAre(1, 3));
  EXPECT_TRUE(presses.empty()) << "the pan won and the long press failed";
}

TEST_F(GestureTest, ARecogniserRemovedWhileRecognisingStopsCleanly) {
  auto pan = std::make_shared<pf::PanGestureRecognizer>();
  std::vector<int> states;
  // The pan removes itself from its view inside its own Changed action. The later moves and the
  // lift must not call back, and the recognizer must be left detached and back in Possible.
  pan->addTarget([&](GestureRecognizer& r) {
    states.push_back(static_cast<int>(r.state()));
    if (r.state() == GestureState::Changed) view->removeGestureRecognizer(&r);
  });
  view->addGestureRecognizer(pan);

  fingers->press(0, {20, 20});
  fingers->move(0, {60, 20});
  fingers->move(0, {80, 20});
  fingers->move(0, {100, 20});
  fingers->lift(0);

  EXPECT_THAT(states, ElementsAre(1, 2));
  EXPECT_EQ(pan->view(), nullptr);
  EXPECT_EQ(pan->state(), GestureState::Possible);
  // A fresh gesture on the view proves the removed recognizer no longer takes part.
  fingers->press(0, {20, 20});
  fingers->move(0, {90, 20});
  fingers->lift(0);
  EXPECT_THAT(states, ElementsAre(1, 2)) << "no actions after removal";
}

TEST_F(GestureTest, AViewRemovedInItsOwnTouchHandlerIsSafe) {
  std::weak_ptr<View> weak = view;
  // Captures a weak pointer so the hook does not keep the view alive. The window's subview list
  // and log are its last owners.
  view->onBegan = [weak] {
    if (auto v = weak.lock()) v->removeFromSuperview();
  };
  auto tapper = std::make_shared<pf::TapGestureRecognizer>();
  int taps = 0;
  tapper->addTarget([&](GestureRecognizer&) { ++taps; });
  // Neither cancelling nor holding the end, so the recognizer's tap does not depend on the view
  // still being there.
  tapper->setCancelsTouchesInView(false);
  tapper->setDelaysTouchesEnded(false);
  view->addGestureRecognizer(tapper);
  auto log = view;
  view.reset();

  // The view removes itself in touchesBegan, yet the tap still completes. After log is dropped,
  // nothing else holds the view.
  tap({10, 10});
  log.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(window->subviews().empty());
  EXPECT_EQ(taps, 1) << "the recogniser had the touch before the view left";
  // A second tap at the same point now lands on the bare window and must not reach the gone view.
  tap({10, 10});
}

TEST_F(GestureTest, PinchAndSwipeFollowTheirFingers) {
  auto pinch = std::make_shared<pf::PinchGestureRecognizer>();
  std::vector<double> scales;
  pinch->addTarget(
      [&](GestureRecognizer& r) { scales.push_back(static_cast<pf::PinchGestureRecognizer&>(r).scale()); });
  view->addGestureRecognizer(pinch);
  // The fingers start 40 apart and move to 80 apart, so the first reported scale is 80 / 40 = 2.
  fingers->press(0, {80, 100});
  fingers->press(1, {120, 100});
  fingers->moveAll({{0, {60, 100}}, {1, {140, 100}}});
  fingers->lift(0);
  fingers->lift(1);
  ASSERT_FALSE(scales.empty());
  EXPECT_DOUBLE_EQ(scales.front(), 2);
  view->removeGestureRecognizer(pinch.get());

  auto swipe = std::make_shared<pf::SwipeGestureRecognizer>();
  swipe->setDirection(pf::SwipeGestureRecognizer::kLeft);
  std::vector<int> swipes;
  record(*swipe, swipes);
  view->addGestureRecognizer(swipe);
  // A rightward and then a leftward stroke of 80 points, each in 0.1 s with 4 points of vertical
  // drift. Only the leftward one matches kLeft, and a swipe reports just its end (3).
  for (const double dx : {80.0, -80.0}) {
    fingers->press(0, {100, 100});
    clock->advance(0.05);
    fingers->move(0, {100 + dx / 2, 102});
    clock->advance(0.05);
    fingers->move(0, {100 + dx, 104});
    fingers->lift(0);
  }
  EXPECT_THAT(swipes, ElementsAre(3)) << "only the leftward stroke";
}

TEST_F(GestureTest, RotationFollowsTwoFingersTurningPastHalfACircle) {
  const double pi = std::numbers::pi;
  const struct {
    double turn;  // radians, clockwise on screen
    bool recognised;
  } cases[] = {{pi / 4, true}, {-pi / 2, true}, {1.5 * pi, true}, {-1.25 * pi, true}, {0.03, false}};
  for (const auto& c : cases) {
    auto rotation = std::make_shared<pf::RotationGestureRecognizer>();
    std::vector<int> states;
    std::vector<double> velocities;
    rotation->addTarget([&](GestureRecognizer& r) {
      states.push_back(static_cast<int>(r.state()));
      velocities.push_back(static_cast<pf::RotationGestureRecognizer&>(r).velocity());
    });
    view->addGestureRecognizer(rotation);
    // Two fingers 80 apart about (100, 100), turning in small steps, a second in all.
    auto at = [](double angle) {
      // Opposite ends of a diameter 80 long through (100, 100); at(0) gives (60, 100) and (140,
      // 100).
      return std::map<int, Point>{{0, {100 - 40 * std::cos(angle), 100 - 40 * std::sin(angle)}},
                                  {1, {100 + 40 * std::cos(angle), 100 + 40 * std::sin(angle)}}};
    };
    fingers->press(0, at(0)[0]);
    fingers->press(1, at(0)[1]);
    constexpr int kSteps = 40;
    // Forty equal steps over one second turn at a constant rate. The last velocity should
    // therefore equal the whole turn in radians a second.
    for (int i = 1; i <= kSteps; ++i) {
      clock->advance(1.0 / kSteps);
      fingers->moveAll(at(c.turn * i / kSteps));
    }
    if (c.recognised) {
      // Read before the lift, while the gesture is still running.
      EXPECT_NEAR(rotation->rotation(), c.turn, 1e-9) << c.turn;
      ASSERT_FALSE(velocities.empty()) << c.turn;
      EXPECT_NEAR(velocities.back(), c.turn, 0.01) << c.turn;  // radians a second
    }
    fingers->lift(0);
    fingers->lift(1);
    if (c.recognised) {
      ASSERT_GE(states.size(), 3u) << c.turn;
      EXPECT_EQ(states.front(), static_cast<int>(GestureState::Began)) << c.turn;
      EXPECT_EQ(states.back(), static_cast<int>(GestureState::Ended)) << c.turn;
    } else {
      EXPECT_TRUE(states.empty()) << c.turn;
    }
    view->removeGestureRecognizer(rotation.get());
  }
}

TEST_F(GestureTest, ResettingTheRotationMidGestureCountsFromThere) {
  auto rotation = std::make_shared<pf::RotationGestureRecognizer>();
  std::vector<double> seen;
  rotation->addTarget([&](GestureRecognizer& r) {
    auto& turning = static_cast<pf::RotationGestureRecognizer&>(r);
    seen.push_back(turning.rotation());
    // Each action reads the turn since the last reset. The increments add up to the full 20 × 0.1
    // = 2.0 radians, whatever the first report held.
    turning.setRotation(0);  // applies each step to a view and starts again, as a viewer does
  });
  view->addGestureRecognizer(rotation);
  fingers->press(0, {60, 100});
  fingers->press(1, {140, 100});
  double total = 0;
  for (int i = 1; i <= 20; ++i) {
    const double angle = 0.1 * i;
    clock->advance(0.02);
    fingers->moveAll({{0, {100 - 40 * std::cos(angle), 100 - 40 * std::sin(angle)}},
                      {1, {100 + 40 * std::cos(angle), 100 + 40 * std::sin(angle)}}});
  }
  fingers->lift(0);
  fingers->lift(1);
  for (double step : seen) total += step;
  EXPECT_NEAR(total, 2.0, 1e-9);
}

TEST_F(GestureTest, DelaysTouchesBeganHoldsTheViewsTouchesWhileTheRecogniserMayStillTakeThem) {
  const struct {
    const char* what;
    bool pan;  // else a single tap
    bool delays;
    Point to;  // where the finger goes before it lifts
    // Calls the view should end up with once the finger lifts and any wait has run out.
    std::vector<std::string> view;
  } cases[] = {
      {"recognised pan, delayed", true, true, {150, 50}, {}},
      {"recognised pan, not delayed", true, false, {150, 50}, {"began", "cancelled"}},
      {"recognised tap, delayed", false, true, {50, 50}, {}},
      {"failed tap, delayed", false, true, {150, 50}, {"began", "moved", "ended"}},
      {"failed tap, not delayed", false, false, {150, 50}, {"began", "moved", "ended"}},
  };
  for (const auto& c : cases) {
    std::shared_ptr<GestureRecognizer> recognizer;
    if (c.pan) {
      recognizer = std::make_shared<pf::PanGestureRecognizer>();
    } else {
      recognizer = std::make_shared<pf::TapGestureRecognizer>();
    }
    recognizer->setDelaysTouchesBegan(c.delays);
    view->addGestureRecognizer(recognizer);
    view->events.clear();
    fingers->press(0, {50, 50});
    clock->advance(0.05);
    // Only cases that move travel 100 points to x 150, far enough to recognise a pan or fail a
    // tap.
    if (c.to != Point{50, 50}) {
      fingers->move(0, c.to);
      clock->advance(0.05);
    }
    fingers->lift(0);
    // Lets a tap's wait for failure run out and any held touch calls reach the view.
    runUntil(Clock::now() + 1);
    EXPECT_EQ(view->events, c.view) << c.what;
    view->removeGestureRecognizer(recognizer.get());
  }
}

TEST_F(GestureTest, DelaysTouchesEndedHoldsTheEndUntilADoubleTapFails) {
  for (bool delays : {true, false}) {
    auto doubleTap = std::make_shared<pf::TapGestureRecognizer>();
    doubleTap->setNumberOfTapsRequired(2);
    // With the delay on, the view's end is held until the double tap fails, which happens during
    // the second of loop time. Either way the view ends with began then ended.
    doubleTap->setDelaysTouchesEnded(delays);
    view->addGestureRecognizer(doubleTap);
    view->events.clear();
    tap({50, 50});
    if (delays) {
      EXPECT_THAT(view->events, ElementsAre("began")) << "the end waits for a second tap";
    } else {
      EXPECT_THAT(view->events, ElementsAre("began", "ended"));
    }
    runUntil(Clock::now() + 1);
    EXPECT_THAT(view->events, ElementsAre("began", "ended")) << delays;
    view->removeGestureRecognizer(doubleTap.get());
  }
}

TEST_F(GestureTest, TapUnderTwoPansReachesTheViewWhenBothFail) {
  // A pan on the view and one on its superview: both fail as the finger lifts without moving, and
  // the end they held back must still reach the view.
  auto inner = std::make_shared<TouchLog>(Rect(20, 20, 100, 100));
  view->addSubview(inner);
  auto outerPan = std::make_shared<pf::PanGestureRecognizer>();
  auto innerPan = std::make_shared<pf::PanGestureRecognizer>();
  view->addGestureRecognizer(outerPan);
  inner->addGestureRecognizer(innerPan);
  // (50, 50) lies inside inner, which spans 20 to 120 of the view, so inner is the hit view.
  tap({50, 50});
  EXPECT_THAT(inner->events, ElementsAre("began", "ended"));
  // After failing, both pans are back in Possible, so the second tap is handled like the first.
  EXPECT_EQ(outerPan->state(), GestureState::Possible);
  EXPECT_EQ(innerPan->state(), GestureState::Possible);
  tap({50, 50});
  EXPECT_THAT(inner->events, ElementsAre("began", "ended", "began", "ended"));
}

}  // namespace
