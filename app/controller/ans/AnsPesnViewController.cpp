/*
 * Sets up the page when its view loads: it makes the service, adds a menu button that toggles the
 * module's deck, and reads the current user's Q&A info once on the spot to show the name. The
 * counts are read again on each appearance through a WorkHop and written by showCounts. The four
 * entry views carry tags 100 to 400. Their decorations sit at tag+1 and tag+2 and follow the
 * entry's highlight. Selecting an entry pushes a question or topic list with a back button, but
 * only while this page is on top of its navigation stack.
 */
#include "app/controller/ans/AnsPesnViewController.h"

#include "app/controller/ans/AnsMainViewController.h"
#include "app/controller/ans/AnsQuesViewController.h"
#include "app/controller/ans/AnsTopicViewController.h"
#include "app/controller/cmn/CmnNaviBtnItem.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/model/ans/QuestionUser.h"
#include "app/model/lgn/User.h"
#include "app/service/ans/AnsService.h"
#include "app/service/cmn/CommonService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/WorkHop.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/deck/PanelDeckController.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

AnsPesnViewController::AnsPesnViewController() = default;
AnsPesnViewController::AnsPesnViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}
AnsPesnViewController::~AnsPesnViewController() = default;

void AnsPesnViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto self = sharedAs<AnsPesnViewController>();
  // The service holds the page only weakly as its delegate, so it does not keep the page alive.
  answerService = std::make_shared<AnsService>(std::weak_ptr<ServiceDelegate>(self));
  std::weak_ptr<AnsPesnViewController> weak = self;
  // The deck is looked up at the tap: the page is not inside it yet.
  auto menu = std::make_shared<CmnNaviBtnItem>("CMN_BASE_menu_n.png", "CMN_BASE_menu_p.png", std::nullopt,
                                               std::nullopt, weak, [weak] {
                                                 if (auto page = weak.lock()) page->toggleMenu();
                                               });
  menu->setItemSize(pf::Size(38, 30));
  navigationItem()->setLeftBarButtonItem(menu);
  setNavgationItemTitle("个人主页");
  // Without a current user, every user id passed on below is nullopt.
  user = CommonService().getCurrentUser();
  // Together with the call in viewWillAppear, the counts are fetched twice on the first showing.
  getMessageCount();
  // A read on the main thread whose result gives the nick name below. It is replaced when the
  // background read lands.
  userQAInfo = answerService->getUserInfoByUserId(user ? user->userId : std::nullopt);
  if (auto picture = userImgView.lock()) {
    auto placeholder = pf::Image::named(kUserPlaceholder, pf::Screen::mainScreen().scale());
    // A missing or empty face URL shows the placeholder directly, without requesting anything.
    if (user && user->faceUrl && !user->faceUrl->empty())
      ImageViewWebCache::setImageWithURL(picture, pf::Url::parse(*user->faceUrl), placeholder);
    else
      picture->setImage(placeholder);
  }
  if (auto label = userNameLabel.lock()) label->setText(userQAInfo ? userQAInfo->nickName.value_or("") : "");
}

void AnsPesnViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  getMessageCount();
}

// Only the outlets are dropped; answerService, user and userQAInfo stay until the page goes.
void AnsPesnViewController::viewDidUnload() {
  userImgView.reset();
  userNameLabel.reset();
  quizCountLabel.reset();
  answerCountLabel.reset();
  collectCountLabel.reset();
  topicCountLabel.reset();
  BaseViewController::viewDidUnload();
}

void AnsPesnViewController::toggleMenu() {
  if (auto deck = AnsMainViewController::deckOfTab(*this)) deck->toggleLeftView();
}

// A read that throws ends as a failed one: the error shown, the counts zero.
void AnsPesnViewController::getMessageCount() {
  // Before viewDidLoad has made the service, nothing is fetched.
  if (!answerService) return;
  pf::WorkHop<AnsPesnViewController>(sharedAs<AnsPesnViewController>())
      .run([service = answerService, userId = user ? user->userId : std::nullopt] {
             return service->getUserInfoByUserId(userId);
           },
           [](AnsPesnViewController& page, const std::shared_ptr<QuestionUser>& info) {
             page.userQAInfo = info;
             page.showCounts();
           },
           [](AnsPesnViewController& page, const pf::HopFailure&) {
             // A failed read also clears the info shown by the synchronous read, so the labels
             // fall to zero.
             page.onError(ScreenErrors::failedLoad(), {});
             page.userQAInfo = nullptr;
             page.showCounts();
           });
}

// A null info writes 0 into all four labels.
void AnsPesnViewController::showCounts() {
  const auto& info = userQAInfo;
  if (auto label = quizCountLabel.lock()) label->setText(pf::format("%d", info ? info->questionCount : 0));
  if (auto label = topicCountLabel.lock()) label->setText(pf::format("%d", info ? info->topicCount : 0));
  if (auto label = answerCountLabel.lock()) label->setText(pf::format("%d", info ? info->answerCount : 0));
  if (auto label = collectCountLabel.lock()) label->setText(pf::format("%d", info ? info->favoriteCount : 0));
}

void AnsPesnViewController::changeItemHighlited(bool highlighted, const pf::View& item) {
  // The decorations of an entry are the views tagged one and two above it: entry 200 drives views
  // 201 and 202. A view that is none of a control, image view or label is left alone.
  for (int offset : {1, 2}) {
    auto decoration = view()->viewWithTag(item.tag() + offset);
    if (auto control = std::dynamic_pointer_cast<pf::Control>(decoration))
      control->setHighlighted(highlighted);
    else if (auto image = std::dynamic_pointer_cast<pf::ImageView>(decoration))
      image->setHighlighted(highlighted);
    else if (auto label = std::dynamic_pointer_cast<pf::Label>(decoration))
      label->setHighlighted(highlighted);
  }
}

void AnsPesnViewController::willSelectedItem(const pf::ObjectPtr& sender) {
  if (auto item = std::dynamic_pointer_cast<pf::View>(sender)) changeItemHighlited(true, *item);
}

void AnsPesnViewController::itemSelectedCanceled(const pf::ObjectPtr& sender) {
  if (auto item = std::dynamic_pointer_cast<pf::View>(sender)) changeItemHighlited(false, *item);
}

void AnsPesnViewController::selectedItem(const pf::ObjectPtr& sender) {
  auto item = std::dynamic_pointer_cast<pf::View>(sender);
  if (!item) return;
  changeItemHighlited(false, *item);
  auto navigation = navigationController();
  // A selection made while another screen lies over this page pushes nothing, though the highlight
  // has already been cleared.
  if (!navigation || navigation->topViewController().get() != this) return;
  std::shared_ptr<pf::ViewController> list;
  switch (item->tag()) {
    case kAskedEntry:
    case kAnsweredEntry:
    case kCollectedEntry: {
      auto questions = std::dynamic_pointer_cast<AnsQuesViewController>(
          ViewUtil::viewControllerFromNibOfClass(AnsQuesViewController::kClassName));
      if (!questions) return;
      // Tag 100 maps to kMyAsked, 200 to kMyAnswered and any other of the three to kMyFavorite.
      // The title below is chosen from the same type.
      const int type = item->tag() == kAskedEntry      ? AnsQuesViewController::kMyAsked
                       : item->tag() == kAnsweredEntry ? AnsQuesViewController::kMyAnswered
                                                       : AnsQuesViewController::kMyFavorite;
      questions->setViewType(type);
      questions->setTitle(type == AnsQuesViewController::kMyAsked      ? "我的问题"
                          : type == AnsQuesViewController::kMyAnswered ? "我的回答"
                                                                       : "我的收藏");
      list = questions;
      break;
    }
    case kTopicsEntry: {
      auto topics = std::dynamic_pointer_cast<AnsTopicViewController>(
          ViewUtil::viewControllerFromNibOfClass(AnsTopicViewController::kClassName));
      if (!topics) return;
      // The topic list gets its view type but no title here.
      topics->setViewType(AnsTopicViewController::kMyTopics);
      list = topics;
      break;
    }
    // Any other tag opens nothing.
    default:
      return;
  }
  // The pushed list hides the tab bar, and its back button pops it through this page's goback.
  list->setHidesBottomBarWhenPushed(true);
  std::weak_ptr<AnsPesnViewController> weak = sharedAs<AnsPesnViewController>();
  auto back = std::make_shared<CmnNaviBtnItem>("CMN_BASE_btn_n.png", "CMN_BASE_btn_p.png", std::nullopt, "返回", weak,
                                               [weak] {
                                                 if (auto self = weak.lock()) self->goback();
                                               });
  list->navigationItem()->setLeftBarButtonItem(back);
  navigation->pushViewController(list, true);
}

void AnsPesnViewController::goback() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace app
