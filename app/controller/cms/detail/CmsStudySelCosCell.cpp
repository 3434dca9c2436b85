/*
 * Fills a unit row of a selected course: the progress bar and its value label, the completion and
 * download marks, and the edit-mode check mark. progressOfUnit turns a unit's times into the value
 * that setProgress takes. The study tab calls the setters for each row. setCellType, called after
 * setStudyComplete, picks the play icon from the completion state already stored.
 */
#include "app/controller/cms/detail/CmsStudySelCosCell.h"

#include <algorithm>
#include <cstdint>

#include "app/model/cms/ScoViewInfo.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ProgressView.h"
#include "ui/extension/ColorExpanded.h"

namespace app {

namespace {

std::shared_ptr<pf::Image> cmsStudySelPicture(const std::string& name) {
  return pf::Image::named(name, pf::Screen::mainScreen().scale());
}

double cmsStudySelWidthScale() { return pf::Screen::mainScreen().bounds().width() / 320; }

}  // namespace

// For TWOSCREEN the reference is the smaller of the minimum study time and the total time, or the
// minimum when the total is 0; other standards use the total. Example: TWOSCREEN with total
// 600000, minimum 300000 and position 150000 gives reference 300000 and rate 50. With a reference
// of 0 the negated position is returned and studyRate keeps its old value.
float CmsStudySelCosCell::progressOfUnit(ScoViewInfo& unit, const std::optional<std::string>& courseStandard) {
  std::int64_t reference = unit.totalTime;
  if (courseStandard == std::optional<std::string>(kTwoScreen)) {
    const std::int64_t minimum = unit.minStudyTime;
    const std::int64_t total = unit.totalTime;
    reference = total != 0 ? std::min(minimum, total) : minimum;
  }
  const std::int64_t position = unit.currentPosition;
  if (reference == 0) return -static_cast<float>(position);
  unit.studyRate = static_cast<float>(static_cast<double>(position * 100) / static_cast<double>(reference));
  return unit.studyRate;
}

void CmsStudySelCosCell::awakeFromNib() {
  DownloadCell::awakeFromNib();
  if (auto name = scoNameLabel.lock()) nameFrame_ = name->frame();
  if (auto status = downloadStatusView.lock()) status->setHidden(false);
  if (auto icon = playIcon.lock()) icon->setImage(cmsStudySelPicture("CMS_DCOM_studyPlay_n.png"));
  if (auto value = progressValueLable.lock()) value->setHidden(true);
  if (auto bar = studyProgress.lock()) {
    // The 0.2 shows only until setProgress runs.
    bar->setProgress(0.2f);
    bar->setProgressTintColor(
        ColorExpanded::colorFromImage(cmsStudySelPicture("CMN_NAVI_item_hover_bg.png"), 0.5f, 0.5f, 0.1f));
  }
  // The cell starts out of edit mode, so the check mark is hidden.
  setIsOnEditing(false);
}

void CmsStudySelCosCell::placeValueLabel(double x, const std::string& text) {
  auto value = progressValueLable.lock();
  if (!value) return;
  pf::Rect frame = value->frame();
  frame.origin.x = x;
  // The width is 60 points scaled by screen width over 320: 75 on a 400-wide screen.
  frame.size.width = 60 * cmsStudySelWidthScale();
  value->setFrame(frame);
  value->setText(text);
}

// The value label stays hidden, as designed; it is kept filled for whoever shows it.
void CmsStudySelCosCell::setProgress(float progress) {
  progress_ = progress;
  auto bar = studyProgress.lock();
  if (bar) {
    // The bar takes 0 to 1, so 45 percent becomes 0.45. The bar shows only strictly between 0 and
    // 100.
    bar->setProgress(progress / 100);
    bar->setHidden(!(progress > 0 && progress < 100));
  }
  const double scale = cmsStudySelWidthScale();
  if (progress > 0 && progress < 100) {
    // Inside the range, the label goes 5 scaled points right of the bar's end, reading 45.0% for
    // 45. A value of 100 or more leaves the label as it was.
    placeValueLabel((bar ? bar->frame().maxX() : 0) + 5 * scale, pf::format("%0.1f%%", progress));
  } else if (progress == 0) {
    placeValueLabel(113 * scale, "未开始");
  } else if (progress < 0) {
    // Negative values are the negated position in milliseconds from progressOfUnit: -90000 becomes
    // 1.50 minutes.
    placeValueLabel(113 * scale, pf::format("%0.2f分钟", -progress / 60000));
  }
}

void CmsStudySelCosCell::setStudyComplete(bool complete) {
  studyComplete_ = complete;
  // Clearing completion only records it; the bar and label keep what setProgress last gave them.
  if (!complete) return;
  if (auto bar = studyProgress.lock()) bar->setHidden(true);
  placeValueLabel(113 * cmsStudySelWidthScale(), "已完成");
}

void CmsStudySelCosCell::setCellType(std::optional<std::string> standard) {
  cellType_ = std::move(standard);
  const bool screens = cellType_ == std::optional<std::string>(kTwoScreen) ||
                       cellType_ == std::optional<std::string>(kThreeScreen);
  auto name = scoNameLabel.lock();
  // Each fill first restores the name's frame from the interface file, so the shift below does not
  // build up when the cell is reused.
  if (name && nameFrame_) name->setFrame(*nameFrame_);
  if (!screens) {
    if (auto value = progressValueLable.lock()) value->setHidden(true);
    if (auto bar = studyProgress.lock()) bar->setHidden(true);
    if (auto prompt = studyProgressPromptLabel.lock()) prompt->setHidden(true);
    if (auto icon = playIcon.lock()) icon->setImage(cmsStudySelPicture("CMS_DCOM_studyPlay_n.png"));
    if (name) {
      pf::Rect frame = name->frame();
      // With bar and prompt hidden, the name moves to 16 points scaled by screen height over 480:
      // about 18.9 on a 568-tall screen.
      frame.origin.y = 16 * pf::Screen::mainScreen().bounds().height() / 480;
      name->setFrame(frame);
    }
    return;
  }
  if (auto prompt = studyProgressPromptLabel.lock()) prompt->setHidden(false);
  if (auto icon = playIcon.lock())
    icon->setImage(cmsStudySelPicture(studyComplete_ ? "CMS_VIEW_studyDone.png" : "CMS_DCOM_studyPlay_n.png"));
}

void CmsStudySelCosCell::setHasDownloaded(bool downloaded) {
  hasDownloaded_ = downloaded;
  if (auto state = downState.lock()) state->setText(std::string(downloaded ? "已下载" : "未下载"));
  if (auto icon = downIcon.lock())
    icon->setImage(cmsStudySelPicture(downloaded ? "CMS_SDWN_downloaded_n.png" : "CMS_SDWN_downloaded_p.png"),
                   pf::Control::kNormal);
  // The status view shows only for a downloaded file.
  if (auto status = downloadStatusView.lock()) status->setHidden(!downloaded);
}

void CmsStudySelCosCell::setCheckSymbolHidden(bool hidden) {
  checkSymbolHidden_ = hidden;
  if (auto check = checkSymbol.lock()) check->setHidden(hidden);
}

void CmsStudySelCosCell::setIsOnEditing(bool editing) {
  // The content view is what the base cell moves aside in edit mode. It is set before the base
  // call so the base has it when the move happens.
  subViewNeedsMove = courseContentView;
  setCheckSymbolHidden(!editing);
  DownloadCell::setIsOnEditing(editing);
}

void CmsStudySelCosCell::setHasBeenSelected(bool selected) {
  DownloadCell::setHasBeenSelected(selected);
  // The base records the selection first; the check image then follows it.
  if (auto check = checkSymbol.lock())
    check->setImage(cmsStudySelPicture(selected ? "CMS_UDWN_dwnCheck.png" : "CMS_UDWN_dwnUnCheck.png"));
}

}  // namespace app
