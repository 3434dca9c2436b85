/*
 * Shared behaviour of the course lists: rows, the two cell kinds, opening a catalogue course, and
 * paged loading. Server work goes through WorkHop: the first block does the call, and the second
 * or third applies the answer or the failure to the list. fetchPage and finishPage carry a refresh
 * generation so that a load-more answer overtaken by a refresh is dropped. showCourses replaces or
 * appends rows and keeps rowWindow in step. openCourse keeps opening_ set through one check so
 * other taps return early, and finishOpening turns the check's Opening into a message box or a
 * pushed detail.
 */
#include "app/controller/cms/browse/CmsCourseTableViewController.h"

#include <algorithm>

#include "app/controller/cmn/PagedRowWindow.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/controller/cms/browse/CmsAllCell.h"
#include "app/controller/cms/browse/CmsCourseTableViewDelegate.h"
#include "app/controller/cms/browse/CmsMyCell.h"
#include "app/controller/cms/detail/CmsDetailViewController.h"
#include "app/model/cmn/Page.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/service/cms/CourseService.h"
#include "app/service/cms/CourseSyncService.h"
#include "app/service/cms/OpenCourseInfoService.h"
#include "app/util/ViewUtil.h"
#include "core/open/OpenError.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/WorkHop.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"

namespace app {

namespace {

// True only when the standard is present and equals one of the names exactly, case included.
bool cmsCourseListStandardIn(const std::optional<std::string>& standard, std::initializer_list<const char*> set) {
  return standard && std::any_of(set.begin(), set.end(), [&](const char* s) { return *standard == s; });
}

}  // namespace

CmsCourseTableViewController::CmsCourseTableViewController() = default;
CmsCourseTableViewController::~CmsCourseTableViewController() = default;

void CmsCourseTableViewController::initService() {
  auto self = sharedAs<ServiceDelegate>();
  courseService = std::make_shared<CourseService>(self);
  courseSyncService = std::make_shared<CourseSyncService>(self);
}

void CmsCourseTableViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  if (!enableLoadmore()) return;
  std::weak_ptr<CmsCourseTableViewController> weak = sharedAs<CmsCourseTableViewController>();
  // Only lists that load more get a row window. The window gets a factory rather than a fetch, so
  // each time it asks again it picks up the current windowFetch. The weak capture keeps the window
  // from holding the list. A list that is gone, or has no fetch, yields null, meaning the rows
  // cannot be asked again.
  rowWindow = std::make_shared<PagedRowWindow>(PagedRowWindow::rowsOf(resourceArr, &CourseViewInfo::id), tableView(),
                                               [weak]() -> PagedRowWindow::Fetch {
                                                 auto self = weak.lock();
                                                 auto fetch = self ? self->windowFetch() : nullptr;
                                                 if (!fetch) return nullptr;
                                                 return [service = self->courseService, fetch](const std::shared_ptr<Page>& page) {
                                                   return fetch(*service, page);
                                                 };
                                               });
}

long CmsCourseTableViewController::numberOfRowsInSection(pf::TableView&, long) {
  return resourceArr ? static_cast<long>(resourceArr->size()) : 0;
}

std::shared_ptr<CourseViewInfo> CmsCourseTableViewController::rowAt(const pf::IndexPath& indexPath) const {
  // A row whose data the window dropped also gives null, through visit's second branch.
  if (!resourceArr || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= resourceArr->size()) return nullptr;
  return (*resourceArr)[indexPath.row].visit([](const std::shared_ptr<CourseViewInfo>& course) { return course; },
                                             [] { return std::shared_ptr<CourseViewInfo>(); });
}

std::shared_ptr<pf::TableViewCell> CmsCourseTableViewController::cellForRowAtIndexPath(pf::TableView& tableView,
                                                                                      const pf::IndexPath& indexPath) {
  std::shared_ptr<CmsCourseCell> cell;
  if (showStudyRate) {
    // Own-course rows and catalogue rows use different cell classes and reuse identifiers. A new
    // catalogue cell is made with this controller and given commonInit before its first fill.
    cell = std::dynamic_pointer_cast<CmsCourseCell>(tableView.dequeueReusableCellWithIdentifier(CmsMyCell::kReuseIdentifier));
    if (!cell) cell = ViewUtil::view<CmsMyCell>();
  } else {
    cell = std::dynamic_pointer_cast<CmsCourseCell>(tableView.dequeueReusableCellWithIdentifier(CmsAllCell::kReuseIdentifier));
    if (!cell) {
      auto made = ViewUtil::view<CmsAllCell>(shared_from_this());
      made->commonInit();
      cell = made;
    }
  }
  // An index outside the rows returns the dequeued cell unfilled.
  if (!resourceArr || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= resourceArr->size()) return cell;
  return (*resourceArr)[indexPath.row].visit(
      [&](const std::shared_ptr<CourseViewInfo>& course) -> std::shared_ptr<pf::TableViewCell> {
        cell->fillWithCourse(*course);
        return cell;
      },
      [&] { return PagedRowWindow::placeholderCell(tableView); });
}

double CmsCourseTableViewController::rowHeight() {
  if (pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad)
    return pf::Screen::mainScreen().bounds().height() / 480 * kRowHeight;
  return kRowHeight;
}

std::optional<double> CmsCourseTableViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath&) {
  return rowHeight();
}

void CmsCourseTableViewController::didSelectRowAtIndexPath(pf::TableView&, const pf::IndexPath&) {
  // This base only tells the delegate. Opening a course goes through openCourse.
  if (auto delegate = courseDelegate.lock()) delegate->tableViewDidSelectItem();
}

CmsCourseTableViewController::Courses CmsCourseTableViewController::coursesOfPage(const Page& page) {
  Courses courses;
  if (!page.rows) return courses;
  // Values that are not CourseViewInfo objects are skipped, so a page can give fewer rows than its
  // size.
  for (const auto& value : *page.rows)
    if (auto course = value.objectAs<CourseViewInfo>()) courses.push_back(course);
  return courses;
}

void CmsCourseTableViewController::pageAnswered(const std::shared_ptr<Page>& page, bool refresh) {
  if (!page) return;
  currentPage = page;
  showCourses(coursesOfPage(*page), *page, refresh);
}

void CmsCourseTableViewController::showCourses(Courses rows, const Page& page, bool refresh) {
  // The first answer always replaces, even for a load-more, since there are no rows to join. On
  // replace the window restarts from the page's number and size; on append it records them. follow
  // runs after either case.
  if (refresh || !resourceArr) {
    resourceArr = std::move(rows);
    if (rowWindow) rowWindow->restart(page.pageNo, page.pageSize);
    tableView()->reloadData();
  } else {
    resourceArr->insert(resourceArr->end(), rows.begin(), rows.end());
    if (rowWindow) rowWindow->appended(page.pageNo, page.pageSize);
    showAppendedRows();
  }
  if (rowWindow) rowWindow->follow();
}

bool CmsCourseTableViewController::isDesktopOnlyStandard(const std::optional<std::string>& standard) {
  return cmsCourseListStandardIn(standard, {"SCORM12", "SCORM14", "DOWNLOAD"});
}

bool CmsCourseTableViewController::isOnlineOnlyStandard(const std::optional<std::string>& standard) {
  return cmsCourseListStandardIn(standard, {"ONLINEPACKAGE", "OLINEURL", "ONLINEDOC"});
}

std::shared_ptr<pf::NavigationController> CmsCourseTableViewController::courseNavigationController() const {
  if (auto navigation = navigationController()) return navigation;
  auto parent = parentViewController();
  return parent ? parent->navigationController() : nullptr;
}

void CmsCourseTableViewController::openCatalogueCourse(const std::shared_ptr<CourseViewInfo>& row) {
  if (isDesktopOnlyStandard(row->courseStandard)) {
    showErrorInfoWithMessage(kNotForMobile);
    return;
  }
  const bool online = CommonUtil::isOnline();
  const auto courseId = row->id;
  // The unit fetch works on this copy, taken on the main thread, so the background block never
  // reads or writes the shown row.
  auto unselected = std::make_shared<CourseViewInfo>(*row);
  // The check runs off the main thread. It asks whether the learner holds the course. A held
  // course must pass the permission check when online and then comes as the learner's own copy; an
  // unheld one gets the snapshot's units. The last-modify time is updated only for a held course
  // that arrived with units.
  openCourse(row, CmsDetailViewController::kViewTypeCatalogue, [=](CourseService& service) {
    Opening opening;
    opening.selected = service.hasSelectedCourse(courseId);
    if (*opening.selected) {
      // Offline, the permission check is skipped. A failed check returns with selected set and the
      // failure or the message.
      if (online && !passesPurview(service, courseId, opening)) return opening;
      opening.course = service.getCourseViewInfoWithCourseID(courseId, &opening.unitsFailure);
    } else {
      // The units are listed for a snapshot of the row; the row itself is only touched on main.
      opening.units = service.getScoViewInfosWithCourseViewInfo(unselected, false, &opening.unitsFailure)
                          .value_or(CourseService::ScoViews{});
    }
    if (*opening.selected && opening.course && !opening.course->scoInfoList.empty())
      service.updateCourseLastModifyTimeWithCourseID(courseId);
    return opening;
  });
}

bool CmsCourseTableViewController::passesPurview(CourseService& service,
                                                 const std::optional<std::string>& courseId,
                                                 Opening& opening) {
  pf::ErrorPtr failure;
  if (service.hasPurview(courseId, &failure)) return true;
  opening.purviewFailure = failure;
  // A refusal with no failure, or with a failure other than an unreachable server, gets
  // kRestricted. An unreachable server leaves only its failure, for finishOpening to show.
  if (!failure || !OpenError::isServerUnreachable(*failure)) opening.message = kRestricted;
  return false;
}

void CmsCourseTableViewController::openCourse(const std::shared_ptr<CourseViewInfo>& row, int viewType,
                                              OpeningCheck check) {
  // A null row, or a tap while another open is running, is ignored. Both the answer and the
  // failure completions clear opening_.
  if (opening_ || !row) return;
  opening_ = true;
  pf::WorkHop<CmsCourseTableViewController>(sharedAs<CmsCourseTableViewController>())
      .run([service = courseService, check = std::move(check)] { return check(*service); },
           [row, viewType](CmsCourseTableViewController& list, const Opening& opening) {
             list.finishOpening(row, viewType, opening);
           },
           [service = courseService](CmsCourseTableViewController& list, const pf::HopFailure& failure) {
             list.opening_ = false;
             tellFailure(*service, failure);
           });
}

void CmsCourseTableViewController::finishOpening(const std::shared_ptr<CourseViewInfo>& row, int viewType,
                                                 const Opening& opening) {
  opening_ = false;
  // The held flag is written back to the row here, on the main thread, rather than in the check.
  if (opening.selected) row->selected = *opening.selected;
  if (const auto& failure = opening.purviewFailure) {
    // An unreachable server shows its first cause and stops. Any other permission failure goes to
    // onError, and the kRestricted message below is then shown as well.
    if (OpenError::isServerUnreachable(*failure)) return ScreenErrors::showFirstCause(*this, failure);
    onError(failure, OpenCourseInfoService::kHasPurviewPath);
  }
  if (opening.message) {
    showErrorInfoWithMessage(*opening.message);
    return;
  }
  // A failed unit list is told through its own cause, before the empty-units message is
  // considered.
  if (opening.unitsFailure) return tellUnitsFailure(opening.unitsFailure);
  // An unheld course opens as the row itself with its fetched units; a held one opens as the
  // fetched copy.
  auto course = opening.units ? row : opening.course;
  if (opening.units) row->scoInfoList = *opening.units;
  auto navigation = courseNavigationController();
  // With no course, no units or no navigation stack, online-only standards say they are not for
  // mobile and the others say the units could not be got.
  if (!course || course->scoInfoList.empty() || !navigation) {
    showErrorInfoWithMessage(isOnlineOnlyStandard(row->courseStandard) ? kNotForMobile : kNoUnits);
    return;
  }
  auto detail = std::make_shared<CmsDetailViewController>();
  detail->setHidesBottomBarWhenPushed(true);
  detail->viewType = viewType;
  detail->setCourseViewInfo(course);
  navigation->pushViewController(detail, true);
  if (auto delegate = courseDelegate.lock()) delegate->tableViewDidSelectItem();
}

void CmsCourseTableViewController::tellUnitsFailure(const pf::ErrorPtr& failure) {
  // An expired session is left to handleSessionError. Otherwise the first error info's non-empty
  // cause is shown, or kNoUnits.
  if (handleSessionError(failure)) return;
  const auto info = OpenError::firstOrDefaultErrorInfo(*failure);
  showErrorInfoWithMessage(info && info->cause && !info->cause->empty() ? *info->cause : std::string(kNoUnits));
}

std::shared_ptr<Page> CmsCourseTableViewController::refreshRequest(const std::shared_ptr<Page>& current) {
  // Both requests copy the current page so its filters carry over, and clear rows so the old rows
  // are not sent back. A refresh asks for page 1 and a counted total.
  auto request = current ? std::make_shared<Page>(*current) : std::make_shared<Page>();
  request->pageNo = 1;
  request->rows = nullptr;
  request->autoCount = true;
  return request;
}

std::shared_ptr<Page> CmsCourseTableViewController::loadMoreRequest(const std::shared_ptr<Page>& current) {
  auto request = current ? std::make_shared<Page>(*current) : std::make_shared<Page>();
  request->autoCount = false;
  request->rows = nullptr;
  // Load-more asks for the next number without counting: a current page 3 asks for 4. With no
  // current page, it is the default page's number plus one.
  request->pageNo = request->pageNo + 1;
  return request;
}

void CmsCourseTableViewController::fetchPage(const std::shared_ptr<Page>& request, bool refresh, PageFetch fetch) {
  // A refresh raises the generation when asked and again in finishPage when answered. A load-more
  // asked at 4 while a refresh runs is dropped once that refresh answers and makes it 5.
  if (refresh) markRefresh();
  // Kept so windowFetch can ask again for rows with the same filters.
  lastFetch_ = fetch;
  const unsigned long asked = refreshGeneration_;
  pf::WorkHop<CmsCourseTableViewController>(sharedAs<CmsCourseTableViewController>())
      .run(
          [service = courseService, request, fetch = std::move(fetch)] {
            auto page = fetch(*service, request);
            // The server counts only when asked: a further page's answer keeps the total page 1 counted,
            // or paging would stop after page 2.
            if (page) page->keepCountedTotal(request->autoCount, request->total);
            return page;
          },
          [refresh, asked](CmsCourseTableViewController& list, const std::shared_ptr<Page>& page) {
            list.finishPage(page, refresh, asked);
          },
          [service = courseService, refresh, asked](CmsCourseTableViewController& list,
                                                    const pf::HopFailure& failure) {
            tellFailure(*service, failure);
            // A failed call still runs finishPage with null, so the refresh or load-more
            // completion still fires. pageAnswered ignores the null.
            list.finishPage(nullptr, refresh, asked);
          });
}

void CmsCourseTableViewController::finishPage(const std::shared_ptr<Page>& page, bool refresh, unsigned long asked) {
  if (refresh) {
    markRefresh();
    pageAnswered(page, true);
    refreshDataComplete();
    return;
  }
  // A refresh began or ended meanwhile: this page belongs to the rows before it.
  pageAnswered(asked == refreshGeneration_ ? page : nullptr, false);
  loadMoreCompleted();
}

}  // namespace app
