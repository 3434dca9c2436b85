#pragma once
// The action bar of a blog's or a topic's screen. One of its items switches a state on the server
// (collecting the blog, following the topic): its title says what a tap would do, a call the server
// accepts flips the state, and an error saying the state already was so sets it. A tapped item stays
// selected for a moment.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Namespace.h"

namespace pf {
class TabBar;
class TabBarDelegate;
class TabBarItem;
class Timer;
}  // namespace pf

namespace app {

class BlgActionBar {
 public:
  // The switch's words: its item's title while off and while on, the message after turning it on and
  // after turning it off, the calls' addresses, and the error codes saying it already is on or off.
  struct Switch {
    const char* offTitle;
    const char* onTitle;
    const char* turnedOn;
    const char* turnedOff;
    const char* onUri;
    const char* offUri;
    const char* alreadyOnCode;
    const char* alreadyOffCode;
  };
  static constexpr double kClearDelay = 0.2;

  explicit BlgActionBar(const Switch& words);
  ~BlgActionBar();
  BlgActionBar(const BlgActionBar&) = delete;
  BlgActionBar& operator=(const BlgActionBar&) = delete;

  // Gives the bar its items and delegate; the switch is the item tagged switchTag, titled by the state.
  void install(pf::TabBar& bar, std::vector<std::shared_ptr<pf::TabBarItem>> items, int switchTag,
               std::weak_ptr<pf::TabBarDelegate> delegate);
  bool isOn() const { return on_; }
  // Sets the state and the switch's title.
  void setOn(bool on);
  std::shared_ptr<pf::TabBarItem> switchItem() const;
  // Asks the server to turn the state over (call(true) turns it on); when it accepts, the state flips
  // and the message to show is answered.
  std::optional<std::string> flip(const std::function<bool(bool turnOn)>& call);
  // An error answering a switch call: a code saying the state already is on or off sets it.
  void takeError(const std::string& requestUri, const std::optional<std::string>& errorCode);
  // Clears the bar's selection kClearDelay after a tap.
  void clearSelectionSoon(pf::TabBar& bar);

 private:
  const Switch words_;
  bool on_ = false;
  // The bar holds its items too; the switch is reached weakly.
  std::vector<std::shared_ptr<pf::TabBarItem>> items_;
  std::weak_ptr<pf::TabBarItem> switchItem_;
  std::shared_ptr<pf::Timer> clearTimer_;
};

}  // namespace app
