/*
 * Gives micro-blog screens their background image and navigation bar image, and restyles the bar
 * buttons set through the base. The left button is a square back arrow or a menu icon. The right
 * button falls back to the module's own background images and gets the module's title colour when
 * it carries a title and no image.
 */
#include "app/controller/blg/BlgBaseViewController.h"

#include "app/controller/cmn/MyNavigationBar.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/NavigationItem.h"
#include "ui/extension/ColorExpanded.h"

namespace app {

void BlgBaseViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setBackgroundImageWithName(kBackgroundImage);
  // The navigation bar image is set each time a screen of this kind loads.
  MyNavigationBar::setNavName(std::string(kNavigationBarImage));
}

void BlgBaseViewController::setShowBackBtn(bool show) {
  BaseViewController::setShowBackBtn(show);
  // A back button shows the module's back arrow; otherwise the left button shows the menu icon.
  if (show) {
    setLeftBtnWithImageN("BLG_WBLG_back_n.png", "BLG_WBLG_back_p.png", std::nullopt);
  } else {
    setLeftBtnWithImageN("CMN_BASE_menu_n.png", "CMN_BASE_menu_p.png", std::nullopt);
  }
}

void BlgBaseViewController::setLeftBtnWithImageN(const std::string& normal, const std::string& highlighted,
                                                 const std::optional<std::string>& title) {
  BaseViewController::setLeftBtnWithImageN(normal, highlighted, title);
  // Only a back button is resized. It keeps its origin and becomes a kBackButtonSide square.
  if (!showBackBtn()) return;
  auto item = navigationItem()->leftBarButtonItem();
  if (auto button = item ? item->customView() : nullptr) {
    auto frame = button->frame();
    button->setFrame(pf::Rect(frame.minX(), frame.minY(), kBackButtonSide, kBackButtonSide));
  }
}

void BlgBaseViewController::setRightBtnWithBgImageN(const std::string& normal, const std::string& highlighted,
                                                    const std::optional<std::string>& title,
                                                    const std::optional<std::string>& image) {
  // An empty image name falls back to the module's navigation button image.
  const std::string background = normal.empty() ? std::string("BLG_BASE_nav_btn_n.png") : normal;
  const std::string pressed = highlighted.empty() ? std::string("BLG_BASE_nav_btn_p.png") : highlighted;
  BaseViewController::setRightBtnWithBgImageN(background, pressed, title, image);
  // The title is recoloured only when there is a title and no image; otherwise the base's styling
  // stands.
  if (!title || image) return;
  auto item = navigationItem()->rightBarButtonItem();
  if (auto button = std::dynamic_pointer_cast<pf::Button>(item ? item->customView() : nullptr))
    button->setTitleColor(ColorExpanded::colorWithRGBHex(kRightTitleRGB), pf::Control::kNormal);
}

}  // namespace app
