/*
 * Registers the course module's browsing types in three layers. pf::registerClass makes each
 * screen, list controller and UIViewExt known to the runtime. NibRegistry definitions bind each
 * interface-file outlet name to the member it fills. registerCmsBrowseScreen hands ViewUtil a
 * factory keyed by each screen's class name. List controllers, which the screens create with
 * make_shared, get only the runtime layer, and rows get interface-file definitions but no screen
 * factory.
 */
#include "app/controller/cms/browse/CmsBrowseViewClasses.h"

#include "app/components/meter/ShapeMeterView.h"
#include "app/controller/cms/browse/CmsAllCell.h"
#include "app/controller/cms/browse/CmsAllTableViewController.h"
#include "app/controller/cms/browse/CmsAllViewController.h"
#include "app/controller/cms/browse/CmsBaseTableViewCell.h"
#include "app/controller/cms/browse/CmsCategoryCell.h"
#include "app/controller/cms/browse/CmsCategoryDataTableViewController.h"
#include "app/controller/cms/browse/CmsCategoryDataViewController.h"
#include "app/controller/cms/browse/CmsCategoryMenuTableViewController.h"
#include "app/controller/cms/browse/CmsCategoryMenuViewController.h"
#include "app/controller/cms/browse/CmsCategoryResultTableViewController.h"
#include "app/controller/cms/browse/CmsCategoryResultViewController.h"
#include "app/controller/cms/browse/CmsCategoryTableViewCell.h"
#include "app/controller/cms/browse/CmsCategoryViewController.h"
#include "app/controller/cms/browse/CmsCourseCell.h"
#include "app/controller/cms/browse/CmsMainViewController.h"
#include "app/controller/cms/browse/CmsMyCell.h"
#include "app/controller/cms/browse/CmsMyTableViewController.h"
#include "app/controller/cms/browse/CmsMyViewController.h"
#include "app/controller/cms/browse/CmsSearchResultTableViewController.h"
#include "app/controller/cms/browse/CmsSearchViewController.h"
#include "app/controller/cms/browse/UIViewExt.h"
#include "app/util/ViewUtil.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

namespace {

// Screen must expose kClassName and a constructor taking the interface-file name. The factory
// builds a fresh shared instance on each call and passes the name through.
template <typename Screen>
void registerCmsBrowseScreen() {
  ViewUtil::registerScreenClass(Screen::kClassName,
                                [](const std::string& nibName) { return std::make_shared<Screen>(nibName); });
}

// Each outlet string must match the name used in the row's interface file, and the member pointer
// says which weak field receives that view.
void defineCmsBrowseRows() {
  pf::NibRegistry::define<CmsCourseCell>([](pf::NibClassBuilder<CmsCourseCell>& b) {
    b.outlet("courseImage", &CmsCourseCell::courseImage)
        .outlet("title", &CmsCourseCell::title)
        .outlet("categoryTitle", &CmsCourseCell::categoryTitle)
        .outlet("categoryLabel", &CmsCourseCell::categoryLabel)
        .outlet("teacherTitle", &CmsCourseCell::teacherTitle)
        .outlet("teacherLabel", &CmsCourseCell::teacherLabel)
        .outlet("periodLabel", &CmsCourseCell::periodLabel)
        .outlet("gradeLabel", &CmsCourseCell::gradeLabel)
        .outlet("learningTypeImageView", &CmsCourseCell::learningTypeImageView)
        .outlet("learningTypeLabel", &CmsCourseCell::learningTypeLabel);
  });
  // CmsMyCell and CmsAllCell are defined with only the two outlets listed for each.
  pf::NibRegistry::define<CmsMyCell>([](pf::NibClassBuilder<CmsMyCell>& b) {
    b.outlet("scheduleLabel", &CmsMyCell::scheduleLabel).outlet("completeImgView", &CmsMyCell::completeImgView);
  });
  pf::NibRegistry::define<CmsAllCell>([](pf::NibClassBuilder<CmsAllCell>& b) {
    b.outlet("scoreLabel", &CmsAllCell::scoreLabel).outlet("starView", &CmsAllCell::starView);
  });
  // Defined without a builder, so the loader knows the class but fills no outlets; its
  // awakeFromNib clears the background.
  pf::NibRegistry::define<CmsBaseTableViewCell>();
  pf::NibRegistry::define<CmsCategoryCell>([](pf::NibClassBuilder<CmsCategoryCell>& b) {
    b.outlet("titleLabel", &CmsCategoryCell::titleLabel).outlet("subCategoryNum", &CmsCategoryCell::subCategoryNum);
  });
  pf::NibRegistry::define<CmsCategoryTableViewCell>([](pf::NibClassBuilder<CmsCategoryTableViewCell>& b) {
    b.outlet("titleLabel", &CmsCategoryTableViewCell::titleLabel);
  });
  // UIViewExt is likewise defined with no outlets.
  pf::NibRegistry::define<UIViewExt>();
}

// The tab, menu, panel and result screens bind listContainer, which is where their viewDidLoad
// embeds the list controller through CmnEmbeddedChild::embed.
void defineCmsBrowseScreens() {
  pf::NibRegistry::define<CmsMainViewController>([](pf::NibClassBuilder<CmsMainViewController>& b) {
    b.outlet("tabBarCon", &CmsMainViewController::tabBarCon);
  });
  pf::NibRegistry::define<CmsAllViewController>([](pf::NibClassBuilder<CmsAllViewController>& b) {
    b.outlet("listContainer", &CmsAllViewController::listContainer);
  });
  pf::NibRegistry::define<CmsMyViewController>([](pf::NibClassBuilder<CmsMyViewController>& b) {
    b.outlet("listContainer", &CmsMyViewController::listContainer);
  });
  pf::NibRegistry::define<CmsSearchViewController>([](pf::NibClassBuilder<CmsSearchViewController>& b) {
    // The search screen binds four outlets, its own table view and a separate result container
    // among them.
    b.outlet("tableView", &CmsSearchViewController::tableView)
        .outlet("searchLabel", &CmsSearchViewController::searchLabel)
        .outlet("mainSearchBar", &CmsSearchViewController::mainSearchBar)
        .outlet("resultContainer", &CmsSearchViewController::resultContainer);
  });
  // No outlets are bound for the categories screen itself.
  pf::NibRegistry::define<CmsCategoryViewController>();
  pf::NibRegistry::define<CmsCategoryMenuViewController>([](pf::NibClassBuilder<CmsCategoryMenuViewController>& b) {
    b.outlet("listContainer", &CmsCategoryMenuViewController::listContainer);
  });
  pf::NibRegistry::define<CmsCategoryDataViewController>([](pf::NibClassBuilder<CmsCategoryDataViewController>& b) {
    b.outlet("listContainer", &CmsCategoryDataViewController::listContainer);
  });
  pf::NibRegistry::define<CmsCategoryResultViewController>(
      [](pf::NibClassBuilder<CmsCategoryResultViewController>& b) {
        b.outlet("listContainer", &CmsCategoryResultViewController::listContainer);
      });
}

}  // namespace

// Runs the runtime registrations first, then the row and screen definitions, then the ViewUtil
// factories.
void registerCmsBrowseViewClasses() {
  pf::registerClass<CmsMainViewController>();
  pf::registerClass<CmsAllViewController>();
  pf::registerClass<CmsMyViewController>();
  pf::registerClass<CmsSearchViewController>();
  // The list controllers include CmsCourseTableViewController and CmsCategoryTableViewController,
  // the bases of the result, menu and panel lists. All of them are registered with the runtime
  // only, with no outlets or factories.
  pf::registerClass<CmsCourseTableViewController>();
  pf::registerClass<CmsAllTableViewController>();
  pf::registerClass<CmsMyTableViewController>();
  pf::registerClass<CmsSearchResultTableViewController>();
  pf::registerClass<CmsCategoryViewController>();
  pf::registerClass<CmsCategoryMenuViewController>();
  pf::registerClass<CmsCategoryDataViewController>();
  pf::registerClass<CmsCategoryTableViewController>();
  pf::registerClass<CmsCategoryMenuTableViewController>();
  pf::registerClass<CmsCategoryDataTableViewController>();
  pf::registerClass<CmsCategoryResultViewController>();
  pf::registerClass<CmsCategoryResultTableViewController>();
  pf::registerClass<UIViewExt>();
  // ShapeMeterView registers itself for interface files through its own call rather than through a
  // definition in this file.
  ShapeMeterView::registerForInterfaceFiles();
  defineCmsBrowseRows();
  defineCmsBrowseScreens();
  // Only these eight screens get ViewUtil factories; rows are made through ViewUtil::view, and
  // list controllers with make_shared.
  registerCmsBrowseScreen<CmsMainViewController>();
  registerCmsBrowseScreen<CmsAllViewController>();
  registerCmsBrowseScreen<CmsMyViewController>();
  registerCmsBrowseScreen<CmsSearchViewController>();
  registerCmsBrowseScreen<CmsCategoryViewController>();
  registerCmsBrowseScreen<CmsCategoryMenuViewController>();
  registerCmsBrowseScreen<CmsCategoryDataViewController>();
  registerCmsBrowseScreen<CmsCategoryResultViewController>();
}

}  // namespace app
