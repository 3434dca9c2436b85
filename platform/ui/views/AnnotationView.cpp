/*
 * Draws one image scaled to the bounds. A non-null image resizes the bounds to its size.
 */
#include "platform/ui/views/AnnotationView.h"

#include "platform/ui/layers/CurrentContext.h"

namespace pf {

AnnotationView::AnnotationView() : AnnotationView(Rect()) {}

AnnotationView::AnnotationView(const Rect& frame) : View(frame) {
  setOpaque(false);
}

void AnnotationView::setImage(std::shared_ptr<const Image> image) {
  image_ = std::move(image);
  if (image_) {
    const Point middle = center();
    setBounds(Rect{bounds().origin, image_->size()});
    // The centre is restored after the resize, so the view stays where it was centred.
    setCenter(middle);
  }
  setNeedsDisplay();
}

void AnnotationView::drawRect(const Rect& rect) {
  (void)rect;
  GraphicsContext* context = CurrentContext::get();
  if (context && image_) image_->draw(*context, bounds());
}

}  // namespace pf
