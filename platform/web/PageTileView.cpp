/*
 * A transparent view that takes no touches and draws one band of a shared page document, scaled.
 */
#include "platform/web/PageTileView.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/web/PageDocument.h"

namespace pf {

PageTileView::PageTileView(const Rect& frame, std::shared_ptr<const PageDocument* const> page, double scale)
    : View(frame), page_(std::move(page)), scale_(scale) {
  setOpaque(false);
  setUserInteractionEnabled(false);
}

void PageTileView::drawRect(const Rect& rect) {
  GraphicsContext* context = CurrentContext::get();
  // The page is read through the shared pointer at each draw; a null page, or a scale not above
  // zero, draws nothing.
  const PageDocument* page = page_ ? *page_ : nullptr;
  if (!context || !page || scale_ <= 0) return;
  const Rect band = frame();
  context->saveGState();
  context->scaleBy(scale_, scale_);
  // The band's frame is in scaled page units: at scale 2, with the band's minY at 1000 and a rect
  // at y 0, 500 tall, the page draws its area from y 500, 250 tall.
  context->translate(-band.minX() / scale_, -band.minY() / scale_);
  page->draw(*context, Rect((band.minX() + rect.minX()) / scale_, (band.minY() + rect.minY()) / scale_,
                             rect.width() / scale_, rect.height() / scale_));
  context->restoreGState();
}

}  // namespace pf
