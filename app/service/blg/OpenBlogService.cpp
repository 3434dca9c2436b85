/*
 * Turns each blog operation into one request under "/v1/wb/blog/". Each method packs its arguments
 * into named Params and passes them, with the service's delegate, to one of the blg_calls helpers.
 * Single posts go through blogAnswer, lists through blogPage, yes/no actions through success, and
 * the badge count through scalar. The two local helpers call registerBlogTypes before every
 * request, so no caller has to do that first.
 */
#include "app/service/blg/OpenBlogService.h"

#include "app/service/blg/BlogCalls.h"
#include "app/service/cmn/OpenText.h"

namespace app {

using namespace blg_calls;

namespace {

// Answers one Blog decoded by entity<Blog>. params is taken by value and moved on, so each call's
// list is built only once.
std::shared_ptr<Blog> blogAnswer(const char* uri, Params params,
                                 const std::shared_ptr<ServiceDelegate>& delegate) {
  registerBlogTypes();
  return entity<Blog>(uri, std::move(params), delegate);
}

// Answers a Page whose items are decoded under Blog::kClassName.
std::shared_ptr<Page> blogPage(const char* uri, Params params,
                               const std::shared_ptr<ServiceDelegate>& delegate) {
  registerBlogTypes();
  return page(uri, std::move(params), Blog::kClassName, delegate);
}

}  // namespace

std::shared_ptr<Blog> OpenBlogService::get(const Text& blogId) {
  return blogAnswer("/v1/wb/blog/get", {{"blogId", openText(blogId)}}, delegate());
}

std::shared_ptr<Blog> OpenBlogService::post(const std::shared_ptr<Blog>& blog) {
  return blogAnswer("/v1/wb/blog/post", {{"blog", openValue(blog)}}, delegate());
}

std::shared_ptr<Blog> OpenBlogService::repost(const Text& content, const Text& refBlogId, bool asComment,
                                              const Text& clientType) {
  // All four fields are sent even when a Text is empty. asComment is a bool, so it goes through
  // openValue rather than openText.
  return blogAnswer("/v1/wb/blog/repost",
                    {{"content", openText(content)},
                     {"refBlogId", openText(refBlogId)},
                     {"asComment", openValue(asComment)},
                     {"clientType", openText(clientType)}},
                    delegate());
}

bool OpenBlogService::collect(const Text& blogId) {
  return success("/v1/wb/blog/collect", {{"blogId", openText(blogId)}}, delegate());
}

bool OpenBlogService::cancelCollect(const Text& blogId) {
  return success("/v1/wb/blog/cancelCollect", {{"blogId", openText(blogId)}}, delegate());
}

// The caller's Page goes out as "page" and a Page comes back. Every list call below follows this
// pattern and differs only in its path and the extra id it sends.
std::shared_ptr<Page> OpenBlogService::loadMyBlogs(const Text& content, const std::shared_ptr<Page>& page) {
  return blogPage("/v1/wb/blog/loadMyBlogs", {{"content", openText(content)}, {"page", openValue(page)}},
                  delegate());
}

std::shared_ptr<Page> OpenBlogService::loadMyConcernBlogs(const Text& content,
                                                          const std::shared_ptr<Page>& page) {
  return blogPage("/v1/wb/blog/loadMyConcernBlogs",
                  {{"content", openText(content)}, {"page", openValue(page)}}, delegate());
}

std::shared_ptr<Page> OpenBlogService::loadCorpBlogs(const Text& content, const std::shared_ptr<Page>& page) {
  return blogPage("/v1/wb/blog/loadCorpBlogs", {{"content", openText(content)}, {"page", openValue(page)}},
                  delegate());
}

std::shared_ptr<Page> OpenBlogService::loadUserBlogs(const Text& userId, const Text& content,
                                                     const std::shared_ptr<Page>& page) {
  return blogPage("/v1/wb/blog/loadUserBlogs",
                  {{"userId", openText(userId)}, {"content", openText(content)}, {"page", openValue(page)}},
                  delegate());
}

std::shared_ptr<Page> OpenBlogService::loadRespostBlogs(const Text& blogId, const Text& content,
                                                        const std::shared_ptr<Page>& page) {
  return blogPage("/v1/wb/blog/loadRespostBlogs",
                  {{"blogId", openText(blogId)}, {"content", openText(content)}, {"page", openValue(page)}},
                  delegate());
}

std::shared_ptr<Page> OpenBlogService::loadMyCollectedBlogs(const Text& content,
                                                            const std::shared_ptr<Page>& page) {
  return blogPage("/v1/wb/blog/loadMyCollectedBlogs",
                  {{"content", openText(content)}, {"page", openValue(page)}}, delegate());
}

std::shared_ptr<Page> OpenBlogService::loadTopicBlogs(const Text& topicId, const Text& content,
                                                      const std::shared_ptr<Page>& page) {
  return blogPage("/v1/wb/blog/loadTopicBlogs",
                  {{"topicId", openText(topicId)}, {"content", openText(content)}, {"page", openValue(page)}},
                  delegate());
}

long long OpenBlogService::reminder() {
  // Sends no parameters and reads the scalar under the key "q", converted by longLongValue.
  return scalar("/v1/wb/blog/reminder", {}, "q", delegate()).longLongValue();
}

}  // namespace app
