/*
 * Both tab buttons go through setIsSelectedDownloading, which swaps the two background images and
 * markers, stores the choice and then tells the delegate. setCounts only stores and shows the
 * numbers and leaves the shown tab alone.
 */
#include "app/controller/cms/player/CmsDownloadSwitchBar.h"

#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"

namespace app {

void CmsDownloadSwitchBar::setIsSelectedDownloading(bool downloading) {
  const double scale = pf::Screen::mainScreen().scale();
  auto selected = pf::Image::named("CMS_DOWN_tab_selected.png", scale);
  auto unselected = pf::Image::named("CMS_DOWN_tab_unselected.png", scale);
  if (auto button = downloadingBtn.lock()) button->setBackgroundImage(downloading ? selected : unselected, pf::Control::kNormal);
  if (auto button = downloadedBtn.lock()) button->setBackgroundImage(downloading ? unselected : selected, pf::Control::kNormal);
  if (auto marker = switchItemSelectedSymbolL.lock()) marker->setHidden(!downloading);
  if (auto marker = switchItemSelectedSymbolR.lock()) marker->setHidden(downloading);
  // The choice is stored before the delegate call, so a delegate that reads isSelectedDownloading
  // sees the new tab. The delegate is told even when that tab was already shown.
  isSelectedDownloading_ = downloading;
  if (auto delegate = delegete.lock()) delegate->selectedDownloadType(downloading);
}

void CmsDownloadSwitchBar::setCounts(int downloading, int downloaded) {
  downloadingCount_ = downloading;
  downloadedCount_ = downloaded;
  if (auto label = downloadingLabel.lock()) label->setText(pf::format("下载中(%d)", downloading));
  if (auto label = downloadedLabel.lock()) label->setText(pf::format("已下载(%d)", downloaded));
}

}  // namespace app
