#pragma once

#include "ui/Namespace.h"

namespace pf {
class Label;
}

namespace ui {

// Fits a label's height to its text (question cells and survey descriptions). Main thread only.

class LabelKivExtension {
 public:
  // Keeps the origin and width; the height becomes that of the text in the label's font at that
  // width with its line-break mode (0 without text).
  static void resetFrameToFit(pf::Label& label);
};

}  // namespace ui
