/*
 * Helpers the people lists share: a row height scaled to the screen on tablets, a face shown from
 * its address or as the placeholder, and a user's profile opened after a blocking server look-up.
 */
#include "app/controller/blg/BlgUserRows.h"

#include "app/controller/blg/feeds/BlgUserInfoViewController.h"
#include "app/model/blg/Statistics.h"
#include "app/service/blg/BlgUserService.h"
#include "app/util/ViewUtil.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/ImageView.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

double BlgUserRows::rowHeight() {
  if (pf::Device::currentDevice().userInterfaceIdiom() != pf::Device::Idiom::Pad) return kRowHeight;
  // For example, on a tablet whose screen is 1024 points high this gives 1024 / 480 × 55 ≈ 117.3
  // points.
  return pf::Screen::mainScreen().bounds().height() / 480 * kRowHeight;
}

void BlgUserRows::showFace(const std::shared_ptr<pf::ImageView>& view, const std::optional<std::string>& faceUrl) {
  if (!view) return;
  auto placeholder = pf::Image::named(kFacePlaceholder, pf::Screen::mainScreen().scale());
  // An empty address counts as none, as does one pf::Url::parse rejects.
  const auto url = faceUrl && !faceUrl->empty() ? pf::Url::parse(*faceUrl) : std::nullopt;
  if (url) {
    ImageViewWebCache::setImageWithURL(view, url, placeholder);
  } else {
    // Cancelling first stops an earlier load for a reused view from replacing the placeholder
    // later.
    ImageViewWebCache::cancelCurrentImageLoad(*view);
    view->setImage(placeholder);
  }
}

bool BlgUserRows::openProfile(pf::ViewController& list, BlgUserService& users, const std::optional<std::string>& userId,
                              const std::weak_ptr<pf::ViewController>& parent) {
  // The look-up runs before the navigation check, so it reaches the server even when nothing can
  // be pushed.
  auto statistics = users.getUserDetailWithUserID(userId);
  auto navigation = list.navigationController();
  if (!statistics || !navigation) return false;
  auto profile = std::dynamic_pointer_cast<BlgUserInfoViewController>(
      ViewUtil::viewControllerFromNibOfClass(BlgUserInfoViewController::kClassName));
  if (!profile) return false;
  profile->needBack = true;
  profile->userStatistics = statistics;
  profile->parentController = parent;
  profile->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(profile, true);
  return true;
}

}  // namespace app
