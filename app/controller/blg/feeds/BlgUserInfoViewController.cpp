/*
 * Shows one user's profile and opens that user's lists, with both profile looks driven by the
 * statistics object in userStatistics. viewDidLoad picks the own or other look and paints whatever
 * statistics were handed in. viewDidAppear and the refresh button both call loadUserDetail, which
 * fetches fresh figures inside a progress overlay and repaints through loadUserInfo. Follow taps
 * toggle isConcerned through the user service, and onError brings the button back in line when the
 * server reports the state already holds. Each count button pushes a list screen through
 * pushContainer, giving it shownUserId.
 */
#include "app/controller/blg/feeds/BlgUserInfoViewController.h"

#include "app/controller/blg/feeds/BlgAttentionButton.h"
#include "app/controller/blg/feeds/BlgUserInfoViewControllerDelegate.h"
#include "app/controller/blg/feeds/MyAttentionViewController.h"
#include "app/controller/blg/feeds/MyBlogViewController.h"
#include "app/controller/blg/feeds/MyCollectViewController.h"
#include "app/controller/blg/feeds/MyTopicViewController.h"
#include "app/controller/blg/feeds/MyfansViewController.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/model/blg/Statistics.h"
#include "app/service/blg/BlgUserService.h"
#include "app/service/cmn/CommonService.h"
#include "app/util/ViewUtil.h"
#include "core/open/ErrorInfo.h"
#include "core/open/OpenError.h"
#include "core/util/NumberString.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

namespace {

// Loads a bundled picture at the main screen's scale; it is used for the default avatar and for
// every count button's backgrounds.
std::shared_ptr<pf::Image> blgUserInfoPicture(const std::string& name) {
  return pf::Image::named(name, pf::Screen::mainScreen().scale());
}

// A released label outlet is skipped silently, so a missing count label never stops the others
// from being painted.
void blgUserInfoSetCount(const std::weak_ptr<pf::Label>& label, long long count) {
  if (auto shown = label.lock()) shown->setText(StringWithLongLong(count));
}

}  // namespace

BlgUserInfoViewController::BlgUserInfoViewController() = default;
BlgUserInfoViewController::BlgUserInfoViewController(std::string nibName)
    : BlgBaseViewController(std::move(nibName)) {}
BlgUserInfoViewController::~BlgUserInfoViewController() = default;

// Both services report back to this controller as their ServiceDelegate, which is how their
// failures reach onError.
void BlgUserInfoViewController::initService() {
  auto self = sharedAs<ServiceDelegate>();
  commonService = std::make_shared<CommonService>(self);
  userService = std::make_shared<BlgUserService>(self);
}

void BlgUserInfoViewController::viewDidLoad() {
  BlgBaseViewController::viewDidLoad();
  // needBack must already be set by the opener, because the back or menu button is chosen here
  // only once.
  setShowBackBtn(needBack);
  setRightBtnWithBgImageN("BLG_DTOP_refresh_n.png", "BLG_DTOP_refresh_p.png", std::nullopt, std::nullopt);
  const auto signedIn = commonService->getCurrentUserId();
  // With no statistics yet (the own tab before its first load) the own look is chosen; handed
  // statistics for user "u2" while "u1" is signed in give the other look.
  showsOtherUser_ = userStatistics && userStatistics->userId != signedIn;
  setNavgationItemTitle(showsOtherUser_ ? kOtherTitle : kOwnTitle);
  if (auto button = attentionBtn.lock()) button->setHidden(!showsOtherUser_);
  if (auto button = collectBtn.lock()) button->setHidden(showsOtherUser_);
  if (auto label = collectLabel.lock()) label->setHidden(showsOtherUser_);
  if (showsOtherUser_) {
    // The follow state is seeded from the handed statistics only for another user, since the own
    // profile has no follow button.
    isConcerned = userStatistics->userConcerned;
    updateAttentionBtn();
  }
  // Each stem gives a normal and a highlighted background, e.g. "BLG_UINF_collect" becomes
  // "BLG_UINF_collect_n.png" and "BLG_UINF_collect_p.png"; unconnected outlets are skipped.
  const std::pair<std::weak_ptr<pf::Button>, const char*> countButtons[] = {
      {leftUpBtn, "BLG_UINF_leftup"},     {leftDownBtn, "BLG_UINF_leftdown"}, {rightUpBtn, "BLG_UINF_rightup"},
      {rightDownBtn, "BLG_UINF_rightdown"}, {collectBtn, "BLG_UINF_collect"}};
  for (const auto& [weakButton, stem] : countButtons) {
    auto button = weakButton.lock();
    if (!button) continue;
    button->setBackgroundImage(blgUserInfoPicture(std::string(stem) + "_n.png"), pf::Control::kNormal);
    button->setBackgroundImage(blgUserInfoPicture(std::string(stem) + "_p.png"), pf::Control::kHighlighted);
  }
  // Paints the handed statistics at once, so the screen is not blank while the load started in
  // viewDidAppear runs.
  loadUserInfo();
}

void BlgUserInfoViewController::viewDidAppear(bool animated) {
  BlgBaseViewController::viewDidAppear(animated);
  // Only the tab form, which has no back button, lets the module root drag the menu open;
  // pushContainer forbids it again before leaving.
  if (!showBackBtn()) {
    if (auto delegate = blgUserInfoDelegate.lock()) delegate->blgUserInfoViewEnableAppNavigator();
  }
  loadUserDetail(false);
}

std::optional<std::string> BlgUserInfoViewController::shownUserId() {
  // A statistics object with no userId falls back to the signed-in user, just as a missing object
  // does.
  if (userStatistics && userStatistics->userId) return userStatistics->userId;
  return commonService->getCurrentUserId();
}

void BlgUserInfoViewController::rightBtnPressed() {
  loadUserDetail(true);
}

void BlgUserInfoViewController::loadUserDetail(bool learnerAsked) {
  // When ScreenErrors refuses the call, no overlay is shown and nothing is fetched.
  if (!ScreenErrors::callMayStart(*this, learnerAsked)) return;
  auto navigation = navigationController();
  // The overlay covers the navigation controller's view when there is one, so the bar is covered
  // as well.
  auto host = navigation ? navigation->view() : view();
  auto hud = std::make_shared<ProgressHUD>(host->bounds());
  host->addSubview(hud);
  hud->setLabelText(std::string(kLoadingText));
  hud->setRemoveFromSuperViewOnHide(true);
  const auto userId = shownUserId();
  auto service = userService;
  // A shared box carries the result from the background block to the completion block, which are
  // separate closures.
  auto answer = std::make_shared<std::shared_ptr<Statistics>>();
  // Held weakly, so a screen closed during the load is neither kept alive nor updated.
  std::weak_ptr<BlgUserInfoViewController> weak = sharedAs<BlgUserInfoViewController>();
  hud->showAnimated(
      true, [service, userId, answer] { *answer = service->getUserDetailWithUserID(userId); },
      [weak, answer] {
        auto self = weak.lock();
        // A nil answer leaves the old figures on screen; the failure message is left to
        // failureTold.
        if (!self || !*answer) return;
        self->setUserStatistics(*answer);
        self->loadUserInfo();
      },
      failureTold(ScreenErrors::kLoadFailed));
}

void BlgUserInfoViewController::loadUserInfo() {
  if (!userStatistics) return;
  // An absent or empty face URL keeps the current image; otherwise the web cache loads it, with
  // the big default avatar as placeholder.
  if (auto picture = userPic.lock(); picture && userStatistics->faceUrl && !userStatistics->faceUrl->empty())
    ImageViewWebCache::setImageWithURL(picture, pf::Url::parse(*userStatistics->faceUrl),
                                       blgUserInfoPicture("BLG_UINF_user_def_big.png"));
  if (auto name = userName.lock()) name->setText(userStatistics->nickName.value_or(""));
  blgUserInfoSetCount(leftUpLabel, userStatistics->attentionCount);
  blgUserInfoSetCount(leftDownLabel, userStatistics->blogCount);
  blgUserInfoSetCount(rightUpLabel, userStatistics->attentionedCount);
  blgUserInfoSetCount(rightDownLabel, userStatistics->conceredTopicCount);
  blgUserInfoSetCount(collectLabel, userStatistics->collectedBlogCount);
}

void BlgUserInfoViewController::attentionBtnPressed() {
  // The follow call runs synchronously here, and isConcerned flips only when it reports success.
  if (!userStatistics) return;
  const bool done = isConcerned ? userService->cancelFollowWithID(userStatistics->userId)
                                : userService->followUserWithID(userStatistics->userId);
  if (done) isConcerned = !isConcerned;
  // The button is repainted even after a failure, because onError may already have changed
  // isConcerned during the call.
  updateAttentionBtn();
  // The shown user's fans count changed with the follow: the profile reads it again at once.
  if (done) rightBtnPressed();
}

void BlgUserInfoViewController::updateAttentionBtn() {
  if (auto button = attentionBtn.lock()) BlgAttentionButton::show(*button, isConcerned);
}

// Builds the list screen from its interface file by Container::kClassName; with no navigation
// controller, or a controller of another class, nothing is pushed.
template <typename Container>
void BlgUserInfoViewController::pushContainer() {
  auto navigation = navigationController();
  auto container =
      std::dynamic_pointer_cast<Container>(ViewUtil::viewControllerFromNibOfClass(Container::kClassName));
  if (!navigation || !container) return;
  // Before the first load the own profile has no statistics yet: its lists are the signed-in user's.
  container->userID = shownUserId();
  container->parentController = parentController;
  container->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(container, true);
  // Forbids dragging the menu open while the pushed list is on top; viewDidAppear allows it again
  // on return to the tab.
  disableAppNavigator();
}

void BlgUserInfoViewController::leftUpBtnPressed() { pushContainer<MyAttentionViewController>(); }
void BlgUserInfoViewController::leftDownBtnPressed() { pushContainer<MyBlogViewController>(); }
void BlgUserInfoViewController::rightUpBtnPressed() { pushContainer<MyfansViewController>(); }
void BlgUserInfoViewController::rightDownBtnPressed() { pushContainer<MyTopicViewController>(); }
void BlgUserInfoViewController::collectBtnPressed() { pushContainer<MyCollectViewController>(); }

void BlgUserInfoViewController::disableAppNavigator() {
  if (auto delegate = blgUserInfoDelegate.lock()) delegate->blgUserInfoViewDisableAppNavigator();
}

void BlgUserInfoViewController::onError(const pf::ErrorPtr& error, const std::string& requestUri) {
  // Session errors are dealt with by the base class, and nothing more is done for them.
  if (handleSessionError(error)) return;
  auto info = error ? OpenError::firstOrDefaultErrorInfo(*error) : nullptr;
  if (!info) return;
  // For follow and cancel requests, these codes mean the server already holds that state, so the
  // button is set to match instead of staying stale.
  if (requestUri == kFollowUri || requestUri == kCancelFollowUri) {
    if (info->errorCode == kFollowedCode) {
      isConcerned = true;
      updateAttentionBtn();
    } else if (info->errorCode == kCancelFollowedCode) {
      isConcerned = false;
      updateAttentionBtn();
    }
  }
  // The message is shown only when the error info carries a cause.
  if (info->cause) showErrorInfoWithMessage(*info->cause);
}

}  // namespace app
