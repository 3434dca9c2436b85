/*
 * Forwards the category screen's request for the course category tree to an OpenCategoryService
 * built with the same delegate.
 */
#include "app/service/cms/CmsCategoryService.h"

namespace app {

CmsCategoryService::CmsCategoryService(std::weak_ptr<ServiceDelegate> delegate)
    : BaseService(delegate), categoryService_(std::make_unique<OpenCategoryService>(delegate)) {}

std::shared_ptr<Category> CmsCategoryService::getCourseCategory() {
  return categoryService_->getCourseCategory();
}

}  // namespace app
