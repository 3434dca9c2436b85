/*
 * Shared call helpers for the micro-blog remote services. Each is a single ServiceManager call
 * whose reply is decoded as a page, a success flag or a raw scalar value.
 */
#include "app/service/blg/BlogCalls.h"

#include "app/model/blg/Topic.h"
#include "core/reflect/ReflectionUtil.h"

namespace app {

namespace blg_calls {

void registerBlogTypes() {
  ReflectionUtil::setArrayType(Topic::kClassName, "topicList", Blog::kClassName);
}

std::shared_ptr<Page> page(const char* uri, Params params, const char* rowClass,
                           const std::shared_ptr<ServiceDelegate>& delegate) {
  // The caller's row class is registered for Page's rows right before the call, because other
  // services register their own class under that same field.
  ReflectionUtil::setArrayType(rowClass, "rows", Page::kClassName);
  return ServiceManager::performRemoteMethod(uri, params, Page::kClassName, delegate).objectAs<Page>();
}

bool success(const char* uri, Params params, const std::shared_ptr<ServiceDelegate>& delegate) {
  return ServiceManager::performRemoteMethod(uri, params, delegate);
}

pf::Value scalar(const char* uri, Params params, const char* typeLetter,
                 const std::shared_ptr<ServiceDelegate>& delegate) {
  return ServiceManager::performRemoteMethod(uri, params, typeLetter, delegate);
}

}  // namespace blg_calls

}  // namespace app
