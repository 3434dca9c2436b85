/*
 * Stores the lecture state and sets the lecture button from it. While the lecture shows, the
 * button offers the video title; while it is hidden, the lecture title. With no lecture, or
 * lecture only, the button is hidden. Back and lecture presses go to the weak delegate, the
 * lecture press with the stored state.
 */
#include "app/controller/cms/player/CmsMediaPlayerHeaderView.h"

#include "platform/ui/controls/Button.h"

namespace app {

void CmsMediaPlayerHeaderView::setCurrentLectureBtnState(LectureButtonState state) {
  currentLectureBtnState_ = state;
  auto button = lectureBtn.lock();
  if (!button) return;
  switch (state) {
    case LectureButtonState::LectureShowing:
      button->setTitle(kVideoTitle, pf::Control::kNormal);
      break;
    case LectureButtonState::LectureHidden:
      button->setTitle(kLectureTitle, pf::Control::kNormal);
      break;
    case LectureButtonState::NoLecture:
    case LectureButtonState::LectureOnly:
      // Nothing here unhides the button, so a later state change only changes the title of a
      // button that stays hidden.
      button->setHidden(true);
      break;
  }
}

void CmsMediaPlayerHeaderView::backBtnPressed() {
  if (auto delegate = headerDelegate.lock()) delegate->backButtonPressed();
}

void CmsMediaPlayerHeaderView::lectureBtnPressed() {
  if (auto delegate = headerDelegate.lock()) delegate->lectureButtonPressedWithLectureButtonState(currentLectureBtnState_);
}

}  // namespace app
