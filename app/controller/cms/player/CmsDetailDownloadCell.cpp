/*
 * Drives a unit row of the course download tab. setScoViewInfo names the unit and asks
 * DownloadService for its record, setHasBeninDownloading turns that into the button's picture and
 * label, and downloadBtnClick hands the unit to the delegate to start a download or to open one
 * already under way or done. setHasSelectedCourse switches between the grey unselected layout and
 * the selected one with the play icon.
 */
#include "app/controller/cms/player/CmsDetailDownloadCell.h"

#include "app/controller/cms/CmsDownloadFailureNotice.h"

#include "app/model/cms/ScoDownloadInfo.h"
#include "app/model/cms/ScoViewInfo.h"
#include "app/service/cms/DownloadService.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

void CmsDetailDownloadCell::setHasSelectedCourse(bool selected) {
  hasSelectedCourse_ = selected;
  // A selected course maps to style 1 and any other to style 0.
  setCmsDownCellStyle(selected ? 1 : 0);
}

void CmsDetailDownloadCell::setCmsDownCellStyle(int style) {
  cmsDownCellStyle_ = style;
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  // Frames are given for a 320×480 screen and scaled per axis: on 375×667, style 0 puts the name
  // at x 5.9, y 25.0, 285.9 wide.
  const double w = screen.width() / 320;
  const double h = screen.height() / 480;
  // Style 0 hides the play icon and any other value shows it, but only 0 and 1 move and recolour
  // the name label.
  if (auto icon = palyIconImgView.lock()) icon->setHidden(style == 0);
  auto name = sectionName.lock();
  if (!name) return;
  if (style == 0) {
    // In the unselected layout the name starts near the left edge, where the play icon would be,
    // and runs wider, in grey.
    name->setFrame(pf::Rect(w * 5, h * 18, w * 244, h * 21));
    name->setTextColor(pf::Color::gray());
  } else if (style == 1) {
    name->setFrame(pf::Rect(w * 59, h * 18, w * 195, w * 21));
    name->setTextColor(pf::Color::black());
  }
}

void CmsDetailDownloadCell::setHasBeninDownloading(bool downloading) {
  hasBeninDownloading_ = downloading;
  // While a record exists the background button hides, so the row shows only the state picture and
  // label.
  if (auto background = downloadStateBgBtn.lock()) background->setHidden(downloading);
  if (auto image = downloadStateImgBtn.lock()) {
    image->setImage(pf::Image::named(downloading ? "CMS_UDWN_dwnUnCheck.png" : "CMS_DCOM_down.png",
                                     pf::Screen::mainScreen().scale()),
                    pf::Control::kNormal);
  }
  if (auto label = downloadStateLabel.lock()) {
    label->setText(downloading ? kDownloading : kDownload);
    label->setTextColor(downloading ? pf::Color::gray() : pf::Color::white());
  }
}

// Every fill sets the button, so a reused row shows nothing of the unit before; a downloaded unit's
// button opens it, as a downloading one's does.
void CmsDetailDownloadCell::setScoViewInfo(std::shared_ptr<ScoViewInfo> unit) {
  scoViewInfo_ = std::move(unit);
  if (auto name = sectionName.lock()) name->setText(scoViewInfo_ ? scoViewInfo_->scoName.value_or("") : "");
  // A unit without a video URL has nothing to download. The row shows 下载, and the download service
  // is not asked.
  if (!scoViewInfo_ || scoViewInfo_->videoUrl.value_or("").empty()) return setHasBeninDownloading(false);
  auto record = DownloadService::instance()->sdiWithScoId(scoViewInfo_->scoId);
  // Any record, whatever its state, counts as downloading here; the label is then refined for
  // complete and failed records.
  setHasBeninDownloading(record != nullptr);
  if (record && record->isComplete()) {
    if (auto label = downloadStateLabel.lock()) label->setText(kDownloaded);
  } else if (record && (record->downloadState == DownloadInfo::kFailed || record->downloadState == DownloadInfo::kNotFound)) {
    // Failed and not-found records both show the failure notice's state text in place of 下载中.
    if (auto label = downloadStateLabel.lock()) label->setText(std::string(CmsDownloadFailureNotice::kFailedState));
  }
}

void CmsDetailDownloadCell::downloadBtnClick() {
  if (!scoViewInfo_) return;
  // Only a unit with no video but with a lecture gets the alert; one with neither falls through to
  // the delegate.
  if (scoViewInfo_->videoUrl.value_or("").empty() && !scoViewInfo_->lectureUrl.value_or("").empty()) {
    // The alert is kept in noDownloadAlert_ while it shows. No delegate is passed, so its buttons
    // are handled nowhere in this row.
    noDownloadAlert_ = std::make_shared<pf::AlertView>(std::string(kNoDownloadTitle), std::string(kNoDownloadMessage),
                                                       std::weak_ptr<pf::AlertViewDelegate>(), std::string("确定"),
                                                       std::vector<std::string>{"取消"});
    return noDownloadAlert_->show();
  }
  auto target = delegate.lock();
  if (!target) return;
  // hasBeninDownloading_ reflects the record found at the last fill, so a unit downloading or
  // downloaded goes to hasDownloadedSco and any other goes to startDownloadSco.
  if (hasBeninDownloading_) {
    target->hasDownloadedSco(scoViewInfo_);
  } else {
    target->startDownloadSco(scoViewInfo_);
  }
}

}  // namespace app
