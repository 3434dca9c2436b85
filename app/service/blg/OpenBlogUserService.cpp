/*
 * Turns each people operation into one request under "/v1/wb/bloguser/". The lists go through
 * blg_calls::page with BlogUser::kClassName as the item type, follow and cancelFollow go through
 * success, and the two detail lookups go through entity<Statistics>. Each call builds its named
 * Params and passes the service's delegate. Unlike the blog service, no type registration runs
 * first.
 */
#include "app/service/blg/OpenBlogUserService.h"

#include "app/model/blg/BlogUser.h"
#include "app/service/blg/BlogCalls.h"
#include "app/service/cmn/OpenText.h"

namespace app {

using namespace blg_calls;

std::shared_ptr<Page> OpenBlogUserService::loadBlogUsers(const Text& nickName,
                                                         const std::shared_ptr<Page>& page) {
  // Written as blg_calls::page because inside this method the bare name page refers to the
  // parameter.
  return blg_calls::page("/v1/wb/bloguser/loadBlogUsers",
                         {{"nickName", openText(nickName)}, {"page", openValue(page)}}, BlogUser::kClassName,
                         delegate());
}

bool OpenBlogUserService::follow(const Text& userId) {
  return success("/v1/wb/bloguser/follow", {{"userId", openText(userId)}}, delegate());
}

bool OpenBlogUserService::cancelFollow(const Text& userId) {
  return success("/v1/wb/bloguser/cancelFollow", {{"userId", openText(userId)}}, delegate());
}

std::shared_ptr<Page> OpenBlogUserService::loadFollowedUsers(const Text& userId, const Text& nickName,
                                                             const std::shared_ptr<Page>& page) {
  return blg_calls::page(
      "/v1/wb/bloguser/loadFollowedUsers",
      {{"userId", openText(userId)}, {"nickName", openText(nickName)}, {"page", openValue(page)}},
      BlogUser::kClassName, delegate());
}

std::shared_ptr<Page> OpenBlogUserService::loadFans(const Text& userId, const Text& nickName,
                                                    const std::shared_ptr<Page>& page) {
  return blg_calls::page(
      "/v1/wb/bloguser/loadFans",
      {{"userId", openText(userId)}, {"nickName", openText(nickName)}, {"page", openValue(page)}},
      BlogUser::kClassName, delegate());
}

// Two lookups of the same Statistics, one keyed by id and one by nickName. Each sends only its own
// key.
std::shared_ptr<Statistics> OpenBlogUserService::getUserDetailById(const Text& userId) {
  return entity<Statistics>("/v1/wb/bloguser/getUserDetailById", {{"userId", openText(userId)}}, delegate());
}

std::shared_ptr<Statistics> OpenBlogUserService::getUserDetailByName(const Text& nickName) {
  return entity<Statistics>("/v1/wb/bloguser/getUserDetailByName", {{"nickName", openText(nickName)}},
                            delegate());
}

}  // namespace app
