/*
 * Draws the image chosen by displayedImage: the current animation frame while the timer runs, else
 * the highlighted image while highlighted, else the plain image. A repeating timer, holding the
 * view weakly, advances frame_ and stops after animationRepeatCount full cycles. Frames and cycles
 * restart at zero on each start.
 */
#include "platform/ui/views/ImageView.h"

#include "platform/foundation/Timer.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/ui/layers/Layer.h"

namespace pf {

ImageView::ImageView() : ImageView(Rect()) {}

ImageView::ImageView(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

ImageView::ImageView(std::shared_ptr<const Image> image, std::shared_ptr<const Image> highlightedImage)
    : ImageView(Rect({0, 0}, image ? image->size() : Size{0, 0})) {
  image_ = std::move(image);
  highlightedImage_ = std::move(highlightedImage);
}

ImageView::~ImageView() {
  if (timer_) timer_->invalidate();
}

void ImageView::setImage(std::shared_ptr<const Image> image) {
  // The same pointer skips the redraw.
  if (image_ == image) return;
  image_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<const Image> image) {
  highlightedImage_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<std::shared_ptr<const Image>> images) {
  // The timer stops before the list is replaced; the new images play from the next start.
  stopAnimating();
  animationImages_ = std::move(images);
}

void ImageView::startAnimating() {
  if (animationImages_.empty() || timer_) return;
  const double perFrame =
      animationDuration_ > 0 ? animationDuration_ / static_cast<double>(animationImages_.size()) : 1.0 / 30;
  frame_ = 0;
  cyclesDone_ = 0;
  std::weak_ptr<ImageView> weak = sharedAs<ImageView>();
  timer_ = Timer::scheduled(perFrame, true, [weak](Timer&) {
    if (auto self = weak.lock()) self->advanceFrame();
  });
  setNeedsDisplay();
}

void ImageView::stopAnimating() {
  if (!timer_) return;
  timer_->invalidate();
  timer_.reset();
  setNeedsDisplay();
}

void ImageView::advanceFrame() {
  if (++frame_ >= animationImages_.size()) {
    frame_ = 0;
    // For example, with a count of 2 and 3 frames, the animation stops at the second wrap, after 6
    // ticks, and the plain image shows again.
    if (animationRepeatCount_ > 0 && ++cyclesDone_ >= animationRepeatCount_) {
      stopAnimating();
      return;
    }
  }
  setNeedsDisplay();
}

std::shared_ptr<const Image> ImageView::displayedImage() const {
  if (timer_ && frame_ < animationImages_.size()) return animationImages_[frame_];
  if (highlighted_ && highlightedImage_) return highlightedImage_;
  return image_;
}

Size ImageView::sizeThatFits(Size size) const {
  (void)size;
  // The animation frames do not count for the fitted size.
  const auto shown = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
  return shown ? shown->size() : Size{0, 0};
}

void ImageView::drawRect(const Rect& rect) {
  (void)rect;
  GraphicsContext* context = CurrentContext::get();
  const auto shown = displayedImage();
  if (context && shown) shown->draw(*context, bounds(), contentMode());
}

std::shared_ptr<const Image> ImageView::pictureAsDrawn(const Layer& layer, double scale) {
  auto shown = displayedImage();
  // Only a bitmap image at this scale and without cap insets qualifies.
  if (!shown || !shown->bitmap() || shown->scale() != scale || shown->capInsets() != EdgeInsets{}) return nullptr;
  const Size size = layer.bounds().size;
  const Bitmap& pixels = *shown->bitmap();
  // For example, a 40 by 30 layer at scale 2 needs an 80 by 60 bitmap.
  if (pixels.width() != size.width * scale || pixels.height() != size.height * scale) return nullptr;
  return shown;
}

}  // namespace pf
