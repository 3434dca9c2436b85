/*
 * Sends the two comment requests under "/v1/wb/comment/". loadComments asks blg_calls::page for
 * the Comment items of one post, and comment asks entity<Comment> for the created comment, each
 * with the service's delegate.
 */
#include "app/service/blg/OpenCommentService.h"

#include "app/service/blg/BlogCalls.h"
#include "app/service/cmn/OpenText.h"

namespace app {

using namespace blg_calls;

std::shared_ptr<Page> OpenCommentService::loadComments(const Text& blogId,
                                                       const std::shared_ptr<Page>& page) {
  return blg_calls::page("/v1/wb/comment/loadComments",
                         {{"blogId", openText(blogId)}, {"page", openValue(page)}}, Comment::kClassName,
                         delegate());
}

std::shared_ptr<Comment> OpenCommentService::comment(const Text& content, const Text& refBlogId,
                                                     bool asBlog) {
  // asBlog goes out as a value through openValue, and the two ids go out as text.
  return entity<Comment>(
      "/v1/wb/comment/comment",
      {{"content", openText(content)}, {"refBlogId", openText(refBlogId)}, {"asBlog", openValue(asBlog)}},
      delegate());
}

}  // namespace app
