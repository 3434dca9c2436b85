/*
 * Lists either all topics or the learner's followed topics, chosen by the view type that
 * setViewType stores together with the title and left button. viewDidLoad creates the service and
 * HUD, sets the empty-list picture and starts a refresh. requestData hands back work that loads
 * away from the main thread and returns a step that writes topicInfoList. In the followed variant
 * each row's switch calls clickTopic, which follows or unfollows and brings the matching visible
 * switches into line with the result. A row tap pushes the topic's detail, but only while this
 * list is on top of its navigation stack.
 */
#include "app/controller/ans/AnsTopicViewController.h"

#include "app/controller/ans/AnsMainViewController.h"
#include "app/controller/ans/AnsTabBar.h"
#include "app/controller/ans/AnsTopicDetailViewController.h"
#include "app/controller/ans/AnsTopicFocusCell.h"
#include "app/controller/ans/AnsTopicViewCell.h"
#include "app/controller/cmn/CmnNaviBtnItem.h"
#include "app/model/ans/QuestionTopic.h"
#include "app/model/cmn/Page.h"
#include "app/service/ans/AnsService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/Format.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/views/Label.h"
#include "ui/deck/PanelDeckController.h"

namespace app {

AnsTopicViewController::AnsTopicViewController() = default;
AnsTopicViewController::AnsTopicViewController(std::string nibName) : AnsBaseTableViewController(std::move(nibName)) {}
AnsTopicViewController::~AnsTopicViewController() = default;

double AnsTopicViewController::rowHeight() {
  if (pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad)
    return pf::Screen::mainScreen().bounds().height() / 480 * 50;
  return 50;
}

void AnsTopicViewController::setViewType(int viewType) {
  viewType_ = viewType;
  // The button closures capture a weak pointer, so they do not keep the controller alive.
  std::weak_ptr<AnsTopicViewController> weak = sharedAs<AnsTopicViewController>();
  if (viewType == kAllTopics) {
    setNavgationItemTitle("话题");
    // The deck is looked up at the tap: the list is not inside it yet.
    auto menu = std::make_shared<CmnNaviBtnItem>("CMN_BASE_menu_n.png", "CMN_BASE_menu_p.png", std::nullopt,
                                                 std::nullopt, weak, [weak] {
                                                   if (auto self = weak.lock()) self->toggleMenu();
                                                 });
    menu->setItemSize(pf::Size(38, 30));
    navigationItem()->setLeftBarButtonItem(menu);
    return;
  }
  // A view type other than these two gets the back button but no title.
  if (viewType == kMyTopics) setNavgationItemTitle("我的话题");
  auto back = std::make_shared<CmnNaviBtnItem>("CMN_BASE_btn_n.png", "CMN_BASE_btn_p.png", std::nullopt, "返回", weak,
                                               [weak] {
                                                 if (auto self = weak.lock()) self->goback();
                                               });
  navigationItem()->setLeftBarButtonItem(back);
}

void AnsTopicViewController::toggleMenu() {
  if (auto deck = AnsMainViewController::deckOfTab(*this)) deck->toggleLeftView();
}

bool AnsTopicViewController::isOnTop() const {
  auto navigation = navigationController();
  // Compares the top controller's raw pointer with this object.
  return navigation && navigation->topViewController().get() == this;
}

void AnsTopicViewController::goback() {
  // Pops only while this list is on top, so a tap on a screen that is already covered pops
  // nothing.
  if (auto navigation = navigationController(); navigation && isOnTop()) navigation->popViewControllerAnimated(true);
}

void AnsTopicViewController::viewDidLoad() {
  AnsBaseTableViewController::viewDidLoad();
  answerService = std::make_shared<AnsService>(sharedAs<ServiceDelegate>());
  topicInfoList.clear();
  resultHUD = ProgressHUD::initWithView(view());
  view()->addSubview(resultHUD);
  resultHUD->setMode(ProgressHUD::kCustomView);
  // The empty-list picture and text are set before the first load.
  resetNodataViewImageName(kNoTopicImage, kNoTopicText);
  refreshData();
}

AnsTopicViewController::Request AnsTopicViewController::requestData(int type, std::shared_ptr<Page> page) {
  // Any other view type asks for no load.
  if (viewType_ != kAllTopics && viewType_ != kMyTopics) return {};
  std::weak_ptr<AnsTopicViewController> weak = sharedAs<AnsTopicViewController>();
  // The outer closure runs away from the main thread. It touches only its captured copies of the
  // service, view type, load type and page, never the controller's members. Only the step it
  // returns writes the list.
  return [weak, service = answerService, viewType = viewType_, type, page]() -> ApplyStep {
    if (!service) return {};
    if (viewType == kMyTopics) {
      // The followed list comes whole, whatever the page or load type.
      auto topics = service->loadMyConcernedTopics();
      return [weak, topics] {
        auto self = weak.lock();
        if (!self) return;
        // A load that returns no value leaves the list empty.
        self->topicInfoList = topics.value_or(std::vector<std::shared_ptr<QuestionTopic>>());
        // Followed when listed; from here on the switch and the flag agree.
        for (const auto& topic : self->topicInfoList)
          if (topic) topic->isFocused = true;
      };
    }
    // All topics are paged, with no search text.
    AnsService::PagePtr answer = service->loadLatestTopicsBySearchText(std::nullopt, page);
    return pageStep(weak, &AnsTopicViewController::topicInfoList, answer, type);
  };
}

void AnsTopicViewController::clickTopic(const std::shared_ptr<QuestionTopic>& topic) {
  if (!topic || !answerService) return;
  std::string prompt;
  if (topic->isFocused) {
    const bool ok = answerService->cancelFollowTopicById(topic->topicId);
    // For a followed topic, a successful unfollow clears the flag and shows kUnfollowed, while a
    // refused one keeps it set and shows kUnfollowFailed. The else branch mirrors this for
    // following.
    topic->isFocused = !ok;
    prompt = ok ? kUnfollowed : kUnfollowFailed;
  } else {
    const bool ok = answerService->followTopicById(topic->topicId);
    topic->isFocused = ok;
    prompt = ok ? kFollowed : kFollowFailed;
  }
  // The switch already shows the tap; a refused call puts it back.
  for (const auto& visible : tableView()->visibleCells())
    if (auto cell = std::dynamic_pointer_cast<AnsTopicFocusCell>(visible); cell && cell->selectTopic == topic)
      cell->setFocused(topic->isFocused);
  resultHUD->setLabelText(prompt);
  resultHUD->show(true);
  resultHUD->hide(true, 1.0);
}

void AnsTopicViewController::hideAnsTabBar(bool hidden) {
  // Looks among the subviews of the tab bar controller's container view and hides or shows every
  // AnsTabBar there. Nothing changes when there is no tab bar controller or no container.
  auto tabs = tabBarController();
  auto container = tabs ? tabs->view()->superview() : nullptr;
  if (!container) return;
  for (const auto& subview : container->subviews())
    if (auto bar = std::dynamic_pointer_cast<AnsTabBar>(subview)) bar->setHidden(hidden);
}

long AnsTopicViewController::numberOfRowsInSection(pf::TableView&, long) {
  // The section is ignored: every topic is a row of one list.
  return static_cast<long>(topicInfoList.size());
}

std::optional<double> AnsTopicViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath&) {
  return rowHeight();
}

std::shared_ptr<pf::TableViewCell> AnsTopicViewController::cellForRowAtIndexPath(pf::TableView& tableView,
                                                                                 const pf::IndexPath& indexPath) {
  // A row outside the list gets no topic and is drawn blank, with a count of 0.
  const bool inside = indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < topicInfoList.size();
  const auto topic = inside ? topicInfoList[indexPath.row] : nullptr;
  if (viewType_ == kMyTopics) {
    auto cell = ViewUtil::cell<AnsTopicFocusCell>(tableView);
    cell->setFocused(topic && topic->isFocused);
    cell->selectTopic = topic;
    if (auto label = cell->topicTittleLabel.lock()) label->setText(topic ? topic->content.value_or("") : "");
    // The delegate is set again on every use, because cells are reused.
    cell->delegate = sharedAs<AnsTopicViewController>();
    return cell;
  }
  auto cell = ViewUtil::cell<AnsTopicViewCell>(tableView);
  if (auto label = cell->topicTitleLabel.lock()) label->setText(topic ? topic->content.value_or("") : "");
  if (auto label = cell->topicCountLabel.lock()) label->setText(pf::format("%d个问题", topic ? topic->questionCount : 0));
  return cell;
}

void AnsTopicViewController::didSelectRowAtIndexPath(pf::TableView& tableView, const pf::IndexPath& indexPath) {
  // The row is deselected first, even when the tap is then ignored.
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= topicInfoList.size()) return;
  auto navigation = navigationController();
  // While another screen covers the list, a tap pushes nothing.
  if (!navigation || !isOnTop()) return;
  auto detail = std::dynamic_pointer_cast<AnsTopicDetailViewController>(
      ViewUtil::viewControllerFromNibOfClass(AnsTopicDetailViewController::kClassName));
  if (!detail) return;
  detail->topic = topicInfoList[indexPath.row];
  // The detail is pushed with the bottom bar hidden.
  detail->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(detail, true);
}

}  // namespace app
