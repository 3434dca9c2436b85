/*
 * Sends the topic requests under "/v1/wb/topic/". The two lists decode Topic items through
 * blg_calls::page, follow and cancelFollow answer through success, and isFollowed reads one
 * scalar. Each call packs its named Params and passes the service's delegate.
 */
#include "app/service/blg/OpenTopicService.h"

#include "app/model/blg/Topic.h"
#include "app/service/blg/BlogCalls.h"
#include "app/service/cmn/OpenText.h"

namespace app {

using namespace blg_calls;

std::shared_ptr<Page> OpenTopicService::loadTopics(const Text& title, const std::shared_ptr<Page>& page) {
  return blg_calls::page("/v1/wb/topic/loadTopics", {{"title", openText(title)}, {"page", openValue(page)}},
                         Topic::kClassName, delegate());
}

std::shared_ptr<Page> OpenTopicService::loadUserTopics(const Text& userId, const Text& title,
                                                       const std::shared_ptr<Page>& page) {
  return blg_calls::page(
      "/v1/wb/topic/loadUserTopics",
      {{"userId", openText(userId)}, {"title", openText(title)}, {"page", openValue(page)}},
      Topic::kClassName, delegate());
}

bool OpenTopicService::follow(const Text& topicId) {
  return success("/v1/wb/topic/follow", {{"topicId", openText(topicId)}}, delegate());
}

bool OpenTopicService::cancelFollow(const Text& topicId) {
  return success("/v1/wb/topic/cancelFollow", {{"topicId", openText(topicId)}}, delegate());
}

bool OpenTopicService::isFollowed(const Text& topicId) {
  // The answer is the scalar read under the key "c", converted to a bool by boolValue.
  return scalar("/v1/wb/topic/isFollowed", {{"topicId", openText(topicId)}}, "c", delegate()).boolValue();
}

}  // namespace app
