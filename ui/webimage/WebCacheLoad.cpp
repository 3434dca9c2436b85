/*
 * Tracks one load per view and slot as a Token kept in the view's associated objects. start stores
 * a fresh token before asking the shared manager, and cancel removes the token and flags it.
 * finish applies a result only while its own token is still the one in the slot. Manager callbacks
 * hold the view and token weakly and move to the main queue when they arrive elsewhere. A view
 * freed meanwhile, or a load replaced by a newer one, therefore drops its result silently.
 */
#include "ui/webimage/WebCacheLoad.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

namespace ui {

// The slot's value: one load of one view. The operation is set once the manager has answered, which
// a memory hit outruns: the token is current before the load starts.
struct WebCacheLoad::Token {
  std::shared_ptr<WebImageCombinedOperation> operation;
  // Set by cancel; read by finish and by start right after the manager returns.
  bool cancelled = false;
  Apply apply;
  Completion completed;
};

void WebCacheLoad::cancel(const pf::View& view, pf::AssociatedObjects::Key slot) {
  const auto token = pf::AssociatedObjects::get<Token>(view, slot);
  if (!token) return;
  // The token leaves the slot before it is flagged and its operation cancelled, so current()
  // returns null from here on.
  pf::AssociatedObjects::remove(view, slot);
  token->cancelled = true;
  if (token->operation) token->operation->cancel();
}

std::shared_ptr<WebImageCombinedOperation> WebCacheLoad::current(const pf::View& view,
                                                                 pf::AssociatedObjects::Key slot) {
  const auto token = pf::AssociatedObjects::get<Token>(view, slot);
  return token ? token->operation : nullptr;
}

void WebCacheLoad::start(const std::shared_ptr<pf::View>& view, pf::AssociatedObjects::Key slot,
                         const std::optional<pf::Url>& url, int options, WebImageManager::ProgressBlock progress,
                         Apply apply, Completion completed) {
  cancel(*view, slot);
  // A missing URL leaves the view with no load and no token, so the completion is dropped without
  // running.
  if (!url) return;
  auto token = std::make_shared<Token>();
  token->apply = std::move(apply);
  token->completed = std::move(completed);
  pf::AssociatedObjects::set(*view, slot, token);
  // Weak captures: the pending download keeps neither the view nor the token alive; once cancel
  // removes the token from the slot and start has returned, nothing owns it and lock() fails.
  const std::weak_ptr<pf::View> weakView = view;
  const std::weak_ptr<Token> weakToken = token;
  auto operation = WebImageManager::sharedManager()->downloadWithURL(
      url, options, std::move(progress),
      [weakView, slot, weakToken](ImagePtr image, pf::ErrorPtr error, ImageCacheType cacheType, bool finished) {
        auto work = [=] {
          if (const auto token = weakToken.lock()) finish(weakView, slot, token, image, error, cacheType, finished);
        };
        // A result delivered on the main thread is handled at once, possibly before
        // downloadWithURL has returned; results from other threads are queued to the main queue.
        if (pf::RunLoop::isMainThread()) {
          work();
        } else {
          pf::DispatchQueue::main()->async(std::move(work));
        }
      });
  // Cancelled meanwhile (by a completion that started another load on this view): stop this one too.
  if (token->cancelled) {
    // This load is no longer in the slot, so nothing else could reach its operation to cancel it.
    operation->cancel();
  } else {
    token->operation = std::move(operation);
  }
}

void WebCacheLoad::finish(const std::weak_ptr<pf::View>& weakView, pf::AssociatedObjects::Key slot,
                          const std::shared_ptr<Token>& token, const ImagePtr& image, const pf::ErrorPtr& error,
                          ImageCacheType cacheType, bool finished) {
  const auto view = weakView.lock();
  // The view must still exist, the load must not be cancelled, and the slot must still hold this
  // very token rather than a newer load's.
  if (!view || token->cancelled || pf::AssociatedObjects::get<Token>(*view, slot) != token) return;
  // Partial and final pictures both reach apply; the completion runs only on a finished call, also
  // when no picture came.
  if (image && token->apply) token->apply(*view, image);
  if (finished && token->completed) token->completed(image, error, cacheType);
}

double WebCacheLoad::fittedWidth(const pf::Image& image, float height, float maxWidth) {
  const pf::Size size = image.size();
  // width = height * w / h, e.g. 400x100 at height 50 gives 200, or 150 with maxWidth 150; no
  // height gives 0.
  if (size.height <= 0) return 0;
  double width = height * size.width / size.height;
  if (maxWidth != 0 && maxWidth < width) width = maxWidth;
  return width;
}

}  // namespace ui
