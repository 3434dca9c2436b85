/*
 * Shows img in showImgView on load and gives the right button the title kDeleteTitle. Pressing
 * that button asks the delegate to drop its photo, then pops back.
 */
#include "app/controller/blg/detail/WblgShowImageViewController.h"

#include "app/controller/blg/detail/WblgShowImageDelegate.h"
#include "platform/graphics/Image.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/ImageView.h"

namespace app {

WblgShowImageViewController::WblgShowImageViewController() = default;
WblgShowImageViewController::WblgShowImageViewController(std::string nibName)
    : BlgBaseViewController(std::move(nibName)) {}
WblgShowImageViewController::~WblgShowImageViewController() = default;

void WblgShowImageViewController::viewDidLoad() {
  BlgBaseViewController::viewDidLoad();
  setRightBtnWithBgImageN("", "", std::string(kDeleteTitle), std::nullopt);
  // Without an image view the screen still loads, showing no photo.
  if (!showImgView) return;
  showImgView->setBackgroundColor(pf::Color::yellow());
  showImgView->setImage(img);
}

void WblgShowImageViewController::rightBtnPressed() {
  // The delegate is told before the pop; if it is gone, the screen still pops.
  if (auto composer = delegate.lock()) composer->deleteSendImage();
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace app
