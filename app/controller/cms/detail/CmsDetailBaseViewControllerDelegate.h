#pragma once

#include "app/Namespace.h"
// Told by a course detail tab after the course was selected or removed, with the course to show.

#include <memory>

namespace app {

class CourseViewInfo;

class CmsDetailBaseViewControllerDelegate {
 public:
  virtual ~CmsDetailBaseViewControllerDelegate() = default;
  virtual void afterEditCourseSelectCondition(const std::shared_ptr<CourseViewInfo>& info) = 0;
};

}  // namespace app
