/*
 * Tests for pf::AlertView: how cancel and other titles map to button indexes, showing and
 * dismissing through the shared list of visible alerts, the order of delegate callbacks, showing
 * from other threads via the main queue, and modal waits that run the loop until a button answers.
 * Delegates here record each callback as a string, so a test can compare the order and the alert's
 * visibility at each step. Alerts reach the visible list only after a call on the main queue,
 * which is why some tests call drain() before checking it.
 */
#include "platform/ui/controls/AlertView.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/Timer.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"
#include "tests/platform/ui/UiTest.h"

namespace {

// The visibility noted with each event shows that the click arrives while the alert is still on
// screen and the dismissal only after it has left.
class ButtonRecorder : public pf::AlertViewDelegate {
 public:
  void clickedButtonAtIndex(pf::AlertView& alert, long index) override {
    events.push_back("clicked " + std::to_string(index) + (alert.isVisible() ? " showing" : " gone"));
  }
  void didDismissWithButtonIndex(pf::AlertView& alert, long index) override {
    events.push_back("dismissed " + std::to_string(index) + (alert.isVisible() ? " showing" : " gone"));
  }
  std::vector<std::string> events;
};

class AlertViewTest : public UiTest {
 protected:
  // The visible-alert list is static, so alerts that a test leaves showing are cleared here;
  // otherwise they would throw off later size checks.
  void TearDown() override {
    pf::AlertView::resetVisibleAlerts();
    UiTest::TearDown();
  }
};

TEST_F(AlertViewTest, ButtonsCancelFirstThenTheOthers) {
  // Each row gives the cancel title, the other titles, then the expected count, cancel index,
  // first other index and title at 1. For example, a cancel plus two others puts cancel at 0 and
  // the others at 1 and 2, giving a count of 3. With no cancel, the cancel index is -1 and the
  // others start at 0.
  const struct {
    std::optional<std::string> cancel;
    std::vector<std::string> others;
    long count, cancelIndex, firstOther;
    std::optional<std::string> titleAt1;
  } cases[] = {
      {"取消", {"确定", "重试"}, 3, 0, 1, "确定"},
      {std::nullopt, {"确定"}, 1, -1, 0, std::nullopt},
      {"确定", {}, 1, 0, -1, std::nullopt},
      {std::nullopt, {}, 0, -1, -1, std::nullopt},
  };
  for (const auto& c : cases) {
    pf::AlertView alert("提示", "message", {}, c.cancel, c.others);
    EXPECT_EQ(alert.numberOfButtons(), c.count);
    EXPECT_EQ(alert.cancelButtonIndex(), c.cancelIndex);
    EXPECT_EQ(alert.firstOtherButtonIndex(), c.firstOther);
    EXPECT_EQ(alert.buttonTitleAtIndex(1), c.titleAt1);
    // Every row answers nothing at -1, including those where -1 is the cancel index meaning "no
    // cancel button".
    EXPECT_EQ(alert.buttonTitleAtIndex(-1), std::nullopt);
  }
}

TEST_F(AlertViewTest, APressedButtonReachesTheDelegateThenTheAlertGoes) {
  auto recorder = std::make_shared<ButtonRecorder>();
  auto alert =
      std::make_shared<pf::AlertView>("提示", "继续？", recorder, "取消", std::vector<std::string>{"确定"});
  alert->show();
  // A repeated show must not add a second entry to the visible list.
  alert->show();
  ASSERT_EQ(pf::AlertView::visibleAlerts().size(), 1u);
  EXPECT_TRUE(alert->isVisible());

  alert->dismissWithClickedButtonIndex(1, true);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"clicked 1 showing", "dismissed 1 gone"}));
  EXPECT_TRUE(pf::AlertView::visibleAlerts().empty());
  // This is a second dismissal with a different index.
  alert->dismissWithClickedButtonIndex(0, true);  // already gone: nobody hears of it
  EXPECT_EQ(recorder->events.size(), 2u);
}

TEST_F(AlertViewTest, AServiceOnAnotherThreadShowsItsAlertOnTheMainQueue) {
  // showOnMainQueue only queues the alert, so after join() it is still absent until drain() runs
  // the main queue.
  std::thread service(
      [] { pf::AlertView::showOnMainQueue("友情提示：", "您当前学习的章节暂时没有上传视频哦！", "确定"); });
  service.join();
  EXPECT_TRUE(pf::AlertView::visibleAlerts().empty());
  drain();
  const auto alerts = pf::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title(), "友情提示：");
  EXPECT_EQ(alerts[0]->message(), "您当前学习的章节暂时没有上传视频哦！");
  EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "确定");
  alerts[0]->dismissWithClickedButtonIndex(0, false);
  EXPECT_TRUE(pf::AlertView::visibleAlerts().empty());
}

TEST_F(AlertViewTest, ShowFromAnotherThreadWaitsForTheMainQueue) {
  auto alert = std::make_shared<pf::AlertView>("提示", "m", std::weak_ptr<pf::AlertViewDelegate>(), "确定");
  // A show called off the main thread is deferred in the same way as showOnMainQueue.
  std::thread([alert] { alert->show(); }).join();
  EXPECT_FALSE(alert->isVisible());
  drain();
  EXPECT_TRUE(alert->isVisible());
}

TEST_F(AlertViewTest, AModalWaitAnswersTheTappedButtonWhileTimersKeepFiring) {
  auto alert = std::make_shared<pf::AlertView>("提示", "提交后将无法修改答卷内容，确定吗？",
                                               std::weak_ptr<pf::AlertViewDelegate>(), "确定",
                                               std::vector<std::string>{"取消"});
  int ticks = 0;
  // With one-second ticks, firings at 1 to 5 s come before the tap at 5.5 s, so ticks is 5 only if
  // the modal wait keeps running timers.
  auto ticker = pf::Timer::scheduled(1, true, [&ticks](pf::Timer&) { ++ticks; });
  pf::HeadlessHost host(window);
  // Index 1 is "取消", the first other title. The point is converted to window coordinates because
  // host.tap takes window points.
  loop->performAfter(5.5, [&] {
    ASSERT_EQ(alert->buttons().size(), 2u);
    const pf::Rect frame = alert->buttons()[1]->frame();
    host.tap(alert->convertPointToView({frame.midX(), frame.midY()}, nullptr));
  });
  const double started = pf::Clock::now();
  EXPECT_EQ(alert->showModal(), 1);
  EXPECT_EQ(ticks, 5);
  EXPECT_NEAR(pf::Clock::now() - started, 5.5, 0.1);  // the tap itself takes a moment
  EXPECT_FALSE(alert->isVisible());
  EXPECT_EQ(alert->superview(), nullptr);
  // The timer captures the local ticks by reference, so it must stop before this test returns.
  ticker->invalidate();
}

// One touch screen: the tap that opens the wait is over before the wait begins, so the next tap on the
// alert's button answers it. Faults caught: the opening finger still held, the next press dropped.
TEST_F(AlertViewTest, AWaitOpenedByATapTakesTheNextTap) {
  auto alert = std::make_shared<pf::AlertView>("提示", "提交吗？", std::weak_ptr<pf::AlertViewDelegate>(), "确定",
                                               std::vector<std::string>{"取消"});
  // The opener's frame (20,300,200,50) has its centre at (120,325), which is where host.tap
  // presses below.
  auto opener = pf::Button::buttonWithType(pf::Button::Type::Custom);
  opener->setFrame(pf::Rect(20, 300, 200, 50));
  window->addSubview(opener);
  std::vector<long> answers;
  // showModal runs inside the touch-up handler, so the whole modal wait is nested inside host.tap.
  opener->addAction([&](pf::Control&, unsigned) { answers.push_back(alert->showModal()); },
                    pf::Control::kTouchUpInside);
  pf::HeadlessHost host(window);
  auto answerByTap = loop->performAfter(1, [&] {
    ASSERT_EQ(alert->buttons().size(), 2u);
    const pf::Rect frame = alert->buttons()[1]->frame();
    host.tap(alert->convertPointToView({frame.midX(), frame.midY()}, nullptr));
  });
  // If the tap never answers, this dismisses the alert after 5 s so the test ends rather than
  // hanging. It would also push an extra answer, making the check fail.
  auto fallback = loop->performAfter(5, [&] { alert->dismissByCode(-1, false); });
  host.tap({120, 325});
  // Once the tap has returned, the fallback is cancelled so it cannot fire in a later run of the
  // loop.
  fallback->invalidate();
  EXPECT_EQ(answers, (std::vector<long>{1}));
}

TEST_F(AlertViewTest, ASecondAlertShownDuringAWaitGetsItsOwnAnswer) {
  auto first = std::make_shared<pf::AlertView>("提示", "first", std::weak_ptr<pf::AlertViewDelegate>(),
                                               "确定", std::vector<std::string>{"取消"});
  auto second = std::make_shared<pf::AlertView>("提示", "second", std::weak_ptr<pf::AlertViewDelegate>(),
                                                "是", std::vector<std::string>{"否"});
  // The value -2 matches no button index, not even -1, so a wait that never returned is easy to
  // spot.
  long secondAnswer = -2;
  // The nested delays count from this callback at 1 s. The first alert is answered at 2 s while
  // the second's wait is still open, and the second at 3 s. Each showModal must return its own
  // alert's index.
  loop->performAfter(1, [&] {
    loop->performAfter(1, [&] { first->dismissWithClickedButtonIndex(0, true); });  // answered early
    loop->performAfter(2, [&] { second->dismissWithClickedButtonIndex(1, true); });
    loop->performAfter(2.5, [&] { loop->stop(); });  // a stray stop ends neither wait
    secondAnswer = second->showModal();
  });
  EXPECT_EQ(first->showModal(), 0);
  EXPECT_EQ(secondAnswer, 1);
}

// The extra dismissal inside clickedButtonAtIndex must not produce a second will/did pair.
class DismissLog : public pf::AlertViewDelegate {
 public:
  std::vector<std::string> events;
  void clickedButtonAtIndex(pf::AlertView& alert, long index) override {
    events.push_back("clicked " + std::to_string(index));
    alert.dismissWithClickedButtonIndex(index, false);  // a delegate dismissing again changes nothing
  }
  void willDismissWithButtonIndex(pf::AlertView&, long index) override {
    events.push_back("will " + std::to_string(index));
  }
  void didDismissWithButtonIndex(pf::AlertView&, long index) override {
    events.push_back("did " + std::to_string(index));
  }
};

TEST_F(AlertViewTest, TheDelegateHearsClickedThenWillThenDidOnce) {
  auto log = std::make_shared<DismissLog>();
  auto alert = std::make_shared<pf::AlertView>("提示", "m", log, "取消", std::vector<std::string>{"确定"});
  alert->show();
  EXPECT_EQ(alert->superview(), window);
  // -1 is not a button, yet it still passes through all three callbacks unchanged.
  alert->dismissWithClickedButtonIndex(-1, true);
  EXPECT_EQ(log->events, (std::vector<std::string>{"clicked -1", "will -1", "did -1"}));
}

}  // namespace

namespace {

// Captures the alert as willPresentAlertView sees it, in a recorder that is reused across alerts.
class AlertPresentRecorder : public pf::AlertViewDelegate {
 public:
  void willPresentAlertView(pf::AlertView& alert) override {
    showing = alert.isVisible();
    // The label is reassigned on every call, so a second alert with no message replaces it with
    // null. inSubviews is likewise reset on every call.
    label = alert.messageLabel();
    inSubviews = false;
    for (const auto& view : alert.subviews()) inSubviews = inSubviews || view == label;
  }
  bool showing = false;
  bool inSubviews = false;
  std::shared_ptr<pf::Label> label;
};

}  // namespace

// Faults caught: an observer that is never told before the alert shows (it could not fit the alert),
// a message drawn straight onto the alert where no one can find and resize it.
TEST_F(AlertViewTest, TheDelegateHearsBeforeItShowsAndFindsTheMessageLabel) {
  auto recorder = std::make_shared<AlertPresentRecorder>();
  auto alert = std::make_shared<pf::AlertView>("提示", "有新版本", recorder, "确定");
  alert->show();
  EXPECT_TRUE(recorder->showing);
  ASSERT_TRUE(recorder->label);
  EXPECT_TRUE(recorder->inSubviews);
  EXPECT_EQ(recorder->label->text(), "有新版本");
  EXPECT_GT(recorder->label->frame().height(), 0);
  // The label's origin must lie inside the alert's box, not somewhere outside it.
  EXPECT_TRUE(alert->boxFrame().contains(recorder->label->frame().origin));
  // The same recorder is reused here, so a stale label from the first alert would fail the check
  // below.
  auto silent = std::make_shared<pf::AlertView>("提示", std::nullopt, recorder, "确定");
  silent->show();
  EXPECT_FALSE(recorder->label) << "no message, no label";
}
