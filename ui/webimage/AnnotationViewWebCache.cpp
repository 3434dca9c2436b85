/*
 * Shows a placeholder on a map annotation view at once and starts a WebCacheLoad that later puts
 * the fetched picture on the same view. Every shorter overload forwards to the five-argument form,
 * filling in a null placeholder, options 0 and no completion. Each pending load is keyed by the
 * view and the address of one file-local char, so a new request on a view replaces the one before
 * it, and cancelCurrentImageLoad drops it through the same key.
 */
#include "ui/webimage/AnnotationViewWebCache.h"

namespace ui {

namespace {

// Only the address matters: it is the slot key for annotation-view loads in WebCacheLoad, and its
// value is not read here.
const char kAnnotationLoadSlot = 0;

}  // namespace

void AnnotationViewWebCache::setImageWithURL(const AnnotationViewPtr& view, const std::optional<pf::Url>& url) {
  setImageWithURL(view, url, nullptr, 0, nullptr);
}

void AnnotationViewWebCache::setImageWithURL(const AnnotationViewPtr& view, const std::optional<pf::Url>& url,
                                             const ImagePtr& placeholderImage) {
  setImageWithURL(view, url, placeholderImage, 0, nullptr);
}

void AnnotationViewWebCache::setImageWithURL(const AnnotationViewPtr& view, const std::optional<pf::Url>& url,
                                             const ImagePtr& placeholderImage, int options) {
  setImageWithURL(view, url, placeholderImage, options, nullptr);
}

void AnnotationViewWebCache::setImageWithURL(const AnnotationViewPtr& view, const std::optional<pf::Url>& url,
                                             Completion completed) {
  setImageWithURL(view, url, nullptr, 0, std::move(completed));
}

void AnnotationViewWebCache::setImageWithURL(const AnnotationViewPtr& view, const std::optional<pf::Url>& url,
                                             const ImagePtr& placeholderImage, Completion completed) {
  setImageWithURL(view, url, placeholderImage, 0, std::move(completed));
}

void AnnotationViewWebCache::setImageWithURL(const AnnotationViewPtr& view, const std::optional<pf::Url>& url,
                                             const ImagePtr& placeholderImage, int options, Completion completed) {
  if (!view) return;
  // Cancelling comes before the placeholder, so an earlier load on this view is dropped before the
  // new request replaces its picture.
  cancelCurrentImageLoad(*view);
  view->setImage(placeholderImage);
  // The callback receives a plain pf::View, so the static_cast relies on WebCacheLoad handing back
  // the same annotation view passed to start.
  auto apply = [](pf::View& target, const ImagePtr& image) { static_cast<pf::AnnotationView&>(target).setImage(image); };
  WebCacheLoad::start(view, &kAnnotationLoadSlot, url, options, nullptr, std::move(apply), std::move(completed));
}

void AnnotationViewWebCache::cancelCurrentImageLoad(const pf::AnnotationView& view) {
  WebCacheLoad::cancel(view, &kAnnotationLoadSlot);
}

}  // namespace ui
