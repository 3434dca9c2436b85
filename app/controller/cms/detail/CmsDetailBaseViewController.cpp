/*
 * Implements the shared course tab base. viewDidLoad builds the HUD, both services and the centred
 * wait view. rightBtnPressed either selects at once or asks with an alert, whose button 0 starts
 * removal. Each request sets isRequestingEditSelectingCourse, shows the HUD and runs its server
 * call through pf::WorkHop, with a success continuation and a failure continuation that both run
 * on this tab. They end in finishEditing, which clears the flag, tells the weak delegate, hides
 * the HUD and reloads. The exception is a removal that pops the shell.
 */
#include "app/controller/cms/detail/CmsDetailBaseViewController.h"

#include "app/controller/cmn/CmnWaitPromptView.h"
#include "app/controller/cms/detail/CmsDetailViewController.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/cms/CourseService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/WorkHop.h"
#include "platform/ui/application/Screen.h"
#include "ui/hud/ProgressHUD.h"

namespace app {

CmsDetailBaseViewController::CmsDetailBaseViewController() = default;
CmsDetailBaseViewController::~CmsDetailBaseViewController() = default;

void CmsDetailBaseViewController::setCourseViewInfo(std::shared_ptr<CourseViewInfo> info) {
  courseViewInfo_ = std::move(info);
  // A null course counts as not selected.
  courseHasSelected = courseViewInfo_ && courseViewInfo_->selected;
}

bool CmsDetailBaseViewController::refreshData() {
  // loadType is reset only when the base class accepted the refresh.
  if (!BaseTableViewController::refreshData()) return false;
  loadType = 0;
  return true;
}

bool CmsDetailBaseViewController::loadMore() {
  loadType = 1;
  // Records a next-page request but reports that no load started.
  return false;
}

void CmsDetailBaseViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  isRequestingEditSelectingCourse = false;
  progressHUD = ProgressHUD::initWithView(view());
  progressHUD->setMode(ProgressHUD::kCustomView);
  view()->addSubview(progressHUD);
  auto self = sharedAs<CmsDetailBaseViewController>();
  commonServer = std::make_shared<CommonService>();
  courseServer = std::make_shared<CourseService>(std::weak_ptr<ServiceDelegate>(self));
  loadType = 0;
  ViewUtil::configForTableView(*tableView(), self);
  // Sizes scale from a 320-wide screen. For example, width 640 gives scale 2, so the wait view is
  // 60 high with its top at (height - 280) / 2.
  const double scale = pf::Screen::mainScreen().bounds().width() / 320;
  const pf::Rect bounds = view()->bounds();
  waitView = std::make_shared<CmnWaitPromptView>(
      pf::Rect{0, (bounds.height() - 140 * scale) / 2, bounds.width(), 30 * scale});
  waitView->setPromptStr(std::string(kWaitPrompt));
  view()->addSubview(waitView);
}

void CmsDetailBaseViewController::rightBtnPressed() {
  // Presses are dropped while a request is in flight or before a course is set.
  if (isRequestingEditSelectingCourse || !courseViewInfo_) return;
  if (courseHasSelected) {
    auto alert = std::make_shared<pf::AlertView>(
        std::string(kRemoveTitle), std::string(kRemoveMessage),
        sharedAs<pf::AlertViewDelegate>(), std::string(kRemoveConfirm),
        std::vector<std::string>{kRemoveCancel});
    alert->show();
    return;
  }
  selectCourse();
}

void CmsDetailBaseViewController::selectCourse() {
  const pf::Date start = pf::Date::now();
  // The window runs from now to now plus kSelectionWindowSeconds.
  const pf::Date end{start.seconds + CourseService::kSelectionWindowSeconds};
  progressHUD->setLabelText(std::string(kSelectingText));
  progressHUD->show(true);
  isRequestingEditSelectingCourse = true;
  // The background call uses copies of the service and course pointers, so it reads no member of
  // the tab while it runs.
  pf::WorkHop<CmsDetailBaseViewController>(sharedAs<CmsDetailBaseViewController>())
      .run([service = courseServer, course = courseViewInfo_, start,
            end] { return service->addSelectCourse(course, start, end); },
           [](CmsDetailBaseViewController& tab, const std::shared_ptr<CourseViewInfo>& answer) {
             // A null answer keeps the current course, but the editing still ends.
             if (answer) tab.setCourseViewInfo(answer);
             tab.finishEditing();
           },
           [service = courseServer](CmsDetailBaseViewController& tab, const pf::HopFailure& failure) {
             tellFailure(*service, failure);
             tab.finishEditing();
           });
}

void CmsDetailBaseViewController::clickedButtonAtIndex(pf::AlertView&, long buttonIndex) {
  if (buttonIndex == 0) removeCourse();
}

// The server call leaves the main queue; a refused removal keeps the course and its download marks.
void CmsDetailBaseViewController::removeCourse() {
  // The same guard as rightBtnPressed, since the alert may be answered after another request
  // started.
  if (isRequestingEditSelectingCourse || !courseViewInfo_) return;
  progressHUD->setLabelText(std::string(kRemovingText));
  progressHUD->show(true);
  isRequestingEditSelectingCourse = true;
  pf::WorkHop<CmsDetailBaseViewController>(sharedAs<CmsDetailBaseViewController>())
      .run([service = courseServer, courseId = courseViewInfo_->id] { return service->removeSelectCourse(courseId); },
           [](CmsDetailBaseViewController& tab, bool removed) { tab.finishRemoval(removed); },
           [service = courseServer](CmsDetailBaseViewController& tab, const pf::HopFailure& failure) {
             tellFailure(*service, failure);
             tab.finishRemoval(false);
           });
}

void CmsDetailBaseViewController::finishRemoval(bool removed) {
  if (!courseViewInfo_) return;
  auto course = courseViewInfo_;
  // A refused or failed removal leaves the course and its download marks untouched.
  if (!removed) {
    finishEditing();
    return;
  }
  course->selected = false;
  // Setting the course again makes courseHasSelected false.
  setCourseViewInfo(course);
  for (const auto& unit : course->scoInfoList)
    if (unit) unit->hasDownload = false;
  auto shell = std::dynamic_pointer_cast<CmsDetailViewController>(tabBarController());
  // Outside the catalogue view type, the shell is popped and finishEditing is not run, so the
  // delegate is not told and the flag stays set.
  if (shell && shell->viewType != CmsDetailViewController::kViewTypeCatalogue) {
    shell->goback();
    return;
  }
  finishEditing();
}

void CmsDetailBaseViewController::finishEditing() {
  // The tab that asked takes its answer: the learner may have switched tabs while it ran.
  isRequestingEditSelectingCourse = false;
  // Goes to the shell's afterEditCourseSelectCondition, which also clears this flag and updates
  // the right button.
  if (auto listener = delegate.lock()) listener->afterEditCourseSelectCondition(courseViewInfo_);
  progressHUD->hide(true);
  tableView()->reloadData();
}

}  // namespace app
