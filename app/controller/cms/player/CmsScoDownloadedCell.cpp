/*
 * Shows a downloaded course's unit counts in one label. Once every unit is downloaded, it hides
 * the picture and title and shifts the label left. Any touch is passed to the delegate as a
 * request for more units.
 */
#include "app/controller/cms/player/CmsScoDownloadedCell.h"

#include "platform/foundation/Format.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

void CmsScoDownloadedCell::awakeFromNib() {
  DownloadCell::awakeFromNib();
  // Keeps the label's place from the nib, so every later shift is measured from it and not from an
  // already shifted frame.
  if (auto label = downloadedProgressLabel.lock()) labelX_ = label->frame().origin.x;
  // Starts at 0 of 0, which counts as all downloaded, so the picture and title start hidden.
  setDownloadedCount(0);
}

void CmsScoDownloadedCell::setTotalCount(int total) {
  totalCount_ = total;
  showCounts();
}

// The label's place follows the counts on every fill, so a reused row shows its own layout.
void CmsScoDownloadedCell::setDownloadedCount(int downloaded) {
  downloadedCount_ = downloaded;
  const bool all = downloadedCount_ == totalCount_;
  if (auto picture = leftImgView.lock()) picture->setHidden(all);
  if (auto title = titleLabel.lock()) title->setHidden(all);
  if (auto label = downloadedProgressLabel.lock()) {
    pf::Rect frame = label->frame();
    // The shift is 100 points scaled by screen height over 480; on a 960-high screen the label
    // moves 200 left.
    frame.origin.x = labelX_ - (all ? pf::Screen::mainScreen().bounds().height() / 480 * 100 : 0);
    label->setFrame(frame);
  }
  showCounts();
}

void CmsScoDownloadedCell::showCounts() {
  if (auto label = downloadedProgressLabel.lock())
    label->setText(pf::format("已下载:%d章/共%d章", downloadedCount_, totalCount_));
}

void CmsScoDownloadedCell::touchesBegan(const pf::TouchSet&, const pf::Event*) {
  // Every touch goes to the delegate; with none set, nothing happens.
  if (auto target = delegate.lock()) target->selectedMoreChapter();
}

}  // namespace app
