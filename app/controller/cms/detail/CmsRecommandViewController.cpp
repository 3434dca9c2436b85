/*
 * Loads the promoted courses when the screen appears with none, builds one CmsRecommandView per
 * course side by side in the scroll view, and opens the detail for the course whose page button is
 * pressed. Both server calls run in a progress overlay's background block and pass their result to
 * the completion block through shared holders. The completion reaches the controller only through
 * a weak pointer, so a closed screen drops the result. Errors go through onError, which shows the
 * no-data view only for the promotions request.
 */
#include "app/controller/cms/detail/CmsRecommandViewController.h"

#include "app/controller/cmn/NodataBgView.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/controller/cms/detail/CmsDetailViewController.h"
#include "app/model/cms/CourseStandard.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/model/cms/PopularizeResource.h"
#include "app/service/cms/CourseService.h"
#include "app/util/ViewUtil.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/hud/ProgressHUD.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

CmsRecommandViewController::CmsRecommandViewController() = default;
CmsRecommandViewController::CmsRecommandViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}
CmsRecommandViewController::~CmsRecommandViewController() = default;

void CmsRecommandViewController::initService() {
  // The controller hands itself to the service as its delegate.
  courseService = std::make_shared<CourseService>(sharedAs<ServiceDelegate>());
}

void CmsRecommandViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavgationItemTitle(kTitle);
  setShowBackBtn(false);
  // The page dots stay hidden until showPages has pages to count.
  if (auto pages = pageControl.lock()) pages->setHidden(true);
  if (auto scroll = scrollView.lock())
    scroll->setDelegate(sharedAs<pf::ScrollViewDelegate>());
  // The no-data view is built here, hidden, and shown when the call cannot start or the promotions
  // request fails.
  nodataBgView = ViewUtil::view<NodataBgView>();
  nodataBgView->setHidden(true);
  view()->addSubview(nodataBgView);
}

// Scrolling comes back with the screen: pulling past the first page turned it off to open the menu.
void CmsRecommandViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  if (auto scroll = scrollView.lock()) scroll->setScrollEnabled(true);
  // Only an empty list triggers a load, so returning to the screen reuses the pages already built.
  if (resourceArr.empty()) refreshData();
}

void CmsRecommandViewController::refreshData() {
  // When ScreenErrors refuses to start the call, the no-data view is shown and nothing is
  // requested.
  if (!ScreenErrors::callMayStart(*this, true)) {
    if (nodataBgView) nodataBgView->setHidden(false);
    return;
  }
  auto navigation = navigationController();
  // The overlay covers the navigation controller's view when there is one, else this screen's
  // view.
  auto host = navigation ? navigation->view() : view();
  auto hud = ProgressHUD::initWithView(host);
  hud->setLabelText(std::string(kLoading));
  host->addSubview(hud);
  std::weak_ptr<CmsRecommandViewController> weak =
      sharedAs<CmsRecommandViewController>();
  // A shared holder: the background block writes the answer and the completion block reads it
  // afterwards.
  auto answer = std::make_shared<pf::ArrayPtr>();
  hud->showAnimated(
      true, [service = courseService, answer] { *answer = service->getRecommendResource(); },
      [weak, answer, hud] {
        hud->removeFromSuperview();
        auto self = weak.lock();
        if (!self) return;
        self->resourceArr.clear();
        // Rows that are not PopularizeResource are skipped. A null answer leaves the list empty,
        // and with an empty list showPages is not called, so pages already in the scroll view
        // stay.
        if (*answer)
          for (const auto& row : **answer)
            if (auto resource = row.objectAs<PopularizeResource>()) self->resourceArr.push_back(resource);
        if (!self->resourceArr.empty()) self->showPages();
      },
      failureTold(ScreenErrors::kLoadFailed));
}

void CmsRecommandViewController::showPages() {
  auto scroll = scrollView.lock();
  if (!scroll) return;
  if (auto pages = pageControl.lock()) {
    pages->setHidden(false);
    pages->setNumberOfPages(static_cast<long>(resourceArr.size()));
  }
  if (nodataBgView) nodataBgView->setHidden(true);
  // Only earlier pages are removed; other subviews of the scroll view are kept.
  for (const auto& old : scroll->subviews())
    if (std::dynamic_pointer_cast<CmsRecommandView>(old)) old->removeFromSuperview();
  const pf::Rect bounds = view()->bounds();
  // The content is one view width per page: 3 courses on a 320-wide view give 960.
  scroll->setContentSize({bounds.width() * static_cast<double>(resourceArr.size()), bounds.height()});
  auto self = sharedAs<CmsRecommandViewController>();
  const auto placeholder = pf::Image::named("CMS_RECM_book.png", pf::Screen::mainScreen().scale());
  for (size_t index = 0; index < resourceArr.size(); ++index) {
    const auto& resource = *resourceArr[index];
    auto page = ViewUtil::view<CmsRecommandView>();
    page->delegate = std::static_pointer_cast<RecommandViewDelegate>(self);
    // The tag is the page's index into resourceArr, which pressedBtnWithTag checks against the
    // list's size.
    if (auto button = page->btn.lock()) button->setTag(static_cast<int>(index));
    if (auto picture = page->imgView.lock(); picture && resource.coverImgBig)
      ImageViewWebCache::setImageWithURL(picture, pf::Url::parse(*resource.coverImgBig), placeholder);
    if (auto title = page->titleLabel.lock()) title->setText(resource.courseName.value_or(""));
    if (auto content = page->contentLabel.lock()) {
      const bool none = !resource.promotionText || resource.promotionText->empty();
      content->setText(none ? std::string("暂无") : *resource.promotionText);
    }
    // Page n starts at n view widths, 44 points down, and is 49 shorter than the scroll view.
    // Setting the frame runs the page's own layout, which sizes its text and places its button.
    page->setFrame({bounds.width() * static_cast<double>(index), 44, bounds.width(), scroll->bounds().height() - 49});
    scroll->addSubview(page);
  }
}

void CmsRecommandViewController::scrollViewDidScroll(pf::ScrollView& scroll) {
  const double width = scroll.bounds().width();
  const double offset = scroll.contentOffset().x;
  // The page index is the offset divided by the width, truncated: offset 480 on a 320 width shows
  // page 1. A zero width is skipped so there is no division by it.
  if (auto pages = pageControl.lock(); pages && width > 0) pages->setCurrentPage(static_cast<long>(offset / width));
  if (offset < 0) leftBtnPressed();
}

void CmsRecommandViewController::leftBtnPressed() {
  BaseViewController::leftBtnPressed();
  if (auto scroll = scrollView.lock()) scroll->setScrollEnabled(false);
}

void CmsRecommandViewController::pressedBtnWithTag(long tag) {
  // A tag outside the list is ignored, for example from a page left over after a load that
  // returned no courses.
  if (tag < 0 || static_cast<size_t>(tag) >= resourceArr.size()) return;
  auto navigation = navigationController();
  if (!navigation) return;
  auto hud = ProgressHUD::initWithView(navigation->view());
  hud->setLabelText(std::string(kLoading));
  navigation->view()->addSubview(hud);
  std::weak_ptr<CmsRecommandViewController> weak =
      sharedAs<CmsRecommandViewController>();
  // Two holders carry the course and any unit-list failure from the background block to the
  // completion.
  auto course = std::make_shared<std::shared_ptr<CourseViewInfo>>();
  auto unitsFailure = std::make_shared<pf::ErrorPtr>();
  hud->showAnimated(
      true,
      [service = courseService, courseId = resourceArr[static_cast<size_t>(tag)]->courseId, course, unitsFailure] {
        *course = service->getCourseViewInfoWithCourseID(courseId, unitsFailure.get());
      },
      [weak, course, unitsFailure, hud] {
        hud->removeFromSuperview();
        auto self = weak.lock();
        if (!self) return;
        // A unit list the server did not give is no course without units: its cause is told alone.
        if (*unitsFailure) return self->onError(*unitsFailure, OpenCourseInfoService::kGetCourseScoListPath);
        if (!*course) return;
        const auto& info = **course;
        // A course with units opens the detail. No viewType is set, so the detail keeps its
        // default, the catalogue.
        if (!info.scoInfoList.empty()) {
          auto detail = std::make_shared<CmsDetailViewController>();
          detail->setCourseViewInfo(*course);
          detail->setHidesBottomBarWhenPushed(true);
          if (auto nav = self->navigationController()) nav->pushViewController(detail, true);
          return;
        }
        const auto& standard = info.courseStandard;
        // With no units, a course of one of the three web-only standards gets the not-on-mobile
        // message; any other standard, or none, gets the unit-load failure message.
        const bool webOnly = standard == std::optional<std::string>("ONLINEPACKAGE") ||
                             standard == std::optional<std::string>("OLINEURL") ||
                             standard == std::optional<std::string>("ONLINEDOC");
        self->showErrorInfoWithMessage(webOnly ? "该课程不支持移动端学习" : "获取章节失败！");
      },
      failureTold(CourseStandard::kNoUnitsMessage));
}

void CmsRecommandViewController::onError(const pf::ErrorPtr& error, const std::string& requestUri) {
  if (handleSessionError(error)) return;
  // Session errors are handled first. The no-data view shows only when the promotions request
  // failed; a failure opening one course leaves the carousel as it is.
  if (requestUri == kPromotionsPath && nodataBgView) nodataBgView->setHidden(false);
  ScreenErrors::showFirstCause(*this, error);
}

}  // namespace app
