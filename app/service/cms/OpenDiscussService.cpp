/*
 * Sends the three comment calls. Before its call, each registers that a Discuss's discussList
 * holds Discuss, so replies are read as Discuss at every depth.
 */
#include "app/service/cms/OpenDiscussService.h"

#include "app/service/cmn/OpenText.h"
#include "core/open/OpenExtension.h"
#include "core/open/ServiceManager.h"
#include "core/reflect/ReflectionUtil.h"

namespace app {

namespace {

void registerReplies() {
  // The element class is its own owner class, so one registration covers replies to replies
  // without limit.
  ReflectionUtil::setArrayType(Discuss::kClassName, "discussList", Discuss::kClassName);
}

}  // namespace

std::shared_ptr<Discuss> OpenDiscussService::commentCourse(const std::optional<std::string>& content,
                                                           const std::optional<std::string>& courseId) {
  ServiceManager::ParamDic params{{"content", openText(content)}, {"courseId", openText(courseId)}};
  registerReplies();
  return ServiceManager::performRemoteMethod(kCommentCoursePath, params, Discuss::kClassName, delegate())
      .objectAs<Discuss>();
}

std::shared_ptr<Discuss> OpenDiscussService::replyCourse(const std::optional<std::string>& content,
                                                         const std::optional<std::string>& commentIdPath,
                                                         const std::optional<std::string>& courseId) {
  ServiceManager::ParamDic params{{"content", openText(content)},
                                  {"commentIdPath", openText(commentIdPath)},
                                  {"courseId", openText(courseId)}};
  registerReplies();
  return ServiceManager::performRemoteMethod(kReplyCoursePath, params, Discuss::kClassName, delegate())
      .objectAs<Discuss>();
}

std::shared_ptr<Page> OpenDiscussService::loadDiscuss(const std::shared_ptr<Page>& page,
                                                      const std::optional<std::string>& courseId) {
  ServiceManager::ParamDic params{{"page", openValue(pf::Value(page))}, {"courseId", openText(courseId)}};
  registerReplies();
  // The page's rows are Discuss too, so loadDiscuss needs both registrations: rows on Page and
  // discussList on Discuss.
  ReflectionUtil::setArrayType(Discuss::kClassName, "rows", Page::kClassName);
  // Read as a plain Page whatever class of page was handed in, unlike the course record service's
  // pages.
  return ServiceManager::performRemoteMethod(kLoadDiscussPath, params, Page::kClassName, delegate())
      .objectAs<Page>();
}

}  // namespace app
