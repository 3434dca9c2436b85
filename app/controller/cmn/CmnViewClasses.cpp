/*
 * Registers the common base controllers as runtime classes and tells the interface-file registry
 * which classes exist and which outlets and actions each may connect by name. It then installs the
 * custom navigation bar maker.
 */
#include "app/controller/cmn/CmnViewClasses.h"

#include "app/controller/cmn/BaseTableViewController.h"
#include "app/controller/cmn/BaseViewController.h"
#include "app/controller/cmn/CmnShareToolBar.h"
#include "app/controller/cmn/MyNavigationBar.h"
#include "app/controller/cmn/NodataBgView.h"
#include "app/controller/cmn/TableFooterView.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/ui/controllers/TableViewController.h"
#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

void registerCmnViewClasses() {
  pf::registerClass<BaseViewController>();
  pf::registerClass<BaseTableViewController>();
  // The plain platform table controller is defined too, with no outlets, so interface files may
  // name it.
  pf::NibRegistry::define<pf::TableViewController>();
  pf::NibRegistry::define<BaseViewController>();
  pf::NibRegistry::define<BaseTableViewController>();
  pf::NibRegistry::define<MyNavigationBar>();
  pf::NibRegistry::define<TableFooterView>([](pf::NibClassBuilder<TableFooterView>& b) {
    // Each outlet string is the name an interface file uses; it binds to the member that the
    // loaded view is written into.
    b.outlet("activityIndicator", &TableFooterView::activityIndicator).outlet("infoLabel", &TableFooterView::infoLabel);
  });
  pf::NibRegistry::define<NodataBgView>([](pf::NibClassBuilder<NodataBgView>& b) {
    b.outlet("centerImageView", &NodataBgView::centerImageView).outlet("centerLabel", &NodataBgView::centerLabel);
  });
  // Action strings keep the member names as spelled, including cancle, because interface files
  // refer to the actions by these strings.
  pf::NibRegistry::define<CmnShareToolBar>([](pf::NibClassBuilder<CmnShareToolBar>& b) {
    b.action("transmitToMicroMsgFriends", &CmnShareToolBar::transmitToMicroMsgFriends)
        .action("transmitToMicroMsgFriendsCircle", &CmnShareToolBar::transmitToMicroMsgFriendsCircle)
        .action("transmitToSinaMicroBlog", &CmnShareToolBar::transmitToSinaMicroBlog)
        .action("cancle", &CmnShareToolBar::cancle);
  });
  // Every navigation bar the platform makes after this call is a MyNavigationBar.
  MyNavigationBar::installAsNavigationBarClass();
}

}  // namespace app
