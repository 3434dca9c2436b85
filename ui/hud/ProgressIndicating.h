#pragma once

#include "ui/Namespace.h"

namespace ui {

// A view that shows a fraction done: the busy overlay passes its progress to an indicator of this kind
// (its own pie and ring, or a custom view). Main thread only.

class ProgressIndicating {
 public:
  virtual ~ProgressIndicating() = default;
  // progress from 0 to 1.
  virtual void setProgress(float progress) = 0;
};

}  // namespace ui
