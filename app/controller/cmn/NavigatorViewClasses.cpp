/*
 * Registers the module menu screen, the app square screen and the menu row as runtime classes. It
 * tells the interface-file registry which outlets and actions each may connect by name. It also
 * gives ViewUtil one factory per screen class, which makes a screen from an interface file name.
 */
#include "app/controller/cmn/NavigatorViewClasses.h"

#include "app/controller/cmn/AppNavigatorViewController.h"
#include "app/controller/cmn/AppPlazaViewController.h"
#include "app/controller/cmn/MainMenuCell.h"
#include "app/util/ViewUtil.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"

namespace app {

namespace {

// Each screen type must provide kClassName and a constructor taking the interface file name; the
// factory makes a new shared screen on each call.
template <typename Screen>
void registerNavigatorScreen() {
  ViewUtil::registerScreenClass(Screen::kClassName,
                                [](const std::string& nibName) { return std::make_shared<Screen>(nibName); });
}

}  // namespace

void registerNavigatorViewClasses() {
  pf::registerClass<AppNavigatorViewController>();
  pf::registerClass<AppPlazaViewController>();
  pf::registerClass<MainMenuCell>();
  // The outlet and action strings are the names the interface files use, and each binds to the
  // member beside it.
  pf::NibRegistry::define<AppNavigatorViewController>([](pf::NibClassBuilder<AppNavigatorViewController>& b) {
    b.outlet("tableView", &AppNavigatorViewController::tableView)
        .outlet("userName", &AppNavigatorViewController::userName)
        .outlet("userPic", &AppNavigatorViewController::userPic)
        .action("settingBtnPressed", &AppNavigatorViewController::settingBtnPressed);
  });
  // These four outlets are what fill and setHighlighted read; an unconnected one stays an empty
  // weak pointer and is skipped there.
  pf::NibRegistry::define<MainMenuCell>([](pf::NibClassBuilder<MainMenuCell>& b) {
    b.outlet("menuImgView", &MainMenuCell::menuImgView)
        .outlet("contentLabel", &MainMenuCell::contentLabel)
        .outlet("numImgView", &MainMenuCell::numImgView)
        .outlet("notifyNum", &MainMenuCell::notifyNum);
  });
  pf::NibRegistry::define<AppPlazaViewController>([](pf::NibClassBuilder<AppPlazaViewController>& b) {
    b.outlet("userName", &AppPlazaViewController::userName)
        .outlet("currentDate", &AppPlazaViewController::currentDate)
        .outlet("imgView", &AppPlazaViewController::imgView)
        .outlet("pageControl", &AppPlazaViewController::pageControl)
        .action("leftTopBtnPressed", &AppPlazaViewController::leftTopBtnPressed);
  });
  // Registers each screen's factory under its kClassName.
  registerNavigatorScreen<AppNavigatorViewController>();
  registerNavigatorScreen<AppPlazaViewController>();
}

}  // namespace app
