/*
 * Builds the all-courses tab screen. viewDidLoad embeds a catalogue list, makes this screen both
 * of the list's delegates, and starts the first load at once. The list reports its total through
 * updateTitleWithNum, which rewrites the title and widens its label. Selecting a row or opening
 * the categories asks the root to disable its navigator view. Each reappearance enables it again
 * and calls the list's loadIfSkippedOffline.
 */
#include "app/controller/cms/browse/CmsAllViewController.h"

#include "app/controller/cmn/CmnEmbeddedChild.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/controller/cms/browse/AllCourseViewDelegate.h"
#include "app/controller/cms/browse/CmsAllTableViewController.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/Format.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/views/Label.h"

namespace app {

namespace {

// The count makes the title longer than the bar's narrow title label: give it the room between the
// bar's buttons.
void cmsAllWidenTitle(pf::ViewController& screen) {
  // Only a Label title view is widened; any other kind of title view, or none, leaves the bar as
  // it is.
  auto label = std::dynamic_pointer_cast<pf::Label>(screen.navigationItem()->titleView());
  if (!label) return;
  // The label becomes 190 by 44 points, and its font shrinks when the title is longer than that
  // width.
  label->setFrame(pf::Rect(0, 0, 190, 44));
  label->setAdjustsFontSizeToFitWidth(true);
}

}  // namespace

CmsAllViewController::CmsAllViewController() = default;
CmsAllViewController::CmsAllViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}
CmsAllViewController::~CmsAllViewController() = default;

void CmsAllViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setShowBackBtn(false);
  setRightBtnWithBgImageN("CMN_BASE_btn_n.png", "CMN_BASE_btn_p.png", std::string(kCategoryButton),
                          std::string("CMS_CATE_sort.png"));
  setNavgationItemTitle(kTitle);
  auto list = std::make_shared<CmsAllTableViewController>();
  // allCoursetableViewCon is weak, so only the local shared pointer and whatever embed keeps hold
  // the list; the weak pointer expires once both let go.
  CmnEmbeddedChild::embed(*this, list, listContainer.lock());
  list->courseDelegate = sharedAs<CmsCourseTableViewDelegate>();
  list->delegate = sharedAs<CmsAllTableViewDelegate>();
  allCoursetableViewCon = list;
  list->willBeginRefreshData();
  list->refreshData();
}

void CmsAllViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Each weak pointer is locked and skipped when it has expired, so a screen with no root delegate
  // or no list still appears.
  if (auto root = allCourseDelegate.lock()) root->enableAppNavigatorView();
  if (auto list = allCoursetableViewCon.lock()) list->loadIfSkippedOffline();
}

void CmsAllViewController::updateTitleWithNum(long long num) {
  // For example, num 37 gives the title 全部课程(37); %lli matches the long long count.
  setNavgationItemTitle(pf::format("%@(%lli)", kTitle, num));
  cmsAllWidenTitle(*this);
}

void CmsAllViewController::tableViewDidSelectItem() {
  if (auto root = allCourseDelegate.lock()) root->disableAppNavigatorView();
}

void CmsAllViewController::rightBtnPressed() {
  // With its second argument true, ScreenErrors::callMayStart decides whether the categories may
  // open; a false answer stops before anything is built.
  if (!ScreenErrors::callMayStart(*this, true)) return;
  auto categories = std::dynamic_pointer_cast<pf::ViewController>(
      ViewUtil::viewControllerFromNibOfClass("CmsCategoryViewController"));
  auto navigation = navigationController();
  // If the categories screen cannot be made from its interface file, or this screen has no
  // navigation controller, nothing is pushed and the navigator view is left as it was.
  if (!categories || !navigation) return;
  navigation->pushViewController(categories, true);
  // Reuses the row-selection path, so opening the categories also disables the root's navigator
  // view.
  tableViewDidSelectItem();
}

}  // namespace app
