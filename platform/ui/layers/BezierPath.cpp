/*
 * Draws the path into the current context. fill uses the context's state as it stands, while
 * stroke applies the path's own line style.
 */
#include "platform/ui/layers/BezierPath.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/layers/CurrentContext.h"

namespace pf {

void BezierPath::fill() const {
  GraphicsContext* context = CurrentContext::get();
  if (!context) return;
  context->fillPath(path_);
}

void BezierPath::stroke() const {
  GraphicsContext* context = CurrentContext::get();
  if (!context) return;
  // The state is saved and restored so the width, cap, join and miter limit set here do not leak
  // into later drawing.
  context->saveGState();
  context->setLineWidth(lineWidth_);
  context->setLineCap(LineCap::butt);
  context->setLineJoin(LineJoin::miter);
  context->setMiterLimit(miterLimit_);
  context->strokePath(path_);
  context->restoreGState();
}

}  // namespace pf
