/*
 * Stacks a reply view's parts top to bottom once its texts are set: title, top background piece 5
 * below it, content right under that piece, info 10 below content, and the bottom piece under a
 * middle background stretched behind content and info. Only y positions and the middle height
 * change.
 */
#include "app/controller/qsm/QsmReplyView.h"

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/extension/LabelKivExtension.h"

namespace app {

namespace {

void qsmReplyMoveTo(pf::View& view, double y) {
  pf::Rect frame = view.frame();
  frame.origin.y = y;
  view.setFrame(frame);
}

}  // namespace

void QsmReplyView::initSubViewFrames() {
  auto title = titleLabel.lock();
  auto content = contentLabel.lock();
  auto info = replyInfoLabel.lock();
  auto top = bgTopImageView.lock();
  auto middle = bgMidImageView.lock();
  auto bottom = bgBtmImageView.lock();
  // If any outlet has gone away, nothing is moved.
  if (!title || !content || !info || !top || !middle || !bottom) return;
  LabelKivExtension::resetFrameToFit(*title);
  qsmReplyMoveTo(*top, title->frame().maxY() + 5);
  qsmReplyMoveTo(*content, top->frame().maxY());
  LabelKivExtension::resetFrameToFit(*content);
  pf::Rect mid = middle->frame();
  mid.origin.y = content->frame().origin.y;
  // The middle piece spans content plus info plus 5; for example, content 40 and info 20 give 65.
  mid.size.height = content->frame().height() + info->frame().height() + 5;
  middle->setFrame(mid);
  qsmReplyMoveTo(*info, content->frame().maxY() + 10);
  qsmReplyMoveTo(*bottom, middle->frame().maxY());
}

}  // namespace app
