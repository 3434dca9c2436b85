/*
 * Lays out the blog detail row each time its frame is set. The text is sized first. Then come
 * either the original blog's topics and picture or the reposted blog's framed block, then the
 * action bar and the source line, each placed a screen-scaled gap below the part before it. The
 * row's height ends one gap below the source line. The four button handlers only forward to the
 * detail delegate, and initBtn sets the buttons' background images on every layout.
 */
#include "app/controller/blg/detail/BlgDetailTableViewCell.h"

#include <algorithm>

#include "app/components/richlabel/RichLabel.h"
#include "app/controller/blg/detail/BlgDetailTableViewDelegate.h"
#include "app/model/blg/Blog.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/base/BaseUIImageView.h"

namespace app {

namespace {

// Loads a named image at the main screen's scale.
std::shared_ptr<pf::Image> blgDetailCellImage(const char* name) {
  return pf::Image::named(name, pf::Screen::mainScreen().scale());
}

// Moves a view and keeps its size.
void blgDetailCellMoveTo(pf::View& view, double x, double y) {
  const pf::Rect frame = view.frame();
  view.setFrame(pf::Rect(x, y, frame.width(), frame.height()));
}

void blgDetailCellMoveToY(pf::View& view, double y) { blgDetailCellMoveTo(view, view.frame().minX(), y); }

void blgDetailCellSetHeight(pf::View& view, double height) {
  const pf::Rect frame = view.frame();
  view.setFrame(pf::Rect(frame.minX(), frame.minY(), frame.width(), height));
}

// A rich label below y at its optimum height.
void blgDetailCellPlaceText(RichLabel& label, double y) {
  blgDetailCellMoveToY(label, y);
  blgDetailCellSetHeight(label, label.optimumSize().height);
}

}  // namespace

// Each of the four handlers forwards one button to the detail delegate and does nothing once the
// delegate is gone.
void BlgDetailTableViewCell::broadcastOriginalBlog() {
  if (auto delegate = detailDelegate.lock()) delegate->broadcastOriginalBlogBtnPressed();
}

void BlgDetailTableViewCell::commentsOriginalBlog() {
  if (auto delegate = detailDelegate.lock()) delegate->commentsOriginalBlogBtnPressed();
}

void BlgDetailTableViewCell::broadcastCurrentBlog() {
  if (auto delegate = detailDelegate.lock()) delegate->broadcastCurrentBlogBtnPressed();
}

void BlgDetailTableViewCell::commentsCurrentBlog() {
  if (auto delegate = detailDelegate.lock()) delegate->commentsCurrentBlogBtnPressed();
}

void BlgDetailTableViewCell::initBtn() {
  // The blog's own bar buttons get only a highlighted image; the reposted blog's two buttons get
  // both a normal and a highlighted one.
  if (auto button = broadcastBtn.lock())
    button->setBackgroundImage(blgDetailCellImage("BLG_DETL_actionbar_left_p.png"), pf::Control::kHighlighted);
  if (auto button = commentsBtn.lock())
    button->setBackgroundImage(blgDetailCellImage("BLG_DETL_actionbar_right_p.png"), pf::Control::kHighlighted);
  // Outlets that are gone are skipped here, so initBtn also runs on a partial cell.
  for (const auto& weak : {originBroadcastBtn, originCommentsBtn}) {
    if (auto button = weak.lock()) {
      button->setBackgroundImage(blgDetailCellImage("BLG_DETL_contment_btn.png"), pf::Control::kNormal);
      button->setBackgroundImage(blgDetailCellImage("BLG_DETL_contment_btn_p.png"), pf::Control::kHighlighted);
    }
  }
}

bool BlgDetailTableViewCell::hasOutlets() const {
  // Every outlet the layout touches must still be alive, since the layout below dereferences each
  // lock() without a check.
  return !contentLabel.expired() && !contentTopic.expired() && !currentImgView.expired() &&
         !broadcastLabel.expired() && !commentsLabel.expired() && !broadcastBtn.expired() &&
         !commentsBtn.expired() && !btnBackgroundImgView.expired() && !lineImgView.expired() &&
         !originalBlgContent.expired() && !originalBlgTopic.expired() && !originalImgView.expired() &&
         !originalBroadcastNum.expired() && !originalCommentsNum.expired() && !originBroadcastBtn.expired() &&
         !originCommentsBtn.expired() && !orginBGTop.expired() && !orginBGCenter.expired() &&
         !orginBGBottom.expired() && !fromTitle.expired() && !fromLabel.expired() && !timeLabel.expired();
}

void BlgDetailTableViewCell::setFrame(const pf::Rect& frame) {
  // With any outlet gone the frame is taken as given and nothing is laid out.
  if (!hasOutlets()) {
    pf::TableViewCell::setFrame(frame);
    return;
  }
  // The gap scales with screen height: 5 points on a 480-tall screen, about 5.9 on a 568-tall one.
  const double gap = pf::Screen::mainScreen().bounds().height() / 480 * 5;
  initBtn();
  auto content = contentLabel.lock();
  blgDetailCellSetHeight(*content, content->optimumSize().height);
  // bottom tracks the lowest edge placed so far, and each later part is placed below it.
  double bottom = content->frame().maxY();

  const std::string type = blogType.value_or("");
  // An original blog lays out its own topics and picture. Any other type hides them and leaves the
  // reposted block to layoutReposted.
  if (type == Blog::kTypeOrigin) {
    bottom = layoutOriginal(bottom, gap);
  } else {
    currentImgView.lock()->setHidden(true);
    contentTopic.lock()->setHidden(true);
    bottom = layoutReposted(bottom, gap);
  }

  auto bar = btnBackgroundImgView.lock();
  // The bar goes one gap below the content. Its divider, buttons and counts share the bar's top
  // edge.
  blgDetailCellMoveToY(*bar, bottom + gap);
  for (const auto& view : {std::static_pointer_cast<pf::View>(lineImgView.lock()),
                           std::static_pointer_cast<pf::View>(broadcastBtn.lock()),
                           std::static_pointer_cast<pf::View>(commentsBtn.lock()),
                           std::static_pointer_cast<pf::View>(broadcastLabel.lock()),
                           std::static_pointer_cast<pf::View>(commentsLabel.lock())})
    blgDetailCellMoveToY(*view, bar->frame().minY());
  auto from = fromLabel.lock();
  // The source line goes one gap below the bar, with its title and the time on the same row.
  blgDetailCellMoveToY(*from, bar->frame().maxY() + gap);
  blgDetailCellMoveToY(*fromTitle.lock(), from->frame().minY());
  blgDetailCellMoveToY(*timeLabel.lock(), from->frame().minY());
  pf::TableViewCell::setFrame(
      pf::Rect(frame.minX(), frame.minY(), frame.width(), fromTitle.lock()->frame().maxY() + gap));
}

double BlgDetailTableViewCell::layoutOriginal(double bottom, double gap) {
  // The whole reposted block is hidden, since an original blog has none.
  for (const auto& view : {std::static_pointer_cast<pf::View>(orginBGTop.lock()),
                           std::static_pointer_cast<pf::View>(orginBGCenter.lock()),
                           std::static_pointer_cast<pf::View>(orginBGBottom.lock()),
                           std::static_pointer_cast<pf::View>(originalBlgContent.lock()),
                           std::static_pointer_cast<pf::View>(originalImgView.lock()),
                           std::static_pointer_cast<pf::View>(originBroadcastBtn.lock()),
                           std::static_pointer_cast<pf::View>(originCommentsBtn.lock()),
                           std::static_pointer_cast<pf::View>(originalBroadcastNum.lock()),
                           std::static_pointer_cast<pf::View>(originalCommentsNum.lock()),
                           std::static_pointer_cast<pf::View>(originalBlgTopic.lock())})
    view->setHidden(true);
  auto content = contentLabel.lock();
  auto topic = contentTopic.lock();
  // Topic chips show only when their text is not empty, and sit two gaps below the blog's text.
  topic->setHidden(topic->text().empty());
  if (!topic->isHidden()) {
    blgDetailCellPlaceText(*topic, content->frame().maxY() + 2 * gap);
    bottom = topic->frame().maxY();
  }
  auto picture = currentImgView.lock();
  // The picture shows only when it has a current address. It is placed one gap below the text or
  // topics, aligned left with the text and kPictureHeight tall.
  picture->setHidden(!picture->currentImageUrl());
  if (!picture->isHidden()) {
    picture->setFrame(pf::Rect(content->frame().minX(), bottom + gap, picture->frame().width(), kPictureHeight));
    bottom = picture->frame().maxY();
  }
  return bottom;
}

// A repost's own picture stays hidden; the reposted blog shows in its three-piece frame.
double BlgDetailTableViewCell::layoutReposted(double bottom, double gap) {
  // Only a broadcast blog shows the reposted block; any other non-origin type hides it and returns
  // bottom unchanged.
  const bool broadcast = blogType == std::string(Blog::kTypeBroadcast);
  for (const auto& view : {std::static_pointer_cast<pf::View>(orginBGTop.lock()),
                           std::static_pointer_cast<pf::View>(orginBGCenter.lock()),
                           std::static_pointer_cast<pf::View>(orginBGBottom.lock()),
                           std::static_pointer_cast<pf::View>(originalBlgContent.lock()),
                           std::static_pointer_cast<pf::View>(originBroadcastBtn.lock()),
                           std::static_pointer_cast<pf::View>(originCommentsBtn.lock()),
                           std::static_pointer_cast<pf::View>(originalBroadcastNum.lock()),
                           std::static_pointer_cast<pf::View>(originalCommentsNum.lock())})
    view->setHidden(!broadcast);
  // The reposted picture and topics start hidden and are shown below only when they have content.
  originalImgView.lock()->setHidden(true);
  originalBlgTopic.lock()->setHidden(true);
  if (!broadcast) return bottom;

  auto top = orginBGTop.lock();
  // The frame's top piece starts one gap below the blog's text, at the text's left edge.
  blgDetailCellMoveTo(*top, contentLabel.lock()->frame().minX(), bottom + gap);
  auto text = originalBlgContent.lock();
  blgDetailCellPlaceText(*text, top->frame().maxY() + gap);
  // inner tracks the lowest edge inside the reposted block.
  double inner = text->frame().maxY();
  auto topic = originalBlgTopic.lock();
  if (!topic->text().empty()) {
    topic->setHidden(false);
    blgDetailCellPlaceText(*topic, text->frame().maxY() + 2 * gap);
    inner = topic->frame().maxY();
  }
  auto picture = originalImgView.lock();
  if (picture->currentImageUrl()) {
    picture->setHidden(false);
    picture->setFrame(pf::Rect(text->frame().minX(), inner + gap, picture->frame().width(), kPictureHeight));
    inner = picture->frame().maxY();
  }
  // The reposted blog's buttons and counts go one gap below its lowest content.
  for (const auto& view : {std::static_pointer_cast<pf::View>(originBroadcastBtn.lock()),
                           std::static_pointer_cast<pf::View>(originCommentsBtn.lock()),
                           std::static_pointer_cast<pf::View>(originalBroadcastNum.lock()),
                           std::static_pointer_cast<pf::View>(originalCommentsNum.lock())})
    blgDetailCellMoveToY(*view, inner + gap);
  auto center = orginBGCenter.lock();
  // The center piece runs from the top piece's bottom to one gap past the comment button's bottom.
  // For example, a top ending at 100, a button ending at 180 and a gap of 5 give a center 85 tall
  // starting at 100.
  center->setFrame(pf::Rect(top->frame().minX(), top->frame().maxY(), top->frame().width(),
                            originCommentsBtn.lock()->frame().maxY() - top->frame().maxY() + gap));
  auto foot = orginBGBottom.lock();
  // The bottom piece closes the frame under the center, and the row continues below the lower of
  // bottom and that piece.
  blgDetailCellMoveTo(*foot, top->frame().minX(), center->frame().maxY());
  return std::max(bottom, foot->frame().maxY());
}

}  // namespace app
