/*
 * Builds the container's single child when its view loads. A unit with a non-empty video address
 * gets the video player from its nib; any other unit, or no unit, gets the lecture-only player.
 * Both players receive the same course and unit objects. The child's view is sized to the full
 * screen and added as a child controller and as a subview.
 */
#include "app/controller/cms/player/CmsMainMediaPlayerViewController.h"

#include "app/controller/cms/player/CmsMediaPlayerViewController.h"
#include "app/controller/cms/player/CmsOnlylecturePlayerViewController.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/model/cms/ScoViewInfo.h"
#include "app/util/ViewUtil.h"
#include "platform/ui/application/Screen.h"

namespace app {

CmsMainMediaPlayerViewController::CmsMainMediaPlayerViewController() = default;
CmsMainMediaPlayerViewController::~CmsMainMediaPlayerViewController() = default;

void CmsMainMediaPlayerViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // No unit, or an absent or empty video address, picks the lecture player.
  const bool hasVideo = scoViewInfo && !scoViewInfo->videoUrl.value_or("").empty();
  if (hasVideo) {
    auto video = std::dynamic_pointer_cast<CmsMediaPlayerViewController>(
        ViewUtil::viewControllerFromNibOfClass(CmsMediaPlayerViewController::kClassName));
    video->courseViewInfo = courseViewInfo;
    video->scoViewInfo = scoViewInfo;
    player_ = video;
  } else {
    auto lecture = std::make_shared<CmsOnlylecturePlayerViewController>();
    lecture->courseViewInfo = courseViewInfo;
    lecture->scoViewInfo = scoViewInfo;
    player_ = lecture;
  }
  // The child takes the screen's full size at origin 0, not the container view's bounds.
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  player_->view()->setFrame(pf::Rect(0, 0, screen.width(), screen.height()));
  addChildViewController(player_);
  view()->addSubview(player_->view());
}

}  // namespace app
