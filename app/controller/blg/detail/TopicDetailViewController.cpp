/*
 * Builds one topic's screen. On load it shows the name, installs the action bar, embeds a
 * TopicDetailTableViewController for topicID, refreshes it and asks TopicService whether the topic
 * is followed. actions_ holds the follow state and the switch item's title; follow flips it, and
 * onError feeds it each failed request's URI and error code. The write item pushes a composer with
 * the topic name filled in.
 */
#include "app/controller/blg/detail/TopicDetailViewController.h"

#include "app/controller/blg/detail/TopicDetailTableViewController.h"
#include "app/controller/blg/detail/WriteBlogViewController.h"
#include "app/controller/cmn/CmnEmbeddedChild.h"
#include "app/service/blg/TopicService.h"
#include "app/util/ViewUtil.h"
#include "core/open/OpenError.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/RefreshControl.h"
#include "platform/ui/controls/TabBarItem.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"

namespace app {

namespace {

// The switch's two titles, two success messages, two request URIs and two error codes, given to
// actions_ by both constructors.
constexpr BlgActionBar::Switch kTopicDetailFollow{"关注此话题",
                                                  "取消关注此话题",
                                                  "关注成功!",
                                                  "取消关注成功!",
                                                  TopicDetailViewController::kFollowUri,
                                                  TopicDetailViewController::kCancelFollowUri,
                                                  TopicDetailViewController::kFollowedCode,
                                                  TopicDetailViewController::kCancelFollowedCode};

}  // namespace

TopicDetailViewController::TopicDetailViewController() : actions_(kTopicDetailFollow) {}
TopicDetailViewController::TopicDetailViewController(std::string nibName)
    : BlgBaseViewController(std::move(nibName)), actions_(kTopicDetailFollow) {}

TopicDetailViewController::~TopicDetailViewController() = default;

void TopicDetailViewController::initService() {
  topicService = std::make_shared<TopicService>(sharedAs<ServiceDelegate>());
}

void TopicDetailViewController::viewDidLoad() {
  BlgBaseViewController::viewDidLoad();
  setNavgationItemTitle(kTitle);
  if (auto title = titleLabel.lock()) title->setText(topicName.value_or(""));
  setRightBtnWithBgImageN("BLG_DTOP_refresh_n.png", "BLG_DTOP_refresh_p.png", std::nullopt, std::nullopt);
  installActionBar();
  auto list = std::make_shared<TopicDetailTableViewController>();
  CmnEmbeddedChild::embed(*this, list, listContainer.lock());
  list->topicID = topicID;
  list->parentController = parentController;
  detailTableViewCon = list;
  // The list must be embedded and stored in detailTableViewCon before this call, because
  // rightBtnPressed does nothing without it.
  rightBtnPressed();
  // Asked even offline: a failure reaches onError, which shows its cause.
  actions_.setOn(topicService->isFollowedTopicWithID(topicID));
}

void TopicDetailViewController::installActionBar() {
  auto bar = actionBar.lock();
  if (!bar) return;
  actions_.install(*bar,
                   {std::make_shared<pf::TabBarItem>(std::string(kTopicDetailFollow.offTitle), nullptr, kFollowTag),
                    std::make_shared<pf::TabBarItem>(std::string("写微博"), nullptr, kWriteTag)},
                   kFollowTag, sharedAs<pf::TabBarDelegate>());
}

void TopicDetailViewController::rightBtnPressed() {
  auto list = detailTableViewCon.lock();
  if (!list) return;
  list->willBeginRefreshData();
  auto table = list->tableView();
  const auto control = list->refreshControl();
  // Scrolls up by the refresh control's height so its area comes into view during the load; with
  // no control the offset is 0.
  table->setContentOffset(pf::Point(0, -(control ? control->frame().height() : 0)), true);
  list->refreshData();
}

void TopicDetailViewController::didSelectItem(pf::TabBar& tabBar, pf::TabBarItem& item) {
  if (item.tag() == kFollowTag) follow();
  if (item.tag() == kWriteTag) write();
  // The two tags are checked separately and any other tag does nothing, but the selection is
  // cleared for every item.
  actions_.clearSelectionSoon(tabBar);
}

void TopicDetailViewController::follow() {
  // flip hands the lambda the state to reach: true follows, false cancels; a message flip returns
  // is shown.
  const auto message = actions_.flip([this](bool turnOn) {
    return turnOn ? topicService->followTopicWithID(topicID) : topicService->cancelFollowTopicWithID(topicID);
  });
  if (message) showErrorInfoWithMessage(*message);
}

void TopicDetailViewController::write() {
  auto composer = std::dynamic_pointer_cast<WriteBlogViewController>(
      ViewUtil::viewControllerFromNibOfClass(WriteBlogViewController::kClassName));
  auto navigation = navigationController();
  if (!composer || !navigation) return;
  composer->topicText = topicName;
  composer->parentController = parentController;
  navigation->pushViewController(composer, true);
}

void TopicDetailViewController::onError(const pf::ErrorPtr& error, const std::string& requestUri) {
  // A session error is left to the base and goes no further.
  if (handleSessionError(error)) return;
  auto info = error ? OpenError::firstOrDefaultErrorInfo(*error) : nullptr;
  if (!info) return;
  // actions_ gets the URI and code of every failure that carries error info, including the follow
  // query, before any cause is shown.
  actions_.takeError(requestUri, info->errorCode);
  if (info->cause) showErrorInfoWithMessage(*info->cause);
}

}  // namespace app
