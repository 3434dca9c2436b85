/*
 * Embeds the course list, becomes its frame and course delegate, and relays its events to the
 * root. The list's count rewrites this title, and a chosen course locks the side menu until this
 * screen appears again.
 */
#include "app/controller/cms/browse/CmsMyViewController.h"

#include "app/controller/cmn/CmnEmbeddedChild.h"
#include "app/controller/cms/browse/CmsMyTableViewController.h"
#include "app/controller/cms/browse/MyCourseViewDelegate.h"
#include "platform/foundation/Format.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/views/Label.h"

namespace app {

namespace {

// The count makes the title longer than the bar's narrow title label: give it the room between the
// bar's buttons.
void cmsMyWidenTitle(pf::ViewController& screen) {
  // Acts only when the title view is a label; any other title view is left as it is.
  auto label = std::dynamic_pointer_cast<pf::Label>(screen.navigationItem()->titleView());
  if (!label) return;
  label->setFrame(pf::Rect(0, 0, 190, 44));
  label->setAdjustsFontSizeToFitWidth(true);
}

}  // namespace

CmsMyViewController::CmsMyViewController() = default;
CmsMyViewController::CmsMyViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}
CmsMyViewController::~CmsMyViewController() = default;

void CmsMyViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setShowBackBtn(false);
  setNavgationItemTitle(kTitle);
  auto list = std::make_shared<CmsMyTableViewController>();
  CmnEmbeddedChild::embed(*this, list, listContainer.lock());
  // The list reports its count and its taps to this screen, which passes them on to the root.
  list->delegate = sharedAs<MyTableViewDelegate>();
  list->courseDelegate = sharedAs<CmsCourseTableViewDelegate>();
  myTabelViewController = list;
}

void CmsMyViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Re-enables the side menu on every return, undoing the lock set in `tableViewDidSelectItem`
  // when a course opened.
  if (auto root = myDelegate.lock()) root->appNavigatorViewEnable();
}

void CmsMyViewController::updateTitleViewWithNum(unsigned num) {
  // A count of 0 shows the plain title; 12 shows the title followed by "(12)".
  setNavgationItemTitle(num == 0 ? std::string(kTitle) : pf::format("%@(%i)", kTitle, static_cast<int>(num)));
  cmsMyWidenTitle(*this);
}

void CmsMyViewController::tableViewDidSelectItem() {
  if (auto root = myDelegate.lock()) root->appNavigatorViewDisable();
}

}  // namespace app
