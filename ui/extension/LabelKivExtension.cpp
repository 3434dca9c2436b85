/*
 * Sets a label's height to what its text needs at the current width, keeping origin and width.
 */
#include "ui/extension/LabelKivExtension.h"

#include <limits>

#include "platform/text/StringDrawing.h"
#include "platform/ui/views/Label.h"

namespace ui {

void LabelKivExtension::resetFrameToFit(pf::Label& label) {
  pf::Rect frame = label.frame();
  frame.size.height = 0;
  if (label.text() && !label.text()->empty()) {
    // An unbounded height lets the text take as many lines as the width forces.
    const pf::Size constraints{frame.size.width, std::numeric_limits<double>::max()};
    frame.size.height =
        pf::StringDrawing::sizeOfText(*label.text(), *label.font(), constraints, label.lineBreakMode()).height;
  }
  label.setFrame(frame);
}

}  // namespace ui
