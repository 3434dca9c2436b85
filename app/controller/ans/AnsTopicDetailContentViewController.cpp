/*
 * Lists one topic's questions, with a header row 0 for the topic and question rows shifted down by
 * one. viewDidLoad loads the first page right away on the calling thread. Later pages go through
 * the base class's paging with the same requestData. Picking a question pushes its detail onto the
 * navigation controller of pVC, the parent screen.
 */
#include "app/controller/ans/AnsTopicDetailContentViewController.h"

#include "app/controller/ans/AnsQuesDetailViewController.h"
#include "app/controller/ans/AnsQuesListCell.h"
#include "app/controller/ans/AnsTopicViewCell.h"
#include "app/controller/ans/AnsTopicViewController.h"
#include "app/model/ans/QaQuestion.h"
#include "app/model/cmn/Page.h"
#include "app/service/ans/AnsService.h"
#include "app/util/ViewUtil.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

AnsTopicDetailContentViewController::AnsTopicDetailContentViewController() = default;
AnsTopicDetailContentViewController::AnsTopicDetailContentViewController(std::string nibName)
    : AnsBaseTableViewController(std::move(nibName)) {}
AnsTopicDetailContentViewController::~AnsTopicDetailContentViewController() = default;

void AnsTopicDetailContentViewController::viewDidLoad() {
  AnsBaseTableViewController::viewDidLoad();
  // With the list as delegate, so a failed load reaches the screen.
  ansService = std::make_shared<AnsService>(sharedAs<ServiceDelegate>());
  // A page passed in beforehand is kept; otherwise a new one is made.
  if (!currentPage) currentPage = std::make_shared<Page>();
  // Both the request and its apply step run synchronously here, and an empty request or step is
  // skipped.
  if (Request request = requestData(kLoadRefresh, currentPage))
    if (ApplyStep apply = request()) apply();
  tableView()->reloadData();
}

AnsTopicDetailContentViewController::Request AnsTopicDetailContentViewController::requestData(
    int type, std::shared_ptr<Page> page) {
  std::weak_ptr<AnsTopicDetailContentViewController> weak =
      sharedAs<AnsTopicDetailContentViewController>();
  // The topic id is read now. Without a topic the load asks for nullopt.
  const AnsService::Text topicId = topic ? topic->topicId : std::nullopt;
  return [weak, service = ansService, topicId, type, page]() -> ApplyStep {
    if (!service || !page) return {};
    AnsService::PagePtr answer = service->loadTopicQuestionsByTopicId(topicId, page);
    return pageStep(weak, &AnsTopicDetailContentViewController::quesList, answer, type);
  };
}

long AnsTopicDetailContentViewController::numberOfRowsInSection(pf::TableView&, long) {
  // The extra row is the header, so an empty list still has one row.
  return static_cast<long>(quesList.size()) + 1;
}

std::optional<double> AnsTopicDetailContentViewController::heightForRowAtIndexPath(pf::TableView&,
                                                                                   const pf::IndexPath& indexPath) {
  if (indexPath.row == 0) return AnsTopicViewController::rowHeight();
  return pf::Screen::mainScreen().bounds().height() / 480 * 86;
}

std::shared_ptr<pf::TableViewCell> AnsTopicDetailContentViewController::cellForRowAtIndexPath(
    pf::TableView& tableView, const pf::IndexPath& indexPath) {
  if (indexPath.row == 0) {
    auto cell = ViewUtil::cell<AnsTopicViewCell>(tableView);
    if (auto label = cell->topicTitleLabel.lock()) label->setText(topic ? topic->content.value_or("") : "");
    // The total comes from currentPage and is cast to int for %d; it is 0 without a page.
    const long long total = currentPage ? currentPage->total : 0;
    if (auto label = cell->topicCountLabel.lock()) label->setText(pf::format("%d个问题", static_cast<int>(total)));
    return cell;
  }
  auto cell = ViewUtil::cell<AnsQuesListCell>(tableView);
  // Row 0 returned above, so row - 1 is never negative here. An index past the list draws a blank
  // row.
  const size_t index = static_cast<size_t>(indexPath.row - 1);
  const auto question = index < quesList.size() ? quesList[index] : nullptr;
  const auto asker = question ? question->user : nullptr;
  if (auto label = cell->questionContentLabel.lock()) label->setText(question ? question->title.value_or("") : "");
  if (auto label = cell->quizerLabel.lock()) label->setText(asker ? asker->nickName.value_or("") : "");
  if (auto label = cell->quizTimeLabel.lock())
    label->setText(question ? CommonUtil::parseStringResultOfDate(question->createTime, "yyyy-MM-dd").value_or("") : "");
  if (auto label = cell->answerQtyLabel.lock())
    label->setText(pf::format("%lld", question ? question->answerCount : 0LL));
  if (auto picture = cell->userImgView.lock()) {
    auto placeholder = pf::Image::named(kUserPlaceholder, pf::Screen::mainScreen().scale());
    if (asker && asker->userFaceUrl && !asker->userFaceUrl->empty()) {
      ImageViewWebCache::setImageWithURL(picture, pf::Url::parse(*asker->userFaceUrl), placeholder);
    } else {
      ImageViewWebCache::cancelCurrentImageLoad(*picture);
      picture->setImage(placeholder);
    }
  }
  return cell;
}

void AnsTopicDetailContentViewController::didSelectRowAtIndexPath(pf::TableView& tableView,
                                                                  const pf::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  const size_t index = static_cast<size_t>(indexPath.row - 1);
  // For row 0 the index wraps to a huge value, but row < 1 is tested first.
  if (indexPath.row < 1 || index >= quesList.size()) return;
  auto parent = pVC.lock();
  auto navigation = parent ? parent->navigationController() : nullptr;
  // The push goes through the parent's navigation controller, and only while the parent is on top
  // of it.
  if (!navigation || navigation->topViewController() != parent) return;
  auto detail = std::dynamic_pointer_cast<AnsQuesDetailViewController>(
      ViewUtil::viewControllerFromNibOfClass(AnsQuesDetailViewController::kClassName));
  if (!detail) return;
  detail->question = quesList[index];
  navigation->pushViewController(detail, true);
}

}  // namespace app
