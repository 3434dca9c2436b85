/*
 * Fills a menu row from a MobileApp entry. Built-in modules get bundled normal and pressed icons;
 * other applications load their icon from the web, with a default picture passed along. The
 * reminder count drives a badge that is hidden when there is nothing to show, and highlighting the
 * row also highlights the icon.
 */
#include "app/controller/cmn/MainMenuCell.h"

#include "app/controller/cmn/ModuleScreens.h"
#include "app/model/cmn/MobileApp.h"
#include "app/service/cmn/UserMobileAppService.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

namespace {

std::shared_ptr<pf::Image> menuPicture(const std::string& name) {
  // Loaded at the main screen's scale so the picture matches the display density.
  return pf::Image::named(name, pf::Screen::mainScreen().scale());
}

}  // namespace

std::optional<std::string> MainMenuCell::badgeText(int reminder) {
  // A count of zero or less gives no badge.
  if (reminder <= 0) return std::nullopt;
  // For example, 7 gives "7", while 100 and 250 both give "99+".
  return reminder >= kBadgeLimit ? std::string("99+") : std::to_string(reminder);
}

void MainMenuCell::fill(const MobileApp& app) {
  if (auto label = contentLabel.lock()) label->setText(app.appName);
  if (auto icon = menuImgView.lock()) {
    if (ModuleScreens::isModule(app)) {
      // Cancels any web load still running on a reused row, so a late download cannot replace the
      // module icon.
      ImageViewWebCache::cancelCurrentImageLoad(*icon);
      icon->setImage(menuPicture(UserMobileAppService::normalImageWithAppCode(app.appCode)));
      icon->setHighlightedImage(menuPicture(UserMobileAppService::hightlightImageWithAppCode(app.appCode)));
    } else {
      // Clears a pressed picture left behind by a module that used this row before.
      icon->setHighlightedImage(nullptr);
      // A missing icon string passes no URL, only the default picture.
      const std::optional<pf::Url> url = app.appIcon ? pf::Url::parse(*app.appIcon) : std::nullopt;
      ImageViewWebCache::setImageWithURL(icon, url, menuPicture("CMN_NAVI_default_n.png"));
    }
  }
  const std::optional<std::string> badge = badgeText(app.reminder);
  // The badge background and the number share one visibility: both are hidden when badgeText gives
  // none.
  if (auto background = numImgView.lock()) background->setHidden(!badge);
  if (auto number = notifyNum.lock()) {
    number->setHidden(!badge);
    // Empty text when there is no badge, so no old count stays in a reused row.
    number->setText(badge.value_or(""));
  }
}

void MainMenuCell::setHighlighted(bool highlighted, bool animated) {
  // The base class runs first; then the icon follows the row's highlight and shows its pressed
  // picture.
  pf::TableViewCell::setHighlighted(highlighted, animated);
  if (auto icon = menuImgView.lock()) icon->setHighlighted(highlighted);
}

}  // namespace app
