/*
 * Lists one blog's comments. Each page is fetched through the comment service for blogID and kept
 * in commentsArr. Heights are measured by filling a spare sizing cell through the same fillCell
 * that fills shown cells, so a row's measured height follows its content.
 */
#include "app/controller/blg/detail/BlgCommentTableViewController.h"

#include <limits>

#include "app/controller/blg/detail/BlgCommentCell.h"
#include "app/model/blg/Comment.h"
#include "app/service/blg/BlgCommentService.h"
#include "app/util/MicroBlogUtils.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"

namespace app {

BlgCommentTableViewController::BlgCommentTableViewController() = default;
BlgCommentTableViewController::~BlgCommentTableViewController() = default;

void BlgCommentTableViewController::initService() {
  // The base's services are created first, then the comment service with this controller as its
  // delegate.
  BlgBaseTableViewController::initService();
  blogCommentService = std::make_shared<BlgCommentService>(sharedAs<ServiceDelegate>());
}

BlgBaseTableViewController::PageFetch BlgCommentTableViewController::pageFetch() const {
  // The service and the blog id are copied into the fetch, so running it does not read the
  // controller's fields.
  return [service = blogCommentService, id = blogID](const std::shared_ptr<Page>& page) {
    return service->getCommentsWithBlogID(id, page);
  };
}

void BlgCommentTableViewController::showPage(const pf::ArrayPtr& rows, bool more) { keepRows(commentsArr, rows, more); }

long BlgCommentTableViewController::numberOfRowsInSection(pf::TableView&, long) {
  return commentsArr ? static_cast<long>(commentsArr->size()) : 0;
}

void BlgCommentTableViewController::fillCell(BlgCommentCell& cell, const Comment& comment) {
  cell.userName.lock()->setText(comment.nickName.value_or(""));
  cell.contentLabel.lock()->setText(comment.content.value_or(""));
  cell.timeLabel.lock()->setText(comment.createTime ? MicroBlogUtils::caluteDateByCurrentDate(*comment.createTime) : "");
  // Before the view loads, the screen width is used. The float maximum height leaves setFrame free
  // to set the real height from the wrapped text.
  const double width = isViewLoaded() ? view()->bounds().width() : pf::Screen::mainScreen().bounds().width();
  cell.setFrame(pf::Rect(0, 0, width, std::numeric_limits<float>::max()));
}

std::shared_ptr<pf::TableViewCell> BlgCommentTableViewController::cellForRowAtIndexPath(pf::TableView& tableView,
                                                                                       const pf::IndexPath& indexPath) {
  auto cell = reusableCell<BlgCommentCell>(&tableView);
  // An index outside the rows answers an unfilled cell.
  if (commentsArr && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < commentsArr->size())
    fillCell(*cell, *commentsArr->at(indexPath.row));
  return cell;
}

// One sizing cell per list: a height query never loads the interface file.
std::optional<double> BlgCommentTableViewController::heightForRowAtIndexPath(pf::TableView&,
                                                                            const pf::IndexPath& indexPath) {
  // Rows outside commentsArr measure 0.
  if (!commentsArr || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= commentsArr->size()) return 0.0;
  if (!sizingCell_) sizingCell_ = reusableCell<BlgCommentCell>(nullptr);
  fillCell(*sizingCell_, *commentsArr->at(indexPath.row));
  return sizingCell_->frame().height();
}

}  // namespace app
