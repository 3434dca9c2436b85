/*
 * Shows one blog in a single detail row and answers that row's actions. The row's buttons open the
 * repost editor or the comment list for the blog or its reposted blog. A tapped link pushes the
 * screen that BlgBlogRows builds for it, and picture zooms are answered through BlgBlogRows. Rows
 * are filled by fillCell both for display and, on a kept sizing cell, for measuring, so the shown
 * and the measured layouts follow the same steps.
 */
#include "app/controller/blg/detail/BlgDetailTableViewController.h"

#include <limits>

#include "app/components/photozoom/PhotoZoomManager.h"
#include "app/components/richlabel/RichLabel.h"
#include "app/controller/blg/detail/BlgBlogRows.h"
#include "app/controller/blg/detail/BlgCommentViewController.h"
#include "app/controller/blg/detail/BlgDetailTableViewCell.h"
#include "app/controller/blg/detail/BlgForwardEditViewController.h"
#include "app/model/blg/Blog.h"
#include "app/service/blg/BlgUserService.h"
#include "app/service/cmn/CommonService.h"
#include "app/util/KivRichLabelExtension.h"
#include "app/util/MicroBlogUtils.h"
#include "app/util/ViewUtil.h"
#include "core/util/NumberString.h"
#include "platform/foundation/Format.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"
#include "ui/base/BaseUIImageView.h"

namespace app {

BlgDetailTableViewController::BlgDetailTableViewController() = default;
BlgDetailTableViewController::~BlgDetailTableViewController() = default;

void BlgDetailTableViewController::initService() {
  // This controller is the delegate of both services.
  auto self = sharedAs<ServiceDelegate>();
  userService = std::make_shared<BlgUserService>(self);
  commonService = std::make_shared<CommonService>(self);
}

void BlgDetailTableViewController::viewDidLoad() {
  BlgBaseTableViewController::viewDidLoad();
  // Until the view loads, focusManager is null, so fillCell installs no zoom.
  focusManager = std::make_shared<PhotoZoomManager>();
  focusManager->setDelegate(sharedAs<PhotoZoomDelegate>());
}

// The single row exists only once there is a blog.
long BlgDetailTableViewController::numberOfRowsInSection(pf::TableView&, long) { return currentBlog ? 1 : 0; }

std::shared_ptr<BlgDetailTableViewCell> BlgDetailTableViewController::makeCell(pf::TableView* tableView) {
  auto cell = reusableCell<BlgDetailTableViewCell>(tableView);
  // The delegate lets the row's four buttons reach the handlers below.
  cell->detailDelegate = sharedAs<BlgDetailTableViewDelegate>();
  return cell;
}

std::shared_ptr<pf::TableViewCell> BlgDetailTableViewController::cellForRowAtIndexPath(pf::TableView& tableView,
                                                                                      const pf::IndexPath&) {
  auto cell = makeCell(&tableView);
  if (currentBlog) fillCell(*cell, *currentBlog, BlgBlogRows::Fill::Shown);
  return cell;
}

// One sizing cell: the height query never loads the interface file again.
std::optional<double> BlgDetailTableViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath&) {
  if (!currentBlog) return 0.0;
  if (!sizingCell_) sizingCell_ = makeCell(nullptr);
  // Measured fill: the pictures keep their addresses so the layout can place them, but nothing
  // loads and no zoom is installed.
  fillCell(*sizingCell_, *currentBlog, BlgBlogRows::Fill::Measured);
  return sizingCell_->frame().height();
}

void BlgDetailTableViewController::fillCell(BlgDetailTableViewCell& cell, const Blog& blog, BlgBlogRows::Fill fill) {
  const std::weak_ptr<RichLabelDelegate> delegate = sharedAs<RichLabelDelegate>();
  auto content = cell.contentLabel.lock();
  content->setDelegate(delegate);
  // The blog's text goes through updateBlgContentStringWithString with true, the reposted text
  // with false. A blog without content shows an empty label.
  content->setText(blog.content ? KivRichLabelExtension::updateBlgContentStringWithString(blog.content, true) : "");
  auto topic = cell.contentTopic.lock();
  topic->setDelegate(delegate);
  topic->setText(KivRichLabelExtension::blogContentAddTopics(BlgBlogRows::topicChipsOf(blog.topicList)));
  cell.blogType = blog.blogType;
  cell.timeLabel.lock()->setText(blog.createTime ? MicroBlogUtils::caluteDateByCurrentDate(*blog.createTime) : "");
  // Only a shown row gets the zoom manager.
  PhotoZoomManager* zoom = fill == BlgBlogRows::Fill::Shown ? focusManager.get() : nullptr;
  BlgBlogRows::showPicture(*cell.currentImgView.lock(), &blog, BlgDetailTableViewCell::kPictureHeight, zoom, fill);

  // Only a broadcast blog has a reposted block. For any other type origin is null, so the reposted
  // text, topics and counts are empty and showPicture clears the reposted picture.
  const Blog* origin = blog.blogType == Blog::kTypeBroadcast ? blog.refBlog.get() : nullptr;
  auto originText = cell.originalBlgContent.lock();
  originText->setDelegate(delegate);
  originText->setText(origin && origin->content
                          ? KivRichLabelExtension::updateBlgContentStringWithString(
                                pf::format(kRepostFormat, origin->nickName.value_or(""), *origin->content), false)
                          : "");
  auto originTopic = cell.originalBlgTopic.lock();
  originTopic->setDelegate(delegate);
  originTopic->setText(origin ? KivRichLabelExtension::blogContentAddTopics(BlgBlogRows::topicChipsOf(origin->topicList)) : "");
  BlgBlogRows::showPicture(*cell.originalImgView.lock(), origin, BlgDetailTableViewCell::kPictureHeight, zoom, fill);
  cell.originalBroadcastNum.lock()->setText(origin ? StringWithLongLong(origin->broadcastCnt) : "");
  cell.originalCommentsNum.lock()->setText(origin ? StringWithLongLong(origin->commentsCnt) : "");

  cell.fromLabel.lock()->setText(BlgBlogRows::clientName(commonService, blog.clientType));
  cell.broadcastLabel.lock()->setText(StringWithLongLong(blog.broadcastCnt));
  cell.commentsLabel.lock()->setText(StringWithLongLong(blog.commentsCnt));
  const double width = isViewLoaded() ? view()->bounds().width() : pf::Screen::mainScreen().bounds().width();
  // Before the view loads, the screen width is used. The float maximum height leaves the cell's
  // setFrame free to compute the real height.
  cell.setFrame(pf::Rect(0, 0, width, std::numeric_limits<float>::max()));
}

void BlgDetailTableViewController::push(const std::shared_ptr<pf::ViewController>& screen) {
  auto navigation = navigationController();
  // A null screen, such as one for an unknown mentioned user, or a controller outside a navigation
  // stack pushes nothing.
  if (screen && navigation) navigation->pushViewController(screen, true);
}

void BlgDetailTableViewController::openRepost(const std::optional<std::string>& blogId,
                                              const std::optional<std::string>& forwardText) {
  auto editor = std::dynamic_pointer_cast<BlgForwardEditViewController>(
      ViewUtil::viewControllerFromNibOfClass(BlgForwardEditViewController::kClassName));
  // An interface file that yields no editor of that class leaves the button without effect.
  if (!editor) return;
  editor->originBlgID = blogId;
  editor->forwardText = forwardText;
  editor->parentController = parentController;
  push(editor);
}

void BlgDetailTableViewController::openComments(const std::optional<std::string>& blogId) {
  auto comments = std::dynamic_pointer_cast<BlgCommentViewController>(
      ViewUtil::viewControllerFromNibOfClass(BlgCommentViewController::kClassName));
  if (!comments) return;
  comments->blogID = blogId;
  comments->parentController = parentController;
  push(comments);
}

void BlgDetailTableViewController::broadcastOriginalBlogBtnPressed() {
  // The reposted blog's buttons act on originId and never quote text.
  if (currentBlog) openRepost(currentBlog->originId, std::nullopt);
}

void BlgDetailTableViewController::commentsOriginalBlogBtnPressed() {
  if (currentBlog) openComments(currentBlog->originId);
}

// Reposting a repost quotes its text; an original blog is reposted without a quote.
void BlgDetailTableViewController::broadcastCurrentBlogBtnPressed() {
  if (!currentBlog) return;
  const bool repost = currentBlog->blogType == Blog::kTypeBroadcast;
  openRepost(currentBlog->blogId, repost ? currentBlog->content : std::nullopt);
}

void BlgDetailTableViewController::commentsCurrentBlogBtnPressed() {
  if (currentBlog) openComments(currentBlog->blogId);
}

void BlgDetailTableViewController::richLabelDidSelectLinkWithContent(RichLabel&, const std::string& content) {
  // screenForLink may block the main thread for one server call to look up a mentioned nick name
  // before the push.
  push(BlgBlogRows::screenForLink(content, *userService, parentController));
}

std::shared_ptr<const pf::Image> BlgDetailTableViewController::photoZoomManagerImageForView(PhotoZoomManager&,
                                                                                           pf::View& view) {
  return BlgBlogRows::zoomImage(view);
}

// Without a module root (a detail opened on its own) the picture zooms over the detail's stack.
std::shared_ptr<pf::ViewController> BlgDetailTableViewController::parentViewControllerForPhotoZoomManager(
    PhotoZoomManager&) {
  return BlgBlogRows::zoomParent(parentController, *this);
}

std::optional<std::string> BlgDetailTableViewController::photoZoomManagerMediaURLForView(PhotoZoomManager&,
                                                                                          pf::View& view) {
  // The zoomed media's address is asked of BlgBlogRows at the size kZoomSizeFlag names.
  return BlgBlogRows::zoomUrl(view, kZoomSizeFlag);
}

}  // namespace app
