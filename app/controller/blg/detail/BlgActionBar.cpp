/*
 * Keeps the switch item's title in step with on_. install finds the item by tag and applies the
 * current state, flip and takeError change the state through setOn, and clearSelectionSoon
 * deselects the bar after a short timer.
 */
#include "app/controller/blg/detail/BlgActionBar.h"

#include <algorithm>

#include "platform/foundation/Timer.h"
#include "platform/ui/controls/TabBar.h"
#include "platform/ui/controls/TabBarItem.h"

namespace app {

BlgActionBar::BlgActionBar(const Switch& words) : words_(words) {}

BlgActionBar::~BlgActionBar() {
  // Stops a pending clear when the action bar goes away.
  if (clearTimer_) clearTimer_->invalidate();
}

void BlgActionBar::install(pf::TabBar& bar, std::vector<std::shared_ptr<pf::TabBarItem>> items, int switchTag,
                           std::weak_ptr<pf::TabBarDelegate> delegate) {
  items_ = std::move(items);
  const auto found = std::find_if(items_.begin(), items_.end(),
                                  [switchTag](const auto& item) { return item->tag() == switchTag; });
  // When no item has the tag, the switch stays empty and setOn only stores the state.
  switchItem_ = found == items_.end() ? nullptr : *found;
  // Titling the item before setItems means the bar shows the right word at once; a state set
  // before install carries over.
  setOn(on_);
  bar.setItems(items_);
  bar.setDelegate(std::move(delegate));
}

void BlgActionBar::setOn(bool on) {
  on_ = on;
  if (auto item = switchItem_.lock()) item->setTitle(std::string(on_ ? words_.onTitle : words_.offTitle));
}

std::shared_ptr<pf::TabBarItem> BlgActionBar::switchItem() const {
  return switchItem_.lock();
}

std::optional<std::string> BlgActionBar::flip(const std::function<bool(bool turnOn)>& call) {
  const bool turnOn = !on_;
  // A refused call changes nothing and answers no message.
  if (!call(turnOn)) return std::nullopt;
  setOn(turnOn);
  return turnOn ? words_.turnedOn : words_.turnedOff;
}

void BlgActionBar::takeError(const std::string& requestUri, const std::optional<std::string>& errorCode) {
  // Errors of other calls are ignored, and a code matching neither one leaves the state as it was.
  if (requestUri != words_.onUri && requestUri != words_.offUri) return;
  if (errorCode == words_.alreadyOnCode)
    setOn(true);
  else if (errorCode == words_.alreadyOffCode)
    setOn(false);
}

void BlgActionBar::clearSelectionSoon(pf::TabBar& bar) {
  // A new tap restarts the delay rather than stacking timers; the timer holds the bar weakly, so a
  // bar that is gone by then is left alone.
  if (clearTimer_) clearTimer_->invalidate();
  clearTimer_ = pf::Timer::scheduled(
      kClearDelay, false, [weak = std::weak_ptr<pf::TabBar>(bar.sharedAs<pf::TabBar>())](pf::Timer&) {
        if (auto strong = weak.lock()) strong->setSelectedItem(nullptr);
      });
}

}  // namespace app
