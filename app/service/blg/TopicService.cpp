/*
 * Gives the screens topic calls without a title filter. Each method forwards to an
 * OpenTopicService it owns and passes std::nullopt as the title where the inner call takes one.
 */
#include "app/service/blg/TopicService.h"

namespace app {

// The same delegate is given to the base and to the inner service, so both report to one place.
TopicService::TopicService(std::weak_ptr<ServiceDelegate> delegate)
    : BaseService(delegate), openTopicService_(std::make_unique<OpenTopicService>(delegate)) {}

std::shared_ptr<Page> TopicService::getAllTopicListWithPage(const std::shared_ptr<Page>& page) {
  return openTopicService_->loadTopics(std::nullopt, page);
}

std::shared_ptr<Page> TopicService::getTopicsWithUserID(const Text& userId,
                                                        const std::shared_ptr<Page>& page) {
  return openTopicService_->loadUserTopics(userId, std::nullopt, page);
}

bool TopicService::followTopicWithID(const Text& topicId) {
  return openTopicService_->follow(topicId);
}

bool TopicService::cancelFollowTopicWithID(const Text& topicId) {
  return openTopicService_->cancelFollow(topicId);
}

bool TopicService::isFollowedTopicWithID(const Text& topicId) {
  return openTopicService_->isFollowed(topicId);
}

}  // namespace app
