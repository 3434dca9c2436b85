/*
 * Drives the blog detail screen. On load it embeds the one-row list, hands it the parent
 * controller and the blog, shows the author from the handed blog and, when online, fetches a fresh
 * copy through WorkHop. showFresh puts the fresh blog into both this screen and the list, then
 * redraws the author and the collect state. The action bar is built by BlgActionBar around
 * kBlgDetailCollect, and didSelectItem routes its four tags. onError shows a failed read of the
 * blog only on a connection failure; other failures go to the action bar by URI and error code.
 */
#include "app/controller/blg/detail/BlgDetailViewController.h"

#include "app/controller/blg/detail/BlgCommentEditViewController.h"
#include "app/controller/blg/detail/BlgDetailTableViewController.h"
#include "app/controller/blg/feeds/BlgUserInfoViewController.h"
#include "app/controller/cmn/CmnEmbeddedChild.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/model/blg/Blog.h"
#include "app/model/blg/Statistics.h"
#include "app/service/blg/BlgService.h"
#include "app/service/blg/BlgUserService.h"
#include "app/util/ViewUtil.h"
#include "core/open/OpenError.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/WorkHop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/TabBarItem.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

namespace {

// Labels, messages, both request URIs and both result codes of the collect switch.
// installActionBar uses offTitle as the collect item's starting label.
constexpr BlgActionBar::Switch kBlgDetailCollect{"收藏",
                                                 "取消收藏",
                                                 "收藏成功!",
                                                 "取消收藏成功!",
                                                 BlgDetailViewController::kCollectUri,
                                                 BlgDetailViewController::kCancelCollectUri,
                                                 BlgDetailViewController::kCollectedCode,
                                                 BlgDetailViewController::kCancelCollectedCode};

}  // namespace

// Both constructors give actions_ the same switch. The nib-name one is what the registered screen
// factory calls.
BlgDetailViewController::BlgDetailViewController() : actions_(kBlgDetailCollect) {}
BlgDetailViewController::BlgDetailViewController(std::string nibName)
    : BlgBaseViewController(std::move(nibName)), actions_(kBlgDetailCollect) {}

BlgDetailViewController::~BlgDetailViewController() = default;

// Both services get this screen as their ServiceDelegate.
void BlgDetailViewController::initService() {
  auto self = sharedAs<ServiceDelegate>();
  blogService = std::make_shared<BlgService>(self);
  blogUserService = std::make_shared<BlgUserService>(self);
}

// The list is embedded before it gets the parent and the blog. It is reloaded only after both are
// set, so its row fills from this blog. With no blog, the author is not filled and loadDataOnline
// returns at once.
void BlgDetailViewController::viewDidLoad() {
  BlgBaseViewController::viewDidLoad();
  setNavgationItemTitle(kTitle);
  installActionBar();
  auto list = std::make_shared<BlgDetailTableViewController>();
  CmnEmbeddedChild::embed(*this, list, listContainer.lock());
  list->setParentController(parentController);
  list->setCurrentBlog(blog);
  list->tableView()->reloadData();
  // Held weakly, so each later use locks it and skips the list if it is gone.
  detailTableViewController = list;
  // The handed blog's author shows until a fresh copy arrives, offline too.
  if (blog) initUserInfo();
  if (CommonUtil::isOnline()) loadDataOnline();
}

void BlgDetailViewController::viewWillAppear(bool animated) {
  BlgBaseViewController::viewWillAppear(animated);
  // takeSent is evaluated first, so the sent flag is consumed even when offline, and in that case
  // no refetch follows.
  if (sentWatcher_.takeSent() && CommonUtil::isOnline()) loadDataOnline();
}

void BlgDetailViewController::installActionBar() {
  auto bar = actionBar.lock();
  if (!bar) return;
  // The tags are the ActionTag values didSelectItem switches on, and install is given kCollectTag
  // to mark the collect item.
  const std::pair<const char*, int> titles[] = {{"刷新", kRefreshTag},
                                                {"转发", kRepostTag},
                                                {"评论", kCommentTag},
                                                {kBlgDetailCollect.offTitle, kCollectTag}};
  std::vector<std::shared_ptr<pf::TabBarItem>> items;
  // The items carry a title and tag but no image.
  for (const auto& [title, tag] : titles)
    items.push_back(std::make_shared<pf::TabBarItem>(std::string(title), nullptr, tag));
  actions_.install(*bar, std::move(items), kCollectTag, sharedAs<pf::TabBarDelegate>());
}

void BlgDetailViewController::loadData() {
  if (ScreenErrors::callMayStart(*this, true)) loadDataOnline();
}

void BlgDetailViewController::loadDataOnline() {
  if (!blog) return;
  // The work captures only the service and the blog id, by value, so it never touches the screen.
  // WorkHop hands the screen to the completion, which passes the result to showFresh.
  pf::WorkHop<BlgDetailViewController>(sharedAs<BlgDetailViewController>())
      .run([service = blogService, blogId = blog->blogId] { return service->getBlogWithBlogID(blogId); },
           [](BlgDetailViewController& screen, const std::shared_ptr<Blog>& fresh) {
             screen.showFresh(fresh);
           },
           // Silent as a failed load of the blog is; the log has what was thrown.
           [](BlgDetailViewController&, const pf::HopFailure&) {});
}

void BlgDetailViewController::showFresh(const std::shared_ptr<Blog>& fresh) {
  // A null result leaves the copy already shown.
  if (!fresh) return;
  setBlog(fresh);
  initUserInfo();
  // If the list is gone, only this screen's blog and header update.
  if (auto list = detailTableViewController.lock()) {
    list->setCurrentBlog(fresh);
    list->tableView()->reloadData();
  }
}

// Reads blog without a null check; every call here comes after blog is known to be set.
void BlgDetailViewController::initUserInfo() {
  if (auto picture = userPic.lock()) {
    // An absent or empty picture string gives no URL, so the default avatar, scaled to the main
    // screen, is used.
    const auto url = blog->userPic && !blog->userPic->empty() ? pf::Url::parse(*blog->userPic) : std::nullopt;
    ImageViewWebCache::setImageWithURL(picture, url,
                                       pf::Image::named("BLG_BASE_user_def_s.png", pf::Screen::mainScreen().scale()));
  }
  if (auto name = userName.lock()) name->setText(blog->nickName.value_or(""));
  // The collect item follows the blog's collected flag each time a blog is shown.
  actions_.setOn(blog->collected);
}

void BlgDetailViewController::didSelectItem(pf::TabBar& tabBar, pf::TabBarItem& item) {
  // Repost reuses the list's handler, so the bar and the row's button share one path. Comment
  // builds a new editor each time and needs a blog and a nib-built editor. Unknown tags do
  // nothing. Every selection is cleared afterwards.
  switch (item.tag()) {
    case kRefreshTag:
      loadData();
      break;
    case kRepostTag:
      if (auto list = detailTableViewController.lock()) list->broadcastCurrentBlogBtnPressed();
      break;
    case kCommentTag:
      if (auto editor = std::dynamic_pointer_cast<BlgCommentEditViewController>(
              ViewUtil::viewControllerFromNibOfClass(BlgCommentEditViewController::kClassName));
          editor && blog) {
        editor->blogID = blog->blogId;
        editor->parentController = parentController;
        if (auto navigation = navigationController()) navigation->pushViewController(editor, true);
      }
      break;
    case kCollectTag:
      collect();
      break;
    default:
      break;
  }
  actions_.clearSelectionSoon(tabBar);
}

void BlgDetailViewController::collect() {
  if (!blog) return;
  // actions_.flip calls the lambda with the direction to take and yields an optional message to
  // show.
  const auto message = actions_.flip([this](bool turnOn) {
    return turnOn ? blogService->collectBlogWithBlogID(blog->blogId)
                  : blogService->cancelCollectBlogWithBlogID(blog->blogId);
  });
  if (message) showErrorInfoWithMessage(*message);
}

void BlgDetailViewController::showUserInfo() {
  if (!blog) return;
  // A null statistics result opens no profile. The profile is told it needs a back button and gets
  // the same parent controller.
  auto statistics = blogUserService->getUserDetailWithUserID(blog->createBy);
  if (!statistics) return;
  auto profile = std::dynamic_pointer_cast<BlgUserInfoViewController>(
      ViewUtil::viewControllerFromNibOfClass(BlgUserInfoViewController::kClassName));
  auto navigation = navigationController();
  if (!profile || !navigation) return;
  profile->needBack = true;
  profile->setUserStatistics(statistics);
  profile->parentController = parentController;
  navigation->pushViewController(profile, true);
}

void BlgDetailViewController::onError(const pf::ErrorPtr& error, const std::string& requestUri) {
  // Session errors are handled first and end here. A null error, or one without error info, is
  // then dropped silently.
  if (handleSessionError(error)) return;
  auto info = error ? OpenError::firstOrDefaultErrorInfo(*error) : nullptr;
  if (!info) return;
  if (requestUri == kGetUri) {
    // A read that failed keeps the copy shown quietly, unless no connection was made at all.
    if (OpenError::isConnectionFailure(*error)) showErrorInfoWithMessage(info->cause.value_or(""));
    return;
  }
  // Collect and cancel failures go to the action bar with their URI and code, and the cause is
  // shown only if present.
  actions_.takeError(requestUri, info->errorCode);
  if (info->cause) showErrorInfoWithMessage(*info->cause);
}

}  // namespace app
