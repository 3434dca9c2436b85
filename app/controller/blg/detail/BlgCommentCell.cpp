/*
 * Sizes one comment row when its frame is set: the comment text is measured so it wraps within the
 * row, the divider is placed under the text, and the row's height ends at the divider.
 */
#include "app/controller/blg/detail/BlgCommentCell.h"

#include "platform/text/StringDrawing.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

void BlgCommentCell::setFrame(const pf::Rect& frame) {
  auto content = contentLabel.lock();
  auto line = lineImgView.lock();
  // Without both outlets the frame is taken as given and nothing is measured.
  if (!content || !line) {
    pf::TableViewCell::setFrame(frame);
    return;
  }
  // The text wraps at words within the row width less 10; a 320-wide row wraps it within 310.
  const pf::Size needed = pf::StringDrawing::sizeOfText(content->text().value_or(""), *content->font(),
                                                        pf::Size(frame.width() - 10, 0), pf::LineBreakMode::wordWrap);
  const pf::Rect text = content->frame();
  content->setFrame(pf::Rect(text.minX(), text.minY(), needed.width, needed.height));
  const pf::Rect divider = line->frame();
  // The divider sits 5 below the measured text's bottom edge.
  line->setFrame(pf::Rect(divider.minX(), content->frame().maxY() + 5, divider.width(), divider.height()));
  // The height passed in is replaced by the divider's bottom edge.
  pf::TableViewCell::setFrame(pf::Rect(frame.minX(), frame.minY(), frame.width(), line->frame().maxY()));
}

}  // namespace app
