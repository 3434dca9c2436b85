#pragma once

#include "app/Namespace.h"

namespace app {

// How the all-courses tab asks the course module's root to unlock or lock the side menu.

class AllCourseViewDelegate {
 public:
  virtual ~AllCourseViewDelegate() = default;
  virtual void enableAppNavigatorView() = 0;
  virtual void disableAppNavigatorView() = 0;
};

}  // namespace app
