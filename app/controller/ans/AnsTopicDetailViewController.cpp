/*
 * Builds the topic detail screen from a content list and an action bar, and handles that bar's two
 * items. viewDidLoad creates the service, gives the list the topic and this screen as the one
 * whose stack it pushes on, sizes the list to fill the space above the bar, and adds a result HUD.
 * Each appearance and each follow tap re-reads the follow state from the service and retitles the
 * follow item. The ask item pushes a question form that gets the list as bVC and this screen as
 * delegate. resetNumber adds one to the topic's question count.
 */
#include "app/controller/ans/AnsTopicDetailViewController.h"

#include "app/controller/ans/AnsQuesQuizViewController.h"
#include "app/controller/ans/AnsTopicDetailContentViewController.h"
#include "app/controller/ans/AnsTopicTabBar.h"
#include "app/controller/ans/AnsTopicViewController.h"
#include "app/model/ans/QuestionTopic.h"
#include "app/service/ans/AnsService.h"
#include "app/util/ViewUtil.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"

namespace app {

AnsTopicDetailViewController::AnsTopicDetailViewController() = default;
AnsTopicDetailViewController::AnsTopicDetailViewController(std::string nibName)
    : BaseViewController(std::move(nibName)) {}
AnsTopicDetailViewController::~AnsTopicDetailViewController() = default;

void AnsTopicDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto self = sharedAs<AnsTopicDetailViewController>();
  ansService = std::make_shared<AnsService>(std::weak_ptr<ServiceDelegate>(self));
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  const double barHeight = 56;
  // The bar sits 56 high at the bottom, and the list ends where the bar starts. That point is the
  // screen height less the bar, a further 44 and the status bar. For example, a 480-high screen
  // with a 20-high status bar gives 480 - 56 - 44 - 20 = 360.
  const double barY = screen.height() - barHeight - 44 - pf::Application::sharedApplication().statusBarFrame().height();

  tdCVC = std::dynamic_pointer_cast<AnsTopicDetailContentViewController>(
      ViewUtil::viewControllerFromNibOfClass(AnsTopicDetailContentViewController::kClassName));
  // The topic and pVC are handed over before the list's view is first asked for and added.
  tdCVC->topic = topic;
  // pVC is a weak pointer, so the list does not keep this screen alive.
  tdCVC->pVC = self;
  addChildViewController(tdCVC);
  tdCVC->view()->setFrame(pf::Rect(0, 0, screen.width(), barY));
  view()->addSubview(tdCVC->view());

  tpTabBar = ViewUtil::view<AnsTopicTabBar>();
  tpTabBar->setFrame(pf::Rect(0, barY, screen.width(), barHeight));
  tpTabBar->delegete = std::weak_ptr<AnsTabBarDelegate>(self);
  // A flexible width and top margin keep the bar across the full width and pinned to the bottom
  // when the view resizes.
  tpTabBar->setAutoresizingMask(pf::View::kFlexibleWidth | pf::View::kFlexibleTopMargin);
  view()->addSubview(tpTabBar);

  // The HUD is added last, so it lies above both the list and the bar.
  resultHUD = ProgressHUD::initWithView(view());
  resultHUD->setMode(ProgressHUD::kCustomView);
  view()->addSubview(resultHUD);
}

void AnsTopicDetailViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The follow state is read again on every appearance, so a change made on another screen shows
  // here.
  checkTopicHasBeenFocused();
}

void AnsTopicDetailViewController::checkTopicHasBeenFocused() {
  // Returns without doing anything before viewDidLoad has created the service, or when no topic
  // was set.
  if (!topic || !ansService) return;
  topic->isFocused = ansService->isAttentionTopic(topic->topicId);
  // The follow item reads "取消关注" while the topic is followed and "加关注" when it is not.
  if (tpTabBar) tpTabBar->setItemTitle(topic->isFocused ? kUnfollowTitle : kFollowTitle, kFollowItem);
}

void AnsTopicDetailViewController::resetNumber() {
  // This is the question form's delegate hook. It changes only the shared topic object's count.
  if (topic) ++topic->questionCount;
}

void AnsTopicDetailViewController::ansTabBarDidSelectedItemAtIndex(int index) {
  if (!topic) return;
  if (index == kAskItem) {
    auto navigation = navigationController();
    auto ask = std::dynamic_pointer_cast<AnsQuesQuizViewController>(
        ViewUtil::viewControllerFromNibOfClass(AnsQuesQuizViewController::kClassName));
    // When either the navigation controller or the form is missing, nothing is pushed.
    if (!navigation || !ask) return;
    ask->bVC = tdCVC;
    ask->delegate = sharedAs<AnsTopicDetailViewController>();
    ask->topicName = topic->content;
    navigation->pushViewController(ask, true);
    return;
  }
  // Any index other than the ask item and the follow item is ignored.
  if (index != kFollowItem) return;
  const bool followed = topic->isFocused;
  // The call's result picks one of four prompts. For example, a followed topic whose unfollow
  // succeeds shows kUnfollowed, and one whose unfollow fails shows kUnfollowFailed. The flag
  // itself is not set from the result: it is re-read from the service at the end.
  const bool ok = followed ? ansService->cancelFollowTopicById(topic->topicId) : ansService->followTopicById(topic->topicId);
  const char* prompt = followed ? (ok ? AnsTopicViewController::kUnfollowed : AnsTopicViewController::kUnfollowFailed)
                                : (ok ? AnsTopicViewController::kFollowed : AnsTopicViewController::kFollowFailed);
  resultHUD->setLabelText(std::string(prompt));
  resultHUD->show(true);
  // The prompt shows at once and is hidden with a 1.0 delay.
  resultHUD->hide(true, 1.0);
  checkTopicHasBeenFocused();
}

}  // namespace app
