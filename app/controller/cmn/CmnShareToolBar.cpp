/*
 * Share actions do nothing yet; cancel clears the shared content and slides the bar down by its
 * own height.
 */
#include "app/controller/cmn/CmnShareToolBar.h"

namespace app {

void CmnShareToolBar::transmitToMicroMsgFriends(const pf::ObjectPtr&) {}

void CmnShareToolBar::transmitToMicroMsgFriendsCircle(const pf::ObjectPtr&) {}

void CmnShareToolBar::transmitToSinaMicroBlog(const pf::ObjectPtr&) {}

void CmnShareToolBar::cancle(const pf::ObjectPtr&) {
  sharedContent = nullptr;
  const pf::Rect frame = this->frame();
  pf::View::animateWithDuration(kCancelDuration, [this, frame] {
    // The new top is the old bottom edge, with x reset to 0: a bar at y 400 that is 44 high ends
    // at y 444.
    setFrame(pf::Rect(0, frame.minY() + frame.height(), frame.width(), frame.height()));
  });
}

}  // namespace app
