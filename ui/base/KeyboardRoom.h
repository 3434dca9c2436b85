#pragma once
// Keeps a screen's bottom edge above the keyboard, so that the buttons along it stay in sight and
// within reach while a field is edited: as the keyboard shows, the view gives up the part of its
// height the keyboard covers (on a desktop, where no keys rise, the field's 隐藏键盘 bar) and takes
// it back as the keyboard goes. The views inside follow by their autoresizing masks.
//
// Before the view shrinks, the field being edited in it is scrolled (in its nearest scroll view) into
// the part that stays, so a table keeps the field's row and the typing goes on.
//
// A view whose frame was set by someone else meanwhile (a container laying it out again) is left as
// they set it. A screen that lays out more than autoresizing does hears each change, inside the
// keyboard's animation, after the view has its new height. Main thread only.

#include <functional>
#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "ui/Namespace.h"

namespace pf {
class View;
}

namespace ui {

class KeyboardRoom {
 public:
  // Told the keyboard's will-show or will-hide notification once the view has its new height.
  using Changed = std::function<void(const pf::Notification&)>;

  // Holds the view weakly; listens to the keyboard while this object lives.
  explicit KeyboardRoom(const std::shared_ptr<pf::View>& view, Changed changed = {});

  // The height the view has given up, 0 while the keyboard is down.
  double heightGivenUp() const { return givenUp_; }

 private:
  void keyboardWillShow(const pf::Notification& notification);
  void keyboardWillHide(const pf::Notification& notification);
  // Scrolls the first responder beneath the view into what its scroll view keeps when the view's
  // bottom rises by `rise`.
  static void keepFirstResponderInSight(pf::View& view, double rise);
  // Gives up `height` of the view's frame (negative takes it back), in the keyboard's animation.
  void resize(pf::View& view, double height, const pf::Notification& notification);

  std::weak_ptr<pf::View> view_;
  Changed changed_;
  double givenUp_ = 0;
  double heightSet_ = 0;
  pf::NotificationCenter::Observation willShow_;
  pf::NotificationCenter::Observation willHide_;
};

}  // namespace ui
