/*
 * Tests the progress overlay against a 320x480 white host view on a virtual clock that `runUntil`
 * advances. Each test builds overlays through `addHud`, which ties them to a `HiddenJournal`
 * delegate, so the timing of show, grace, minimum-show and delayed hides can be checked against
 * the times recorded in `events`. Work run with the overlay is checked for which thread it runs
 * on, the order of its completion, and how a throw is reported. Settings made from worker threads
 * are checked once the main queue drains. The last tests render the window headlessly and sample
 * pixels to check the box, spinner, dimming and ring.
 */
#include "ui/hud/ProgressHUD.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <stdexcept>
#include <thread>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WorkHop.h"
#include "platform/host/HeadlessHost.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ProgressView.h"
#include "tests/platform/ui/UiTest.h"
#include "ui/hud/ProgressIndicating.h"
#include "ui/hud/RoundProgressView.h"

namespace ui {

namespace {

// Records each delegate hide call with the virtual time and whether the overlay was still
// attached, so tests can check both when the delegate was told and that removal came after telling
// it.
class HiddenJournal : public ProgressHUDDelegate {
 public:
  void hudWasHidden(ProgressHUD& hud) override {
    events.push_back("hidden at " + std::to_string(pf::Clock::now()) + (hud.superview() ? " in view" : " removed"));
  }
  std::vector<std::string> events;
};

class ProgressHUDTest : public UiTest {
 protected:
  // The host is a plain white 320x480 view, so the pixel tests can assume white around the box,
  // and centring is measured against these sizes.
  void SetUp() override {
    UiTest::SetUp();
    host = std::make_shared<pf::View>(pf::Rect{{0, 0}, {320, 480}});
    host->setBackgroundColor(pf::Color::white());
    window->addSubview(host);
    journal = std::make_shared<HiddenJournal>();
  }
  // Orientation is global device and application state, so it is put back to portrait after each
  // test; otherwise a rotation test would leave later tests turned.
  void TearDown() override {
    pf::Device::currentDevice().setOrientation(pf::Device::Orientation::Portrait);
    pf::Application::sharedApplication().setStatusBarOrientation(pf::Application::InterfaceOrientation::Portrait);
    UiTest::TearDown();
  }
  // Every overlay made here starts attached to the host and reports to the shared journal, so
  // `journal->events` collects the hides of all overlays in a test.
  std::shared_ptr<ProgressHUD> addHud() {
    auto hud = ProgressHUD::initWithView(host);
    host->addSubview(hud);
    hud->setDelegate(journal);
    return hud;
  }
  static std::string hiddenAt(double time) { return "hidden at " + std::to_string(time) + " in view"; }

  std::shared_ptr<pf::View> host;
  std::shared_ptr<HiddenJournal> journal;
};

pf::Size textSize(const std::string& text, const pf::Font& font) {
  return pf::StringDrawing::sizeOfText(text, font);
}

// Each case's expected box is the content plus a margin of 20 on every side, with 4 of padding
// between stacked parts; a bare spinner is 37 square, so it gives 37 + 40 = 77.
TEST_F(ProgressHUDTest, TheBoxWrapsIndicatorAndTextsWithMarginAndPadding) {
  const auto label = pf::Font::boldSystemFont(16);
  const auto details = pf::Font::boldSystemFont(12);
  const pf::Size labelSize = textSize("正在加载...", *label);
  const pf::Size detailsSize = textSize("请稍候", *details);
  auto custom60x20 = std::make_shared<pf::View>(pf::Rect{{0, 0}, {60, 20}});
  const struct {
    std::string what;
    int mode;
    std::optional<std::string> text, detailsText;
    std::shared_ptr<pf::View> custom;
    bool square;
    pf::Size minSize;
    pf::Size box;
  } cases[] = {
      {"text only", 3, "正在加载...", {}, nullptr, false, {}, {labelSize.width + 40, labelSize.height + 40}},
      {"spinner", 0, {}, {}, nullptr, false, {}, {77, 77}},
      {"spinner and text", 0, "正在加载...", {}, nullptr, false, {},
       {std::max(37.0, labelSize.width) + 40, 37 + 4 + labelSize.height + 40}},
      {"text and details", 4, "正在加载...", "请稍候", nullptr, false, {},
       {std::max(labelSize.width, detailsSize.width) + 40, labelSize.height + 4 + detailsSize.height + 40}},
      {"square 100x60", 3, {}, {}, custom60x20, true, {}, {100, 100}},
      {"not square", 3, {}, {}, custom60x20, false, {}, {100, 60}},
      {"minimum size", 3, "正在加载...", {}, nullptr, false, {200, 150}, {200, 150}},
  };
  // One fresh overlay per case, removed at the end of the loop, so no setting from an earlier case
  // leaks into the next.
  for (const auto& c : cases) {
    auto hud = addHud();
    hud->setMode(c.mode);
    hud->setCustomView(c.custom);
    hud->setLabelText(c.text);
    hud->setDetailsLabelText(c.detailsText);
    hud->setSquare(c.square);
    hud->setMinSize(c.minSize);
    hud->layoutIfNeeded();
    EXPECT_EQ(hud->size(), c.box) << c.what;
    const pf::Rect box = hud->boxRect();
    // The box is centred and rounded to whole points; for the spinner, (320 - 77) / 2 = 121.5
    // rounds to 122.
    EXPECT_EQ(box.origin.x, std::round((320 - c.box.width) / 2)) << c.what;
    EXPECT_EQ(box.origin.y, std::round((480 - c.box.height) / 2)) << c.what;
    if (c.text) {
      // The label keeps its measured text size, so the margin comes only from the box.
      EXPECT_EQ(hud->label()->frame().size, labelSize) << c.what;
    }
    hud->removeFromSuperview();
  }
}

// A details text repeated 200 times must wrap within 320 - 4*20 = 240 wide and grow tall, yet stop
// within 480 - 4 - 80 = 396.
TEST_F(ProgressHUDTest, LongDetailsAreHeldToTheWidthAndTheRoomLeft) {
  auto hud = addHud();
  hud->setMode(4);
  std::string text;
  for (int i = 0; i < 200; ++i) text += "网络连接失败，请检查网络设置。";
  hud->setDetailsLabelText(text);
  hud->layoutIfNeeded();
  const pf::Rect details = hud->detailsLabel()->frame();
  EXPECT_LE(details.size.width, 320 - 4 * 20);
  EXPECT_GT(details.size.height, 100);
  EXPECT_LE(details.size.height, 480 - 4 - 4 * 20);
}

// Shown at 0 with a minimum of 2, the hide asked at 0.5 is held until 2, and only then does the
// delegate hear of it.
TEST_F(ProgressHUDTest, AMinimumShowTimeHoldsAnEarlyHide) {
  auto hud = addHud();
  hud->setMinShowTime(2);
  hud->show(false);
  EXPECT_EQ(hud->alpha(), 1);
  runUntil(0.5);
  hud->hide(false);
  runUntil(1.9);
  EXPECT_EQ(hud->alpha(), 1);
  EXPECT_TRUE(journal->events.empty());
  runUntil(2.1);
  EXPECT_EQ(hud->alpha(), 0);
  EXPECT_EQ(journal->events, std::vector<std::string>{hiddenAt(2)});
}

// With no task in progress the grace timer never shows the box. The second overlay is shown at
// clock 3 with a task running, so it appears only after its one second of grace, at 4.
TEST_F(ProgressHUDTest, AGraceTimeShowsOnlyWhileATaskRuns) {
  auto idle = addHud();
  idle->setGraceTime(1);
  idle->show(true);
  runUntil(3);
  EXPECT_EQ(idle->alpha(), 0);

  auto busy = addHud();
  busy->setGraceTime(1);
  busy->setTaskInProgress(true);
  busy->show(false);
  runUntil(3.9);
  EXPECT_EQ(busy->alpha(), 0);
  runUntil(4.1);
  EXPECT_EQ(busy->alpha(), 1);
}

// A hide during the grace wait drops the pending show and tells the delegate at once, at 0.5.
TEST_F(ProgressHUDTest, AHideCancelsAGraceShowStillWaiting) {
  auto hud = addHud();
  hud->setGraceTime(1);
  hud->setTaskInProgress(true);
  hud->show(false);
  runUntil(0.5);
  hud->hide(false);
  EXPECT_EQ(journal->events, std::vector<std::string>{hiddenAt(0.5)});
  runUntil(3);
  EXPECT_EQ(hud->alpha(), 0);  // the quick task never flashed the box
}

// A hide with nothing shown finishes synchronously: alpha 0, delegate told, block run and view
// removed before `hide` returns. A second hide does not run the block again.
TEST_F(ProgressHUDTest, AHideBeforeAnyShowFinishesAtOnce) {
  auto hud = addHud();
  int completions = 0;
  hud->setCompletionBlock([&completions] { ++completions; });
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(true);
  EXPECT_EQ(hud->alpha(), 0);
  EXPECT_EQ(journal->events, std::vector<std::string>{hiddenAt(0)});
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(hud->superview(), nullptr);
  hud->hide(false);
  EXPECT_EQ(completions, 1);  // the block runs once
}

// An animated hide fades for 0.3: asked at 1, the delegate is told at 1.3 and not yet at 1.29.
TEST_F(ProgressHUDTest, AnAnimatedHideFadesThenTellsTheDelegateThenTheBlockThenLeaves) {
  auto hud = addHud();
  std::vector<std::string> order;
  hud->setCompletionBlock([&] {
    order.push_back("completion");
    // The completion block runs while the overlay is still in its superview, so removal comes
    // after it.
    EXPECT_NE(hud->superview(), nullptr);
  });
  hud->setRemoveFromSuperViewOnHide(true);
  hud->show(true);
  runUntil(1);
  hud->hide(true);
  // Right after an animated hide starts, alpha already reads 0.02, not 1.
  EXPECT_NEAR(hud->alpha(), 0.02, 1e-9);
  runUntil(1.29);
  EXPECT_TRUE(journal->events.empty());
  runUntil(1.31);
  EXPECT_EQ(journal->events, std::vector<std::string>{hiddenAt(1.3)});
  EXPECT_EQ(order, std::vector<std::string>{"completion"});
  EXPECT_EQ(hud->superview(), nullptr);
  EXPECT_EQ(hud->alpha(), 0);
}

// The first delayed hide, due at 1.5, is dropped by the show at 1. The second is due at 2.5 and
// ends its 0.3 fade at 2.8.
TEST_F(ProgressHUDTest, AShowCancelsTheHidesStillPendingSoAReusedOverlayStays) {
  auto hud = addHud();
  hud->show(true);
  hud->hide(true, 1.5);
  runUntil(1);
  hud->show(true);  // the screen reuses its overlay
  hud->hide(true, 1.5);
  runUntil(2.4);
  EXPECT_EQ(hud->alpha(), 1);
  EXPECT_TRUE(journal->events.empty());
  runUntil(2.85);
  EXPECT_EQ(journal->events, std::vector<std::string>{hiddenAt(2.8)});

  // A show during the fade out keeps the overlay up too.
  hud->show(false);
  // An animated hide followed by a show at 2.9, within its fade, leaves the overlay visible with
  // no second journal entry.
  hud->hide(true);
  runUntil(2.9);
  hud->show(false);
  runUntil(4);
  EXPECT_EQ(hud->alpha(), 1);
  EXPECT_EQ(journal->events.size(), 1u);
}

// Fault caught: a delayed hide asked for before the show was cancelled by that show, so the overlay
// stayed up for ever; one from an earlier showing must still be cancelled by the next.
TEST_F(ProgressHUDTest, ADelayedHideAskedForWhileHiddenIsKeptByTheShowThatFollows) {
  // A delayed hide asked for while hidden survives the next show: due at 1.5, it fades until 1.8.
  auto hud = addHud();
  hud->hide(true, 1.5);
  runUntil(0.2);
  hud->show(true);
  runUntil(1.49);
  EXPECT_EQ(hud->alpha(), 1);
  runUntil(2);
  EXPECT_EQ(journal->events, std::vector<std::string>{hiddenAt(1.8)});

  // That hide belonged to the show: a second show cancels it as any earlier showing's.
  hud->hide(true, 1.5);
  runUntil(2.5);
  hud->show(true);
  runUntil(3);
  // The hide asked at 2 survived the show at 2.5 as its own, but the show at 3 cancels it, so the
  // overlay is still up at 5.
  hud->show(true);
  runUntil(5);
  EXPECT_EQ(hud->alpha(), 1);
  EXPECT_EQ(journal->events.size(), 1u);
}

// Fault caught: progress passed only to the overlay's own pie, so a custom progress view never moved.
TEST_F(ProgressHUDTest, ProgressReachesACustomIndicatorThatShowsIt) {
  // A custom view that is not a progress bar but takes progress through `ProgressIndicating`;
  // `seen` keeps each value it is given.
  struct Steps : pf::View, ProgressIndicating {
    void setProgress(float progress) override { seen.push_back(progress); }
    std::vector<float> seen;
  };
  auto steps = std::make_shared<Steps>();
  auto bar = std::make_shared<pf::ProgressView>(pf::ProgressView::Style::Bar);
  auto round = std::make_shared<RoundProgressView>();
  auto hud = addHud();
  hud->setMode(ProgressHUD::kCustomView);
  const auto shown = [&](const std::shared_ptr<pf::View>& view) {
    // -1 marks that no progress reached the view yet, so a missing update fails the comparison.
    if (view == steps) return steps->seen.empty() ? -1.0f : steps->seen.back();
    if (view == bar) return bar->progress();
    return round->progress();
  };
  // Checks a custom indicating view, a platform bar and a round view in turn as the indicator.
  for (const std::shared_ptr<pf::View>& view : std::vector<std::shared_ptr<pf::View>>{steps, bar, round}) {
    hud->setCustomView(view);
    ASSERT_EQ(hud->indicator(), view);
    hud->setProgress(0.4f);
    EXPECT_FLOAT_EQ(shown(view), 0.4f);
    // Progress set off the main thread is applied later on the main queue, so the check waits 0.1
    // of virtual time before reading it.
    std::thread([&] { hud->setProgress(0.7f); }).join();  // from a worker, applied on the main queue
    runUntil(pf::Clock::now() + 0.1);
    EXPECT_FLOAT_EQ(shown(view), 0.7f);
  }
}

// Mode 0 gives an animating spinner and mode 2 an annular ring. Mode 1 reuses that same ring
// without clearing its annular flag, and still passes progress through. Mode 0 detaches the ring,
// mode 4 has no indicator, and mode 3 installs the custom view as a subview.
TEST_F(ProgressHUDTest, ModesSwapTheIndicatorAndTheRingSurvivesAPieMode) {
  auto hud = addHud();
  ASSERT_TRUE(std::dynamic_pointer_cast<pf::ActivityIndicatorView>(hud->indicator()));
  EXPECT_TRUE(std::static_pointer_cast<pf::ActivityIndicatorView>(hud->indicator())->isAnimating());
  hud->setMode(2);
  auto ring = std::dynamic_pointer_cast<RoundProgressView>(hud->indicator());
  ASSERT_TRUE(ring);
  EXPECT_TRUE(ring->isAnnular());
  hud->setMode(1);
  EXPECT_EQ(hud->indicator(), ring);
  EXPECT_TRUE(ring->isAnnular());
  hud->setProgress(0.25f);
  EXPECT_FLOAT_EQ(ring->progress(), 0.25f);
  hud->setMode(0);
  EXPECT_TRUE(std::dynamic_pointer_cast<pf::ActivityIndicatorView>(hud->indicator()));
  EXPECT_EQ(ring->superview(), nullptr);
  hud->setMode(4);
  EXPECT_EQ(hud->indicator(), nullptr);
  auto custom = std::make_shared<pf::View>(pf::Rect{{0, 0}, {10, 10}});
  hud->setCustomView(custom);
  hud->setMode(3);
  EXPECT_EQ(hud->indicator(), custom);
  EXPECT_EQ(custom->superview(), hud);
}

// `HUDForView` returns the last overlay added among the host's subviews and skips the plain view
// added after it. `hideHUDForView` hides only that one and returns false when there is none.
// `hideAllHUDsForView` returns how many it hid.
TEST_F(ProgressHUDTest, ClassHelpersFindAndHideOnlyTheTopmostOverlay) {
  EXPECT_FALSE(ProgressHUD::hideHUDForView(*host, false));
  EXPECT_EQ(ProgressHUD::HUDForView(*host), nullptr);
  auto lower = ProgressHUD::showHUDAddedTo(host, false);
  auto upper = ProgressHUD::showHUDAddedTo(host, false);
  host->addSubview(std::make_shared<pf::View>());
  EXPECT_EQ(ProgressHUD::HUDForView(*host), upper);
  EXPECT_EQ(ProgressHUD::allHUDsForView(*host), (std::vector<std::shared_ptr<ProgressHUD>>{lower, upper}));
  EXPECT_TRUE(ProgressHUD::hideHUDForView(*host, false));
  EXPECT_EQ(upper->superview(), nullptr);
  EXPECT_EQ(lower->superview(), host);
  EXPECT_EQ(lower->alpha(), 1);
  EXPECT_EQ(ProgressHUD::hideAllHUDsForView(*host, false), 1u);
  EXPECT_EQ(lower->superview(), nullptr);

  pf::Log::Capture log;
  // A null view is logged and gives an overlay with an empty frame.
  auto orphan = ProgressHUD::initWithView(nullptr);
  EXPECT_TRUE(log.contains("View must not be nil."));
  EXPECT_EQ(orphan->frame(), pf::Rect());
}

TEST_F(ProgressHUDTest, ABlockRunsOffTheMainThreadAndItsCompletionOnItAfterTheHide) {
  auto hud = addHud();
  hud->setRemoveFromSuperViewOnHide(true);
  std::atomic<bool> blockOnMain{true};
  bool completionOnMain = false;
  std::vector<std::string> order;
  std::atomic<bool> started{false};
  std::atomic<bool> release{false};
  // Shown without animation: the running block holds the virtual clock, so no animation could end
  // while it runs.
  hud->showAnimated(
      false,
      [&] {
        // Runs on a worker. It signals `started`, wakes the main loop, then spins until `release`,
        // so the test can inspect the overlay while the block is still running.
        blockOnMain = pf::RunLoop::isMainThread();
        started = true;
        loop->wake();
        while (!release) std::this_thread::yield();
      },
      [&] {
        // `order` records whether the delegate had been told before the completion ran, to check
        // that the completion comes after it.
        completionOnMain = pf::RunLoop::isMainThread();
        order.push_back(journal->events.empty() ? "completion before delegate" : "completion after delegate");
      });
  EXPECT_TRUE(hud->taskInProgress());
  // Each wait gives up after 120, so a hung block fails the test instead of stalling it.
  ASSERT_TRUE(loop->runUntilTrue([&] { return started.load(); }, 120));
  // Whatever the main loop has to do meanwhile is done, and the overlay still shows.
  while (loop->runOnce(0) == pf::RunLoop::Result::Handled) {
  }
  EXPECT_EQ(hud->alpha(), 1);
  EXPECT_EQ(hud->superview(), host);
  release = true;
  ASSERT_TRUE(loop->runUntilTrue([&] { return !order.empty(); }, 120));
  EXPECT_FALSE(blockOnMain);
  EXPECT_TRUE(completionOnMain);
  EXPECT_EQ(order, std::vector<std::string>{"completion after delegate"});
  EXPECT_FALSE(hud->taskInProgress());
  EXPECT_EQ(hud->superview(), nullptr);
}

// The target is moved into the task, so the weak pointer expiring afterwards shows the task held
// the only reference until it ended.
TEST_F(ProgressHUDTest, AThreadTaskHoldsItsTargetUntilItEnds) {
  auto hud = addHud();
  auto target = std::make_shared<int>(7);
  std::weak_ptr<int> weakTarget = target;
  std::atomic<bool> ranOffMain{false};
  hud->showWhileExecuting([&ranOffMain] { ranOffMain = !pf::RunLoop::isMainThread(); }, std::move(target), nullptr,
                          false);
  ASSERT_TRUE(loop->runUntilTrue([&] { return !journal->events.empty(); }, 120));
  EXPECT_TRUE(ranOffMain);
  EXPECT_TRUE(weakTarget.expired());
  EXPECT_EQ(hud->alpha(), 0);
}

// Faults caught: work that throws leaving the overlay up for good (or ending the program), its
// completion never run, its failure told to no one or while the overlay still shows.
TEST_F(ProgressHUDTest, WorkThatThrowsHidesTheOverlayThenTellsTheFailure) {
  // Each case runs the same throwing work. With a failure handler, the failure must arrive after
  // the completion and after the overlay is hidden. On a queue of its own, the check is only that
  // the overlay ends hidden and idle.
  const auto throwing = [] { throw std::runtime_error("the work broke"); };
  const struct {
    const char* what;
    bool toldHere;
  } cases[] = {{"on a queue", true}, {"on a queue of its own", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto hud = addHud();
    std::vector<std::string> heard;
    if (c.toldHere) {
      hud->showAnimated(
          true, throwing, [&heard] { heard.push_back("completion"); },
          [&heard, weak = std::weak_ptr<ProgressHUD>(hud)](const pf::HopFailure& failure) {
            const auto shown = weak.lock();
            // Tagging "(still shown)" when the overlay is visible at failure time lets the
            // expected vector catch a failure reported before the hide.
            heard.push_back(failure.description + (shown && shown->alpha() > 0 ? " (still shown)" : ""));
          });
    } else {
      hud->showWhileExecuting(throwing, nullptr, nullptr, true);
    }
    ASSERT_TRUE(loop->runUntilTrue([&] { return !hud->taskInProgress() && hud->alpha() == 0; }, 120));
    if (c.toldHere) {
      ASSERT_TRUE(loop->runUntilTrue([&] { return heard.size() >= 2; }, 120));
      EXPECT_EQ(heard, (std::vector<std::string>{"completion", "the work broke"}));
    }
    hud->removeFromSuperview();
  }
}

// The label text reads back at once from any thread, but the label view and ring change only after
// `drain` runs the main queue.
TEST_F(ProgressHUDTest, SettersFromAnotherThreadReachTheViewsOnTheMainThread) {
  auto hud = addHud();
  std::thread([hud] {
    hud->setLabelText("上传中");
    hud->setMode(2);
    hud->setProgress(0.5f);
  }).join();
  EXPECT_EQ(hud->labelText(), "上传中");
  drain();
  EXPECT_EQ(hud->label()->text(), "上传中");
  auto ring = std::dynamic_pointer_cast<RoundProgressView>(hud->indicator());
  ASSERT_TRUE(ring);
  EXPECT_FLOAT_EQ(ring->progress(), 0.5f);
}

// For each animation type the caller's quarter turn must survive show, a device rotation and a
// later show. The bounds swap to 480x320 while the centre stays at the host's middle (160, 240).
TEST_F(ProgressHUDTest, ACallersQuarterTurnSurvivesShowHideAndRotation) {
  const auto quarter = pf::AffineTransform::makeRotation(std::numbers::pi / 2);
  for (int type : {0, 1, 2}) {
    auto hud = addHud();
    hud->setAnimationType(type);
    hud->setTransform(quarter);  // a player in landscape
    hud->show(true);
    runUntil(pf::Clock::now() + 0.5);
    EXPECT_EQ(hud->transform(), quarter) << type;
    hud->layoutIfNeeded();
    EXPECT_EQ(hud->bounds().size, (pf::Size{480, 320})) << type;
    EXPECT_EQ(hud->center(), (pf::Point{160, 240})) << type;

    pf::Device::currentDevice().beginGeneratingDeviceOrientationNotifications();
    pf::Device::currentDevice().setOrientation(pf::Device::Orientation::LandscapeLeft);
    pf::Device::currentDevice().setOrientation(pf::Device::Orientation::Portrait);
    pf::Device::currentDevice().endGeneratingDeviceOrientationNotifications();
    EXPECT_EQ(hud->transform(), quarter) << type;
    hud->hide(true);
    // The hide animation scales the caller's turn at its start: `b` is 1, 0.5 or 1.5 times the
    // quarter's for types 0, 1 and 2.
    EXPECT_DOUBLE_EQ(hud->transform().b, quarter.b * (type == 0 ? 1 : type == 1 ? 0.5 : 1.5)) << type;
    runUntil(pf::Clock::now() + 0.5);
    hud->show(false);
    EXPECT_EQ(hud->transform(), quarter) << type;
    hud->removeFromSuperview();
  }
}

// Added straight to the window, the overlay follows the status bar: landscape-left turns it by
// -pi/2 with swapped bounds, upside-down by pi with portrait bounds.
TEST_F(ProgressHUDTest, OnAWindowTheOverlayTurnsWithTheStatusBar) {
  pf::Application::sharedApplication().setStatusBarOrientation(pf::Application::InterfaceOrientation::LandscapeLeft);
  auto hud = ProgressHUD::showHUDAddedTo(window, false);
  EXPECT_EQ(hud->transform(), pf::AffineTransform::makeRotation(-std::numbers::pi / 2));
  EXPECT_EQ(hud->bounds().size, (pf::Size{480, 320}));

  pf::Application::sharedApplication().setStatusBarOrientation(pf::Application::InterfaceOrientation::PortraitUpsideDown);
  pf::Device::currentDevice().beginGeneratingDeviceOrientationNotifications();
  pf::Device::currentDevice().setOrientation(pf::Device::Orientation::PortraitUpsideDown);
  pf::Device::currentDevice().endGeneratingDeviceOrientationNotifications();
  EXPECT_EQ(hud->transform(), pf::AffineTransform::makeRotation(std::numbers::pi));
  EXPECT_EQ(hud->bounds().size, (pf::Size{320, 480}));
}

TEST_F(ProgressHUDTest, SnapshotOfTheSpinnerBox) {
  auto hud = ProgressHUD::showHUDAddedTo(host, false);
  hud->setLabelText("正在清除缓存...");
  pf::HeadlessHost screen(window);
  screen.advance(0.2);
  ASSERT_TRUE(screen.render());
  // The PNG is written only when the environment names a folder, so normal runs leave no files.
  if (const char* folder = std::getenv("MARLUNE_SNAPSHOT_DIR")) {
    screen.writePng(std::string(folder) + "/hud-spinner.png");
  }
  const pf::Rect box = hud->convertRectToView(hud->boxRect(), nullptr);
  // Outside the box the host shows through; inside, black at 0.8 over white.
  EXPECT_EQ(screen.pixelAt({box.origin.x - 5, box.midY()}), (pf::Pixel{255, 255, 255, 255}));
  const pf::Pixel inside = screen.pixelAt({box.origin.x + 12, box.maxY() - 12});
  // Black at 0.8 alpha over white leaves 255 * 0.2 = 51 in each channel, give or take 3 for
  // rounding.
  EXPECT_NEAR(inside.red, 51, 3);
  EXPECT_EQ(inside.red, inside.blue);
  // The corner is rounded: its very corner pixel stays light.
  EXPECT_GT(screen.pixelAt({box.origin.x + 0.5, box.origin.y + 0.5}).red, 150);
  // The spinner's spokes are light on the dark box.
  const pf::Rect spinner = hud->indicator()->convertRectToView(hud->indicator()->bounds(), nullptr);
  int light = 0;
  // Counts light pixels across the spinner's bounds; more than 20 shows spokes were drawn over the
  // dark box.
  for (double y = spinner.origin.y; y < spinner.maxY(); y += 1) {
    for (double x = spinner.origin.x; x < spinner.maxX(); x += 1) light += screen.pixelAt({x, y}).red > 150;
  }
  EXPECT_GT(light, 20);
  // The label's text is white on the box.
  const pf::Rect label = hud->label()->convertRectToView(hud->label()->bounds(), nullptr);
  int white = 0;
  for (double x = label.origin.x; x < label.maxX(); x += 1) white += screen.pixelAt({x, label.midY()}).red > 200;
  EXPECT_GT(white, 3);
}

TEST_F(ProgressHUDTest, ARingOverADimmedBackground) {
  auto hud = ProgressHUD::showHUDAddedTo(host, false);
  hud->setMode(ProgressHUD::kAnnularDeterminate);
  hud->setProgress(0.25f);
  hud->setDimBackground(true);
  hud->setLabelText("正在下载 25%");
  pf::HeadlessHost screen(window);
  ASSERT_TRUE(screen.render());
  if (const char* folder = std::getenv("MARLUNE_SNAPSHOT_DIR")) {
    screen.writePng(std::string(folder) + "/hud-ring.png");
  }
  // The dimming darkens towards the edges, the middle stays light.
  const pf::Rect box = hud->convertRectToView(hud->boxRect(), nullptr);
  // The corner of the screen is dark from the dimming, while just above the box stays light.
  EXPECT_LT(screen.pixelAt({3, 3}).red, 120);
  EXPECT_GT(screen.pixelAt({box.midX(), box.origin.y - 3}).red, 200);
  // The ring: its first quarter (top to right) in full white, the rest faint.
  const pf::Rect ring = hud->indicator()->convertRectToView(hud->indicator()->bounds(), nullptr);
  // The sample radius is taken 2.5 inside half the ring's width, so samples land on the ring
  // stroke.
  const double radius = (ring.size.width - 5) / 2;
  // 0.7071 places samples at 45 degrees. Up-right lies in the first quarter, filled at progress
  // 0.25, and down-left lies in the unfilled part.
  const pf::Pixel done = screen.pixelAt({ring.midX() + radius * 0.7071, ring.midY() - radius * 0.7071});
  const pf::Pixel left = screen.pixelAt({ring.midX() - radius * 0.7071, ring.midY() + radius * 0.7071});
  EXPECT_GT(done.red, 200);
  EXPECT_LT(left.red, 100);
}

}  // namespace

}  // namespace ui
