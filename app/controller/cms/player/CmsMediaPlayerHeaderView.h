#pragma once
// The video player's top bar: back button, unit title and the lecture button, whose state says what
// the button offers (LectureButtonState).
//
// Main thread only.

#include <memory>

#include "app/Namespace.h"
#include "app/controller/cms/player/CmsMediaPlayerHeaderViewDelegate.h"
#include "app/controller/cms/player/LectureButtonState.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/ui/views/View.h"

namespace pf {
class Button;
class Label;
}  // namespace pf

namespace app {

class CmsMediaPlayerHeaderView : public pf::View {
  PF_OBJECT(CmsMediaPlayerHeaderView, pf::View)

  static constexpr char kVideoTitle[] = "视频";
  static constexpr char kLectureTitle[] = "讲义";

  std::weak_ptr<CmsMediaPlayerHeaderViewDelegate> headerDelegate;
  std::weak_ptr<pf::Label> titleLabel;
  std::weak_ptr<pf::Button> lectureBtn;

  LectureButtonState currentLectureBtnState() const { return currentLectureBtnState_; }
  void setCurrentLectureBtnState(LectureButtonState state);

  void backBtnPressed();
  void lectureBtnPressed();

 private:
  LectureButtonState currentLectureBtnState_ = LectureButtonState::LectureHidden;
};

}  // namespace app
