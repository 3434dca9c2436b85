/*
 * Screen-facing post operations, most forwarded one to one to OpenBlogService, OpenCommentService
 * or ReminderService, all built with this service's delegate. Posting with a picture is the one
 * composed flow: postBlog asks CommonService for an upload address, uploads the bytes with
 * FileUploader, stores the returned file id on the blog and only then posts it.
 * reportUploadFailure turns upload failures into a delegate error on the main queue.
 */
#include "app/service/blg/BlgService.h"

#include "app/util/FileUploader.h"
#include "core/open/OpenError.h"
#include "platform/foundation/DispatchQueue.h"

namespace app {

// Every owned service gets the same delegate, so errors from any of them reach one listener.
BlgService::BlgService(std::weak_ptr<ServiceDelegate> delegate)
    : BaseService(delegate),
      openBlogService_(std::make_unique<OpenBlogService>(delegate)),
      openCommentService_(std::make_unique<OpenCommentService>(delegate)),
      commonService_(std::make_unique<CommonService>(delegate)),
      reminderService_(std::make_unique<ReminderService>(delegate)) {}

std::shared_ptr<Page> BlgService::getMyConcernBlogWithPage(const std::shared_ptr<Page>& page) {
  // No value is given for loadMyConcernBlogs's first argument; only the page varies.
  return openBlogService_->loadMyConcernBlogs(std::nullopt, page);
}

std::shared_ptr<Page> BlgService::getMyCollectBlogWithPage(const std::shared_ptr<Page>& page) {
  return openBlogService_->loadMyCollectedBlogs(std::nullopt, page);
}

std::shared_ptr<Page> BlgService::getCorpBlogsWithContent(const Text& content,
                                                          const std::shared_ptr<Page>& page) {
  return openBlogService_->loadCorpBlogs(content, page);
}

std::shared_ptr<Page> BlgService::loadUserBlogsWithUserID(const Text& userId,
                                                          const std::shared_ptr<Page>& page) {
  return openBlogService_->loadUserBlogs(userId, std::nullopt, page);
}

std::shared_ptr<Page> BlgService::getTopicBlogsWithTopicID(const Text& topicId,
                                                           const std::shared_ptr<Page>& page) {
  return openBlogService_->loadTopicBlogs(topicId, std::nullopt, page);
}

std::shared_ptr<Blog> BlgService::getBlogWithBlogID(const Text& blogId) {
  return openBlogService_->get(blogId);
}

std::shared_ptr<Blog> BlgService::postBlog(const std::shared_ptr<Blog>& blog,
                                           const std::optional<pf::Data>& imageData) {
  if (imageData) {
    std::optional<std::string> storedFileId = uploadPicture(*imageData);
    // A failed upload returns null before posting, so no post goes out without its picture.
    if (!storedFileId) return nullptr;
    if (blog) blog->imgFileId = std::move(storedFileId);
  }
  return openBlogService_->post(blog);
}

// The stored file's id, or nullopt when there is no address or the upload failed.
std::optional<std::string> BlgService::uploadPicture(const pf::Data& imageData) {
  const std::optional<std::string> url = commonService_->getImageUploadUrl();
  // No address means no upload and no extra report from here.
  if (!url) return std::nullopt;
  const std::shared_ptr<UploadResult> result = FileUploader().uploadFile(*url, imageData);
  // There are three ways to fail, each reported once: no result, a result that did not succeed, or
  // success without a stored file id.
  if (!result || !result->success() || !result->storedFileId) {
    reportUploadFailure();
    return std::nullopt;
  }
  return result->storedFileId;
}

// The uploader tells nobody; the composer must still learn why its post did not go out.
void BlgService::reportUploadFailure() {
  const std::shared_ptr<ServiceDelegate> listener = delegate();
  if (!listener) return;
  const pf::ErrorPtr error = OpenError::serviceErrorWithMsg(kUploadFailedMessage);
  // The lambda copies the shared listener, keeping the delegate alive until the main queue runs
  // it; kPostUri tags the error as the post call's.
  pf::DispatchQueue::main()->async([listener, error] { listener->onError(error, kPostUri); });
}

std::shared_ptr<Blog> BlgService::repostBlog(const Text& content, const Text& originBlgId, bool asComment,
                                             const Text& clientType) {
  return openBlogService_->repost(content, originBlgId, asComment, clientType);
}

std::shared_ptr<Comment> BlgService::commentBlog(const Text& content, const Text& blogId, bool asBlog) {
  return openCommentService_->comment(content, blogId, asBlog);
}

bool BlgService::collectBlogWithBlogID(const Text& blogId) {
  return openBlogService_->collect(blogId);
}

bool BlgService::cancelCollectBlogWithBlogID(const Text& blogId) {
  return openBlogService_->cancelCollect(blogId);
}

void BlgService::updateBlogReminder() {
  reminderService_->updateMobileAppReminderWithAppCode(kAppCode, 0);
}

}  // namespace app
