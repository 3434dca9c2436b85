/*
 * Lays out one blog row from top to bottom whenever its frame is set, then sets its own height
 * from what it placed. setFrame places the body text and topics, then either the blog's own
 * picture or the reposted block through layoutOrigin, and hands the lowest edge reached to
 * layoutCounts, which fills the bottom line from right to left. Offsets are scaled from a 320 by
 * 480 screen, horizontal ones by sx and vertical ones by sy; on a 640 by 960 screen both are 2, so
 * a 4*sy gap becomes 8. Layout runs only while every weak outlet is still alive.
 */
#include "app/controller/blg/feeds/BlgMainCell.h"

#include <algorithm>
#include <limits>

#include "app/components/richlabel/RichLabel.h"
#include "app/model/blg/Blog.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/base/BaseUIImageView.h"

namespace app {

namespace {

// Keeps the frame's size and replaces only its origin.
pf::Rect blgCellMoved(const pf::Rect& frame, double x, double y) {
  return pf::Rect(x, y, frame.width(), frame.height());
}

// A label's text measured on one line of its font, no wider than the width.
pf::Size blgCellCountSize(const pf::Label& label, double width) {
  const auto& font = *label.font();
  // The height bound is one line of the font, so a count that does not fit is cut by the width
  // rather than wrapped onto a second line.
  return pf::StringDrawing::sizeOfText(label.text().value_or(""), font, pf::Size(width, font.lineHeight()),
                                       pf::LineBreakMode::wordWrap);
}

bool blgCellHasText(const RichLabel& label) { return !label.text().empty(); }

}  // namespace

// Covers every outlet that setFrame and its helpers lock; if any one has expired, for example
// before the interface file has filled them, the cell takes the plain frame and does no layout.
bool BlgMainCell::hasOutlets() const {
  return !avatarImageView.expired() && !nickNameLabel.expired() && !timeLabel.expired() &&
         !contentLabel.expired() && !topicLabel.expired() && !contentImageView.expired() &&
         !originImageView.expired() && !originContentLabel.expired() && !originTopicLabel.expired() &&
         !fromLabelTitle.expired() && !fromLabel.expired() && !broadcastIMG.expired() &&
         !broadcastLabel.expired() && !commentsIMG.expired() && !commentsLabel.expired() &&
         !orginBGTop.expired() && !orginBGCenter.expired() && !orginBGBottom.expired();
}

void BlgMainCell::setFrame(const pf::Rect& frame) {
  if (!hasOutlets()) {
    pf::TableViewCell::setFrame(frame);
    return;
  }
  // Scale factors against a 320 by 480 screen, for example 375 by 667 gives sx 1.17 and sy 1.39.
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  const double sx = screen.width() / 320;
  const double sy = screen.height() / 480;
  auto content = contentLabel.lock();
  auto topic = topicLabel.lock();
  auto nick = nickNameLabel.lock();

  // bottom starts at the avatar's lower edge, so a row with a short text is still tall enough for
  // the avatar; each placed piece can only push it further down.
  double bottom = avatarImageView.lock()->frame().maxY();
  // The text block spans from the nick name to the right edge of the time; measured at that width.
  const double textWidth = timeLabel.lock()->frame().maxX() - nick->frame().minX();
  // The width is set before optimumSize is read, then the height is set from it in a second step,
  // plus 4*sy of padding.
  content->setFrame(pf::Rect(nick->frame().minX(), nick->frame().maxY() + 2 * sy, textWidth, content->frame().height()));
  const double contentHeight = content->optimumSize().height + 4 * sy;
  content->setFrame(pf::Rect(content->frame().minX(), content->frame().minY(), textWidth, contentHeight));
  bottom = std::max(bottom, content->frame().maxY());
  // last is where the next piece starts; unlike bottom it ignores the avatar.
  double last = content->frame().maxY();

  // The topic line is shown only when it has text, 4*sy below the body; otherwise it is hidden and
  // takes no space.
  if (blgCellHasText(*topic)) {
    topic->setHidden(false);
    topic->setFrame(pf::Rect(topic->frame().minX(), last + 4 * sy, topic->frame().width(), topic->frame().height()));
    topic->setFrame(pf::Rect(topic->frame().minX(), topic->frame().minY(), topic->frame().width(),
                             topic->optimumSize().height));
    bottom = std::max(bottom, topic->frame().maxY());
    last = topic->frame().maxY();
  } else {
    topic->setHidden(true);
  }

  auto picture = contentImageView.lock();
  // A missing type matches neither kind, so such a row gets no picture and no reposted block.
  const std::string type = blogType.value_or("");
  const bool origin = type == Blog::kTypeOrigin;
  const bool broadcast = type == Blog::kTypeBroadcast;
  // All six pieces of the reposted block are shown for the broadcast type and hidden for every
  // other type before anything is placed.
  for (const auto& view : {std::static_pointer_cast<pf::View>(orginBGTop.lock()),
                           std::static_pointer_cast<pf::View>(orginBGCenter.lock()),
                           std::static_pointer_cast<pf::View>(orginBGBottom.lock()),
                           std::static_pointer_cast<pf::View>(originContentLabel.lock()),
                           std::static_pointer_cast<pf::View>(originTopicLabel.lock()),
                           std::static_pointer_cast<pf::View>(originImageView.lock())})
    view->setHidden(!broadcast);
  // The blog's own picture is hidden first and shown only for the origin type with an image URL,
  // at a fixed height of 60 that is not scaled.
  picture->setHidden(true);
  if (origin && picture->currentImageUrl()) {
    picture->setHidden(false);
    picture->setFrame(pf::Rect(content->frame().minX(), last + 2 * sy, picture->frame().width(), 60));
    bottom = std::max(bottom, picture->frame().maxY());
  } else if (broadcast) {
    bottom = std::max(bottom, layoutOrigin(last, sx, sy));
  }
  // The row's height is the broadcast icon's lower edge plus 5*sy; with bottom 200, sy 1 and a
  // 14-point line, the icon sits at 204, ends at 218 and the row is 223 tall.
  layoutCounts(bottom, sx, sy);
  pf::TableViewCell::setFrame(
      pf::Rect(frame.minX(), frame.minY(), frame.width(), broadcastIMG.lock()->frame().maxY() + 5 * sy));
}

double BlgMainCell::layoutOrigin(double last, double, double sy) {
  auto top = orginBGTop.lock();
  auto center = orginBGCenter.lock();
  auto bottomPiece = orginBGBottom.lock();
  auto text = originContentLabel.lock();
  auto topics = originTopicLabel.lock();
  auto picture = originImageView.lock();
  // The frame's top piece lines up with the body text's left edge, 2*sy below the last placed
  // piece.
  top->setFrame(blgCellMoved(top->frame(), contentLabel.lock()->frame().minX(), last + 2 * sy));
  text->setFrame(blgCellMoved(text->frame(), text->frame().minX(), top->frame().maxY() + 2 * sy));
  text->setFrame(pf::Rect(text->frame().minX(), text->frame().minY(), text->frame().width(), text->optimumSize().height));
  // inner tracks the lowest piece inside the frame and decides how far the center piece stretches.
  double inner = text->frame().maxY();
  topics->setHidden(true);
  if (blgCellHasText(*topics)) {
    topics->setHidden(false);
    topics->setFrame(blgCellMoved(topics->frame(), topics->frame().minX(), text->frame().maxY() + 4 * sy));
    topics->setFrame(pf::Rect(topics->frame().minX(), topics->frame().minY(), topics->frame().width(),
                              topics->optimumSize().height));
    inner = std::max(inner, topics->frame().maxY());
  }
  picture->setHidden(true);
  if (picture->currentImageUrl()) {
    picture->setHidden(false);
    picture->setFrame(pf::Rect(text->frame().minX(), inner + 2 * sy, picture->frame().width(), 60));
    inner = picture->frame().maxY();
  }
  // The center piece starts 2*sy above the top piece's lower edge and ends exactly at inner; with
  // top ending at 100, inner 180 and sy 1 it spans 98 to 180, and the bottom piece below starts at
  // 178, so the three pieces overlap by 2*sy each.
  center->setFrame(pf::Rect(top->frame().minX(), top->frame().maxY() - 2 * sy, top->frame().width(),
                            inner - top->frame().maxY() + 2 * sy));
  bottomPiece->setFrame(blgCellMoved(bottomPiece->frame(), top->frame().minX(), center->frame().maxY() - 2 * sy));
  return bottomPiece->frame().maxY();
}

void BlgMainCell::layoutCounts(double bottom, double sx, double sy) {
  auto from = fromLabel.lock();
  auto fromTitle = fromLabelTitle.lock();
  // The source and the counts share one baseline 4*sy below the lowest content.
  const double y = bottom + 4 * sy;
  from->setFrame(blgCellMoved(from->frame(), from->frame().minX(), y));
  fromTitle->setFrame(blgCellMoved(fromTitle->frame(), fromTitle->frame().minX(), y));

  auto content = contentLabel.lock();
  auto comments = commentsLabel.lock();
  // The comment count is bounded by the cell's current frame width, which is still the frame from
  // before this layout's closing base setFrame; the repost count below is bounded by the body
  // text's width.
  const pf::Size commentsSize = blgCellCountSize(*comments, frame().width());
  // The counts are chained right to left from the body text's right edge: with that edge at 300,
  // sx 1, a comment count 20 wide and a 14-point line, the count starts at 278, its icon at 262, a
  // repost count 18 wide at 239 and its icon at 223.
  comments->setFrame(pf::Rect(content->frame().maxX() - 2 * sx - commentsSize.width, y, commentsSize.width,
                              commentsSize.height));
  auto commentsIcon = commentsIMG.lock();
  // Each icon is a square as tall as its count label's line.
  const double side = comments->font()->lineHeight();
  commentsIcon->setFrame(pf::Rect(comments->frame().minX() - 2 * sx - side, y, side, side));

  auto broadcasts = broadcastLabel.lock();
  const pf::Size broadcastSize = blgCellCountSize(*broadcasts, content->frame().width());
  broadcasts->setFrame(pf::Rect(commentsIcon->frame().minX() - 5 * sx - broadcastSize.width, y, broadcastSize.width,
                                broadcastSize.height));
  auto broadcastIcon = broadcastIMG.lock();
  const double side2 = broadcasts->font()->lineHeight();
  broadcastIcon->setFrame(pf::Rect(broadcasts->frame().minX() - 2 * sx - side2, y, side2, side2));
}

}  // namespace app
