#pragma once

#include "app/Namespace.h"

namespace app {

// Told by the "more units" row of a downloaded course that the learner wants more of its units.

class CmsScoDownloadedCellDelegate {
 public:
  virtual ~CmsScoDownloadedCellDelegate() = default;
  virtual void selectedMoreChapter() {}
};

}  // namespace app
