/*
 * Fetches the whole course category tree in one blocking call; registering childCategories as a
 * list of Category first lets every level be read as Category.
 */
#include "app/service/cms/OpenCategoryService.h"

#include "core/open/ServiceManager.h"
#include "core/reflect/ReflectionUtil.h"

namespace app {

std::shared_ptr<Category> OpenCategoryService::getCourseCategory() {
  ServiceManager::ParamDic params;
  ReflectionUtil::setArrayType(Category::kClassName, "childCategories", Category::kClassName);
  return ServiceManager::performRemoteMethod(kGetCourseCategoryPath, params, Category::kClassName, delegate())
      .objectAs<Category>();
}

}  // namespace app
