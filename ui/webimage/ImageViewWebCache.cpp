/*
 * Binds remote pictures to image views. Each shorter setImageWithURL overload forwards to the full
 * one, filling in null placeholder, zero height, zero options and null progress or completion
 * where they are left out. The full overload cancels the view's previous load and shows the
 * placeholder. It then hands WebCacheLoad an apply step that resizes and fills the view. All
 * image-view loads share one slot key, so cancelCurrentImageLoad and currentImageLoad reach the
 * same load that start hung on the view.
 */
#include "ui/webimage/ImageViewWebCache.h"

namespace ui {

namespace {

// Only its address matters: it serves as the slot key, and no other object can share that address.
const char kImageViewLoadSlot = 0;

}  // namespace

void ImageViewWebCache::setImageWithURL(const ImageViewPtr& view, const std::optional<pf::Url>& url) {
  setImageWithURL(view, url, nullptr, 0, 0, nullptr, nullptr);
}

void ImageViewWebCache::setImageWithURL(const ImageViewPtr& view, const std::optional<pf::Url>& url,
                                        const ImagePtr& placeholderImage) {
  setImageWithURL(view, url, placeholderImage, 0, 0, nullptr, nullptr);
}

void ImageViewWebCache::setImageWithURL(const ImageViewPtr& view, const std::optional<pf::Url>& url,
                                        const ImagePtr& placeholderImage, int options) {
  setImageWithURL(view, url, placeholderImage, 0, options, nullptr, nullptr);
}

void ImageViewWebCache::setImageWithURL(const ImageViewPtr& view, const std::optional<pf::Url>& url,
                                        Completion completed) {
  setImageWithURL(view, url, nullptr, 0, 0, nullptr, std::move(completed));
}

void ImageViewWebCache::setImageWithURL(const ImageViewPtr& view, const std::optional<pf::Url>& url,
                                        const ImagePtr& placeholderImage, Completion completed) {
  setImageWithURL(view, url, placeholderImage, 0, 0, nullptr, std::move(completed));
}

void ImageViewWebCache::setImageWithURL(const ImageViewPtr& view, const std::optional<pf::Url>& url,
                                        const ImagePtr& placeholderImage, int options, Completion completed) {
  setImageWithURL(view, url, placeholderImage, 0, options, nullptr, std::move(completed));
}

void ImageViewWebCache::setImageWithURL(const ImageViewPtr& view, const std::optional<pf::Url>& url,
                                        const ImagePtr& placeholderImage, float height, int options,
                                        WebImageManager::ProgressBlock progress, Completion completed) {
  if (!view) return;
  // Cancelling before the placeholder goes in keeps a late result of the old load from overwriting
  // it; start then cancels again and finds nothing.
  cancelCurrentImageLoad(*view);
  view->setImage(placeholderImage);
  // Captures only the height; the view arrives as a plain View and is cast back, which holds
  // because only this file starts loads under this slot and it only passes image views.
  auto apply = [height](pf::View& target, const ImagePtr& image) {
    auto& imageView = static_cast<pf::ImageView&>(target);
    // Height 0 leaves the frame alone; otherwise the origin stays and the width follows the aspect
    // ratio, e.g. a 300x200 picture at height 50 gives width 75, while a picture with no height
    // gives width 0.
    if (height != 0) {
      const pf::Rect frame = imageView.frame();
      imageView.setFrame(pf::Rect{frame.origin.x, frame.origin.y, WebCacheLoad::fittedWidth(*image, height), height});
    }
    imageView.setImage(image);
    imageView.setNeedsLayout();
  };
  WebCacheLoad::start(view, &kImageViewLoadSlot, url, options, std::move(progress), std::move(apply),
                      std::move(completed));
}

void ImageViewWebCache::cancelCurrentImageLoad(const pf::ImageView& view) {
  WebCacheLoad::cancel(view, &kImageViewLoadSlot);
}

std::shared_ptr<WebImageCombinedOperation> ImageViewWebCache::currentImageLoad(const pf::ImageView& view) {
  return WebCacheLoad::current(view, &kImageViewLoadSlot);
}

}  // namespace ui
