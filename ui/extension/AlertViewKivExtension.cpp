/*
 * Builds alerts from a button-set number and shows them either modally or for a set time.
 * showModal installs a private answer object as the alert's delegate and shows the alert. It then
 * runs the current run loop until that answer sees the dismissal or the alert stops being visible,
 * and returns the clicked index.
 */
#include "ui/extension/AlertViewKivExtension.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/controls/AlertView.h"

namespace ui {

namespace {

// Longer than any wait a user makes; the wait ends when the alert goes.
constexpr double kModalWaitTimeout = 1e9;

// The answer of one modal alert.
class ModalAlertAnswer : public pf::AlertViewDelegate {
 public:
  void clickedButtonAtIndex(pf::AlertView& alertView, long buttonIndex) override {
    (void)alertView;
    // Keeps the latest clicked index; it stays -1 when the alert goes without a click.
    index = buttonIndex;
  }
  void didDismissWithButtonIndex(pf::AlertView& alertView, long buttonIndex) override {
    (void)alertView;
    (void)buttonIndex;
    gone = true;
    // Wakes the loop so runUntilTrue checks the wait condition again.
    pf::RunLoop::current()->wake();
  }
  long index = -1;
  bool gone = false;
};

}  // namespace

std::shared_ptr<pf::AlertView> AlertViewKivExtension::initWithMsg(const std::string& msg) {
  return initWithMsg(msg, kDefaultTitle, 0, {});
}

std::shared_ptr<pf::AlertView> AlertViewKivExtension::initWithMsg(const std::string& msg, unsigned buttonsType,
                                                                  std::weak_ptr<pf::AlertViewDelegate> delegate) {
  return initWithMsg(msg, kDefaultTitle, buttonsType, std::move(delegate));
}

std::shared_ptr<pf::AlertView> AlertViewKivExtension::initWithMsg(const std::string& msg,
                                                                  std::optional<std::string> title,
                                                                  unsigned buttonsType,
                                                                  std::weak_ptr<pf::AlertViewDelegate> delegate) {
  std::vector<std::string> titles = buttonTitlesForButtonsType(buttonsType);
  std::optional<std::string> cancel;
  // The first title of a set becomes the cancel button, at index 0; set 2 thus gives a cancel
  // button and one other button, and an empty set gives neither.
  if (!titles.empty()) {
    cancel = titles.front();
    titles.erase(titles.begin());
  }
  return std::make_shared<pf::AlertView>(std::move(title), msg, std::move(delegate), std::move(cancel),
                                         std::move(titles));
}

std::vector<std::string> AlertViewKivExtension::buttonTitlesForButtonsType(unsigned buttonsType) {
  switch (buttonsType) {
    case 1: return {"确定"};
    case 2: return {"确定", "取消"};
    case 4: return {"是", "否"};
    default: return {};
  }
}

long AlertViewKivExtension::showModal(const std::shared_ptr<pf::AlertView>& alert) {
  // A null alert also answers -1.
  if (!alert || alert->numberOfButtons() == 0) return -1;
  auto answer = std::make_shared<ModalAlertAnswer>();
  alert->setDelegate(answer);
  alert->show();
  const auto loop = pf::RunLoop::current();
  // A stop meant for an outer run does not end this wait; only this alert's going does.
  const auto waiting = [&answer, &alert] { return !answer->gone && alert->isVisible(); };
  while (waiting()) {
    // runUntilTrue can return before the alert goes, on the timeout or an outer stop, so the outer
    // loop waits again.
    loop->runUntilTrue([&waiting] { return !waiting(); }, kModalWaitTimeout);
  }
  return answer->index;
}

void AlertViewKivExtension::showAndDismissWithInterval(const std::shared_ptr<pf::AlertView>& alert,
                                                       double interval) {
  if (!alert) return;
  alert->show();
  // The timer's closure holds the alert until it fires.
  pf::Timer::scheduled(interval, false, [alert](pf::Timer&) { alert->dismissByCode(-1, true); });
}

}  // namespace ui
