/*
 * Feeds the base table controller. pageFetch hands the base a call to TopicService for a page, and
 * showPage gathers the returned rows into topicsArr, which the table callbacks read. Selecting a
 * row tells the container, then pushes a TopicDetailViewController built from the topic's id and
 * title.
 */
#include "app/controller/blg/detail/BlgTopicTableViewController.h"

#include "app/controller/blg/detail/BlgTopicCell.h"
#include "app/controller/blg/detail/TopicDetailViewController.h"
#include "app/model/blg/Topic.h"
#include "app/service/blg/TopicService.h"
#include "app/util/ViewUtil.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"

namespace app {

BlgTopicTableViewController::BlgTopicTableViewController() = default;
BlgTopicTableViewController::~BlgTopicTableViewController() = default;

void BlgTopicTableViewController::initService() {
  topicService = std::make_shared<TopicService>(sharedAs<ServiceDelegate>());
}

BlgBaseTableViewController::PageFetch BlgTopicTableViewController::pageFetch() const {
  // The service pointer is captured by value, so the fetch keeps the service alive on its own.
  return [service = topicService](const std::shared_ptr<Page>& page) { return service->getAllTopicListWithPage(page); };
}

void BlgTopicTableViewController::showPage(const pf::ArrayPtr& rows, bool more) {
  // A refresh (more false) starts a new array and drops the old rows, while a next page appends.
  // For example, 20 rows plus a 20-row next page give 40; a later refresh leaves only its own 20.
  if (!more || !topicsArr) topicsArr = std::make_shared<pf::Array>();
  topicsArr->insert(topicsArr->end(), rows->begin(), rows->end());
}

long BlgTopicTableViewController::numberOfRowsInSection(pf::TableView&, long) {
  return topicsArr ? static_cast<long>(topicsArr->size()) : 0;
}

std::shared_ptr<pf::TableViewCell> BlgTopicTableViewController::cellForRowAtIndexPath(pf::TableView& tableView,
                                                                                     const pf::IndexPath& indexPath) {
  auto cell = reusableCell<BlgTopicCell>(&tableView);
  std::shared_ptr<Topic> topic;
  // An index outside the array gives an empty title instead of letting at() throw.
  if (topicsArr && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < topicsArr->size())
    topic = topicsArr->at(indexPath.row).objectAs<Topic>();
  if (auto title = cell->titleLabel.lock()) title->setText(topic ? topic->title.value_or("") : "");
  return cell;
}

std::optional<double> BlgTopicTableViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath&) {
  if (pf::Device::currentDevice().userInterfaceIdiom() != pf::Device::Idiom::Pad) return kRowHeight;
  // On a tablet the row height scales with the screen: a screen 1024 points tall gives 1024 / 480
  // * 55 ≈ 117.3.
  return pf::Screen::mainScreen().bounds().height() / 480 * kRowHeight;
}

void BlgTopicTableViewController::didSelectRowAtIndexPath(pf::TableView& tableView, const pf::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (!topicsArr || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= topicsArr->size()) return;
  auto topic = topicsArr->at(indexPath.row).objectAs<Topic>();
  if (!topic) return;
  // The container is told before the push; the topics tab uses this call to lock the side panel.
  if (auto container = baseTableViewDelegate.lock()) container->tableViewDidSelectRow(indexPath);
  auto detail = std::dynamic_pointer_cast<TopicDetailViewController>(
      ViewUtil::viewControllerFromNibOfClass(TopicDetailViewController::kClassName));
  auto navigation = navigationController();
  // Nothing is pushed when the interface file yields no detail controller or the list sits in no
  // navigation controller.
  if (!detail || !navigation) return;
  detail->topicID = topic->topicId;
  detail->topicName = topic->title;
  detail->parentController = parentController;
  detail->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(detail, true);
}

}  // namespace app
