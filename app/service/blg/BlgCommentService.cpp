/*
 * Forwards the post detail screen's comment request to an OpenCommentService it owns, built with
 * the same delegate so that failures reach the same listener.
 */
#include "app/service/blg/BlgCommentService.h"

namespace app {

BlgCommentService::BlgCommentService(std::weak_ptr<ServiceDelegate> delegate)
    : BaseService(delegate), openCommentService_(std::make_unique<OpenCommentService>(delegate)) {}

std::shared_ptr<Page> BlgCommentService::getCommentsWithBlogID(const std::optional<std::string>& blogId,
                                                               const std::shared_ptr<Page>& page) {
  return openCommentService_->loadComments(blogId, page);
}

}  // namespace app
