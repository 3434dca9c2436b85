/*
 * Drives a list of blogs. The table asks for row counts, cells and heights, and each answer comes
 * from resourceArr, where a row either holds a Blog or is a placeholder whose data rowWindow
 * dropped. fillCell puts every field of a blog into a BlgMainCell in one of two ways: for a shown
 * cell it also loads the face and installs picture zoom, and for the single sizing cell it only
 * measures, so the cell's frame gives the row height. Taps on a row, a mention or a topic chip go
 * through BlgBlogRows and the container delegate, and picture zoom asks back through the
 * PhotoZoomDelegate methods. Link taps rely on userService having been set by initService.
 */
#include "app/controller/blg/BlgMainTableViewController.h"

#include <limits>

#include "app/components/photozoom/PhotoZoomManager.h"
#include "app/components/richlabel/RichLabel.h"
#include "app/controller/blg/BlgUserRows.h"
#include "app/controller/blg/detail/BlgBlogRows.h"
#include "app/controller/blg/detail/BlgDetailViewController.h"
#include "app/controller/blg/feeds/BlgMainCell.h"
#include "app/controller/cmn/PagedRowWindow.h"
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

namespace {

// Every rich label of a cell goes through here, so each one reports link taps to the list; an
// empty string clears what a reused cell showed before.
void blgMainSetRichText(RichLabel& label, const std::string& markup, const std::weak_ptr<RichLabelDelegate>& delegate) {
  label.setText(markup);
  label.setDelegate(delegate);
}

}  // namespace

BlgMainTableViewController::BlgMainTableViewController() = default;
BlgMainTableViewController::~BlgMainTableViewController() = default;

// Both services get this controller as their delegate, so their answers and errors come back here.
void BlgMainTableViewController::initService() {
  auto self = sharedAs<ServiceDelegate>();
  userService = std::make_shared<BlgUserService>(self);
  commonService = std::make_shared<CommonService>(self);
}

// The zoom manager is made for every list, the row window only for one that loads more.
void BlgMainTableViewController::viewDidLoad() {
  BlgBaseTableViewController::viewDidLoad();
  focusManager = std::make_shared<PhotoZoomManager>();
  focusManager->setDelegate(sharedAs<PhotoZoomDelegate>());
  if (!enableLoadmore()) return;
  // The fetch lambda holds the controller weakly, so the window does not keep it alive, and it
  // answers null once the controller is gone.
  std::weak_ptr<BlgMainTableViewController> weak = sharedAs<BlgMainTableViewController>();
  rowWindow = std::make_shared<PagedRowWindow>(PagedRowWindow::rowsOf(resourceArr, &Blog::blogId), tableView(),
                                               [weak]() -> PagedRowWindow::Fetch {
                                                 auto self = weak.lock();
                                                 return self ? self->pageFetch() : nullptr;
                                               });
}

// Placeholder rows are counted too, so the row count stays the same when rowWindow drops a row's
// data; the count is 0 before the first load.
long BlgMainTableViewController::numberOfRowsInSection(pf::TableView&, long) {
  return resourceArr ? static_cast<long>(resourceArr->size()) : 0;
}

std::shared_ptr<pf::TableViewCell> BlgMainTableViewController::cellForRowAtIndexPath(pf::TableView& tableView,
                                                                                    const pf::IndexPath& indexPath) {
  const bool inRows = resourceArr && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < resourceArr->size();
  // An index outside the rows still gets an empty BlgMainCell, since the table expects a cell for
  // every row it asks for.
  if (!inRows) return reusableCell<BlgMainCell>(&tableView);
  // visit picks the first lambda for a row that holds its Blog and the second for a dropped row,
  // which shows the window's placeholder cell.
  return resourceArr->at(indexPath.row)
      .visit(
          [&](const std::shared_ptr<Blog>& blog) -> std::shared_ptr<pf::TableViewCell> {
            auto cell = reusableCell<BlgMainCell>(&tableView);
            fillCell(*cell, *blog, BlgBlogRows::Fill::Shown);
            return cell;
          },
          [&] { return PagedRowWindow::placeholderCell(tableView); });
}

// One sizing cell per list: a height query never loads an interface file.
std::optional<double> BlgMainTableViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath& indexPath) {
  // An index outside the rows, or any row before the first load, gets height 0.
  if (!resourceArr || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= resourceArr->size()) return 0.0;
  // A row whose data was dropped once keeps its height, so nothing shown moves when it comes back.
  if (rowWindow)
    if (auto kept = rowWindow->keptHeight(indexPath.row)) return *kept;
  return resourceArr->at(indexPath.row)
      .visit(
          [&](const std::shared_ptr<Blog>& blog) -> std::optional<double> {
            // The sizing cell is made once, with no table, and reused for every height query;
            // Fill::Measured skips the face load and the zoom install and sets the picture's size
            // flag without loading the picture.
            if (!sizingCell_) sizingCell_ = reusableCell<BlgMainCell>(nullptr);
            fillCell(*sizingCell_, *blog, BlgBlogRows::Fill::Measured);
            // The row height is whatever frame height the cell has after fillCell sets its frame
            // to the list's width.
            return sizingCell_->frame().height();
          },
          [] { return 0.0; });
}

// Every label and picture is set, to empty text or no picture when the blog lacks the field,
// because the cell may be reused from another blog.
void BlgMainTableViewController::fillCell(BlgMainCell& cell, const Blog& blog, BlgBlogRows::Fill fill) {
  const std::weak_ptr<RichLabelDelegate> delegate = sharedAs<RichLabelDelegate>();
  cell.nickNameLabel.lock()->setText(blog.nickName.value_or(""));
  cell.timeLabel.lock()->setText(blog.createTime ? MicroBlogUtils::caluteDateByCurrentDate(*blog.createTime) : "");
  cell.blogType = blog.blogType;

  // Only a shown cell loads the face; measuring needs no image.
  if (fill == BlgBlogRows::Fill::Shown) BlgUserRows::showFace(cell.avatarImageView.lock(), blog.userPic);

  blgMainSetRichText(*cell.contentLabel.lock(),
                     blog.content ? KivRichLabelExtension::updateBlgContentStringWithString(blog.content, true) : "",
                     delegate);
  blgMainSetRichText(*cell.topicLabel.lock(), KivRichLabelExtension::blogContentAddTopics(BlgBlogRows::topicChipsOf(blog.topicList)),
                     delegate);
  // Zoom is installed only on shown cells; the sizing cell passes null.
  PhotoZoomManager* zoom = fill == BlgBlogRows::Fill::Shown ? focusManager.get() : nullptr;
  BlgBlogRows::showPicture(*cell.contentImageView.lock(), &blog, kPictureHeight, zoom, fill);

  // Only a broadcast blog shows its referenced blog. For any other type origin is null, so the
  // origin labels get empty text and showPicture clears the origin picture.
  const std::shared_ptr<Blog> origin = blog.blogType == Blog::kTypeBroadcast ? blog.refBlog : nullptr;
  std::string originText;
  // The origin's text is kRepostFormat filled with its nick name and content, e.g. nick "ann" and
  // content "hi" give "@ann : hi". An origin without content leaves both the text and the topics
  // empty.
  if (origin && origin->content) {
    originText = KivRichLabelExtension::updateBlgContentStringWithString(
        pf::format(kRepostFormat, origin->nickName.value_or(""), *origin->content), false);
  }
  blgMainSetRichText(*cell.originContentLabel.lock(), originText, delegate);
  blgMainSetRichText(*cell.originTopicLabel.lock(),
                     origin && origin->content ? KivRichLabelExtension::blogContentAddTopics(BlgBlogRows::topicChipsOf(origin->topicList))
                                               : "",
                     delegate);
  BlgBlogRows::showPicture(*cell.originImageView.lock(), origin.get(), kPictureHeight, zoom, fill);

  cell.fromLabel.lock()->setText(clientName(blog.clientType));
  cell.broadcastLabel.lock()->setText(StringWithLongLong(blog.broadcastCnt));
  cell.commentsLabel.lock()->setText(StringWithLongLong(blog.commentsCnt));
  // The width comes from the list's own view once it is loaded, else from the main screen, so a
  // height asked for before the view loads still uses a real width.
  const double width = isViewLoaded() ? view()->bounds().width() : pf::Screen::mainScreen().bounds().width();
  cell.setFrame(pf::Rect(0, 0, width, std::numeric_limits<float>::max()));
}

std::string BlgMainTableViewController::clientName(const std::optional<std::string>& clientType) {
  return BlgBlogRows::clientName(commonService, clientType);
}

// Rows out of range and rows whose data is not held are ignored; otherwise the container is told
// of the chosen row.
void BlgMainTableViewController::didSelectRowAtIndexPath(pf::TableView&, const pf::IndexPath& indexPath) {
  if (!blogAt(indexPath.row)) return;
  if (auto container = baseTableViewDelegate.lock()) container->tableViewDidSelectRow(indexPath);
}

// A link is either a topic chip, which opens the topic's screen, or a nick name, which is looked
// up on the server while the main thread waits; when no screen results, nothing is pushed.
void BlgMainTableViewController::richLabelDidSelectLinkWithContent(RichLabel&, const std::string& content) {
  if (auto screen = BlgBlogRows::screenForLink(content, *userService, parentController)) pushFromLink(screen);
}

// After the push the container hears a selection of row 0 in section 0, the same call a chosen row
// makes, whichever link was tapped.
void BlgMainTableViewController::pushFromLink(const std::shared_ptr<pf::ViewController>& screen) {
  auto navigation = navigationController();
  if (!navigation) return;
  navigation->pushViewController(screen, true);
  if (auto container = baseTableViewDelegate.lock()) container->tableViewDidSelectRow(pf::IndexPath::forRow(0, 0));
}

// Nothing is pushed when the row holds no blog, the list has no navigation controller, the detail
// class is not registered or its nib gives no BlgDetailViewController.
void BlgMainTableViewController::pushDetailForRow(long row) {
  auto blog = blogAt(row);
  if (!blog) return;
  auto navigation = navigationController();
  if (!navigation || !ViewUtil::isScreenClassRegistered(BlgDetailViewController::kClassName)) return;
  auto detail = std::dynamic_pointer_cast<BlgDetailViewController>(
      ViewUtil::viewControllerFromNibOfClass(BlgDetailViewController::kClassName));
  if (!navigation || !detail) return;
  // The module root is handed on, so zooms and links in the detail use the same root.
  detail->parentController = parentController;
  detail->blog = blog;
  detail->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(detail, true);
}

std::shared_ptr<const pf::Image> BlgMainTableViewController::photoZoomManagerImageForView(PhotoZoomManager&,
                                                                                         pf::View& view) {
  // Zoom shows the image the tapped view already holds.
  return BlgBlogRows::zoomImage(view);
}

// Screens opened from lists that hand no module root on zoom over the list's own screen.
std::shared_ptr<pf::ViewController> BlgMainTableViewController::parentViewControllerForPhotoZoomManager(PhotoZoomManager&) {
  return BlgBlogRows::zoomParent(parentController, *this);
}

std::optional<std::string> BlgMainTableViewController::photoZoomManagerMediaURLForView(PhotoZoomManager&,
                                                                                        pf::View& view) {
  // Zoom loads the normal-size address that showPicture stored on the picture view.
  return BlgBlogRows::zoomUrl(view, BlgBlogRows::kNormalSizeFlag);
}

std::shared_ptr<Blog> BlgMainTableViewController::blogAt(long row) const {
  // Answers null for an index out of range and for a row whose data the window dropped.
  if (!resourceArr || row < 0 || static_cast<size_t>(row) >= resourceArr->size()) return nullptr;
  return resourceArr->at(row).visit([](const std::shared_ptr<Blog>& blog) { return blog; },
                                    [] { return std::shared_ptr<Blog>(); });
}

// Hands the page's rows, and whether more pages follow, to keepRows along with resourceArr.
void BlgMainTableViewController::showPage(const pf::ArrayPtr& rows, bool more) { keepRows(resourceArr, rows, more); }

}  // namespace app
