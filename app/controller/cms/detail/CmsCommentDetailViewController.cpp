/*
 * Shows one comment and its replies: row 0 is the comment, row 1 the reply count with the current
 * user's face, and rows 2 onward the replies in list order. The back button and a swipe lead to
 * goback. The right bar item and the bottom bar's reply button lead to reply, which pushes the
 * reply editor with this controller as its commentDelegate. The editor hands the new reply back to
 * afterDistributeCommtent, which puts it at the top.
 */
#include "app/controller/cms/detail/CmsCommentDetailViewController.h"

#include "app/controller/cmn/CmnNaviBtnItem.h"
#include "app/controller/cms/detail/CmsCommentCell.h"
#include "app/controller/cms/detail/CmsCommentDetailBottomBar.h"
#include "app/controller/cms/detail/CmsCommentNumCell.h"
#include "app/model/cms/Discuss.h"
#include "app/model/lgn/User.h"
#include "app/service/cmn/CommonService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/events/SwipeGestureRecognizer.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

CmsCommentDetailViewController::CmsCommentDetailViewController() = default;
CmsCommentDetailViewController::~CmsCommentDetailViewController() = default;

// Only stored; the table shows it at the next reload, which viewWillAppear does.
void CmsCommentDetailViewController::setComment(std::shared_ptr<Discuss> comment) { comment_ = std::move(comment); }

const std::vector<std::shared_ptr<Discuss>>& CmsCommentDetailViewController::replies() const {
  // With no comment an empty list stands in, so counting and indexing work before setComment.
  static const std::vector<std::shared_ptr<Discuss>> kNone;
  return comment_ ? comment_->discussList : kNone;
}

void CmsCommentDetailViewController::viewDidLoad() {
  CmsDetailBaseViewController::viewDidLoad();
  // The button and gesture closures hold only a weak reference, so they do nothing once the
  // controller is gone.
  auto self = sharedAs<CmsCommentDetailViewController>();
  std::weak_ptr<CmsCommentDetailViewController> weak = self;
  navigationItem()->setLeftBarButtonItem(std::make_shared<CmnNaviBtnItem>(
      std::string("CMN_NAVI_back_n.png"), std::string("CMN_NAVI_back_p.png"), std::nullopt, std::string("返回"), self,
      [weak] {
        if (auto detail = weak.lock()) detail->goback();
      }));
  navigationItem()->setRightBarButtonItem(std::make_shared<CmnNaviBtnItem>(
      std::string("CMN_BASE_btn_n.png"), std::string("CMN_BASE_btn_p.png"), std::string("CMS_WCOM_navi_write_n.png"),
      std::string("回复"), self, [weak] {
        if (auto detail = weak.lock()) detail->reply();
      }));
  // The current user is read once at load and supplies the face in row 1.
  currentUser = commonServer->getCurrentUser();
  auto swipe = std::make_shared<pf::SwipeGestureRecognizer>();
  swipe->addTarget(weak_from_this(), [weak](pf::GestureRecognizer&) {
    if (auto detail = weak.lock()) detail->goback();
  });
  view()->addGestureRecognizer(swipe);
  // The bar is 44 high and 320 wide, placed 88 points above the view's bottom; its reply button
  // does the same as the right bar item.
  bottomBar = ViewUtil::view<CmsCommentDetailBottomBar>();
  bottomBar->setFrame({0, view()->bounds().height() - 88, 320, 44});
  if (auto button = bottomBar->reply.lock())
    button->addTarget(weak_from_this(), "reply", [weak](pf::Control&, unsigned) {
      if (auto detail = weak.lock()) detail->reply();
    }, pf::Control::kTouchUpInside);
}

void CmsCommentDetailViewController::viewWillAppear(bool animated) {
  CmsDetailBaseViewController::viewWillAppear(animated);
  // Reloading on each appearance shows replies added while another screen was on top.
  tableView()->reloadData();
}

void CmsCommentDetailViewController::goback() {
  // The listener hears afterReplying before the pop, while this controller is still on the stack.
  if (auto listener = detailDelegate.lock()) listener->afterReplying();
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void CmsCommentDetailViewController::reply() {
  auto editor = std::dynamic_pointer_cast<CmsCommentReplyViewController>(
      ViewUtil::viewControllerFromNibOfClass(CmsCommentReplyViewController::kClassName));
  auto navigation = navigationController();
  // Nothing happens if the nib yields no reply editor or there is no navigation controller.
  if (!editor || !navigation) return;
  editor->viewType = CmsCommentReplyViewController::kViewTypeReply;
  editor->courseViewInfo = courseViewInfo();
  editor->comment = comment_;
  // Makes this controller receive the posted reply through afterDistributeCommtent.
  editor->commentDelegate = sharedAs<CmsCommentDetailViewController>();
  editor->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(editor, true);
}

void CmsCommentDetailViewController::afterDistributeCommtent(const std::shared_ptr<Discuss>& reply) {
  if (!reply || !comment_) return;
  // A new reply goes first, so it shows in row 2; a null reply or a missing comment is ignored.
  comment_->discussList.insert(comment_->discussList.begin(), reply);
  tableView()->reloadData();
}

long CmsCommentDetailViewController::numberOfRowsInSection(pf::TableView&, long) {
  // Example: 3 replies give 5 rows, with the comment in row 0, the count in row 1 and the replies
  // in rows 2 to 4.
  return static_cast<long>(replies().size()) + 2;
}

std::shared_ptr<pf::TableViewCell> CmsCommentDetailViewController::cellForRowAtIndexPath(
    pf::TableView& tableView, const pf::IndexPath& indexPath) {
  if (indexPath.row == 1) {
    auto cell = ViewUtil::cell<CmsCommentNumCell>(tableView);
    // E.g. three replies read "共3条回复".
    if (auto phrase = cell->numPhrase.lock()) phrase->setText(pf::format("共%d条回复", static_cast<int>(replies().size())));
    if (auto face = cell->leftImg.lock()) {
      const auto& address = currentUser ? currentUser->faceUrl : std::nullopt;
      ImageViewWebCache::setImageWithURL(face, address ? pf::Url::parse(*address) : std::nullopt,
                                         pf::Image::named(CmsCommentCell::kAvatar, pf::Screen::mainScreen().scale()));
    }
    return cell;
  }
  auto cell =
      ViewUtil::cell<CmsCommentCell>(tableView);
  // Row r from 2 on shows reply r - 2; the row count keeps that index inside the list. Reply
  // counts are hidden in this screen.
  const auto& discuss = indexPath.row == 0 ? comment_ : replies().at(static_cast<size_t>(indexPath.row - 2));
  if (cell && discuss) cell->fillWithDiscuss(*discuss, false);
  return cell;
}

std::optional<double> CmsCommentDetailViewController::heightForRowAtIndexPath(pf::TableView&,
                                                                             const pf::IndexPath& indexPath) {
  // The count row is 40 points scaled by screen height over 480, e.g. about 47.3 on a
  // 568-point-high screen.
  if (indexPath.row == 1) return 40 * pf::Screen::mainScreen().bounds().height() / 480;
  const auto& discuss = indexPath.row == 0 ? comment_ : replies().at(static_cast<size_t>(indexPath.row - 2));
  // A missing comment is measured as empty text, giving the bare row height.
  return CmsCommentCell::rowHeightForContent(discuss ? discuss->content : std::nullopt);
}

}  // namespace app
