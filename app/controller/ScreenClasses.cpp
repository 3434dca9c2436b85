/*
 * Runs each module's registration of its screen, view and cell classes in turn, the toolkit's base
 * view classes first, and then gives ViewUtil a factory that wraps a root object in a navigation
 * controller of its own.
 */
#include "app/controller/ScreenClasses.h"

#include "app/controller/ans/AnsDetailViewClasses.h"
#include "app/controller/ans/AnsListViewClasses.h"
#include "app/controller/blg/detail/BlgDetailViewClasses.h"
#include "app/controller/blg/feeds/BlgFeedViewClasses.h"
#include "app/controller/cmn/CmnViewClasses.h"
#include "app/controller/cmn/NavigatorViewClasses.h"
#include "app/controller/cms/browse/CmsBrowseViewClasses.h"
#include "app/controller/cms/detail/CmsDetailViewClasses.h"
#include "app/controller/cms/player/CmsPlayerViewClasses.h"
#include "app/controller/ems/EmsViewClasses.h"
#include "app/controller/lgn/LgnViewClasses.h"
#include "app/controller/qsm/QsmViewClasses.h"
#include "app/controller/stg/StgViewClasses.h"
#include "app/util/ViewUtil.h"
#include "platform/ui/controllers/NavigationController.h"
#include "ui/base/BaseViewClasses.h"

namespace app {

void registerScreenClasses() {
  registerBaseViewClasses();
  registerCmnViewClasses();
  registerLgnViewClasses();
  registerNavigatorViewClasses();
  registerStgViewClasses();
  registerCmsBrowseViewClasses();
  registerCmsDetailViewClasses();
  registerCmsPlayerViewClasses();
  registerEmsViewClasses();
  registerQsmViewClasses();
  registerAnsListViewClasses();
  registerAnsDetailViewClasses();
  registerBlgFeedViewClasses();
  registerBlgDetailViewClasses();
  // The exam and survey roots come in a navigation controller of their own; without one the menu
  // left both modules out as unknown.
  ViewUtil::registerNavigationController([](const pf::ObjectPtr& root) {
    // The root comes in as a generic object; the cast gives an empty pointer when it is not a view
    // controller, and that pointer is what the navigation controller is built around.
    return std::make_shared<pf::NavigationController>(std::dynamic_pointer_cast<pf::ViewController>(root));
  });
}

}  // namespace app
