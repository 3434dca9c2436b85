#include "platform/ui/layers/LayerRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Path.h"
#include "platform/ui/layers/Animation.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/layers/LayerDelegate.h"
#include "platform/ui/layers/ShapeLayer.h"
#include "platform/ui/layers/Transition.h"

namespace pf {

namespace {

void renderLayer(const Layer& model, GraphicsContext& context);

bool visible(const Color& color) {
  return color.alpha() > 0;
}

Path outline(const Layer& layer) {
  const Rect& bounds = layer.bounds();
  return layer.cornerRadius() > 0 ? Path::withRoundedRect(bounds, layer.cornerRadius())
                                  : Path::withRect(bounds);
}

// Keeps the part of a drawing that is not clear. A label's drawing is mostly clear margins around its
// text, and composing them onto the window every frame was most of a scrolled list's time.
void keepPainted(Layer& model, std::shared_ptr<Image> drawing) {
  const Bitmap& whole = *drawing->bitmap();
  const auto painted = whole.paintedArea();
  if (!painted) {
    model.setBackingStore(nullptr);
    return;
  }
  // A small saving is not worth the copy.
  const std::int64_t area = std::int64_t{painted->width} * painted->height;
  const std::int64_t wholeArea = std::int64_t{whole.width()} * whole.height();
  if (area * 4 > wholeArea * 3) {
    // A picture or a background filling the drawing: copying it is twice as fast as blending it.
    Layer::BackingPlace place;
    place.opaque = area == wholeArea && whole.isOpaque();
    model.setBackingStore(std::move(drawing), place);
    return;
  }
  // A clear pixel kept all round, so a scaled layer's edges blend into clear as the whole drawing's did.
  const int left = std::max(painted->x - 1, 0), top = std::max(painted->y - 1, 0);
  const int right = std::min(painted->x + painted->width + 1, whole.width());
  const int bottom = std::min(painted->y + painted->height + 1, whole.height());
  auto part = whole.cropped(left, top, right - left, bottom - top);
  model.setBackingStore(Image::withBitmap(std::move(part), drawing->scale()),
                        {left, top, whole.width(), whole.height()});
}

// Redraws the delegate's content when asked to, at the context's scale. The picture is made when the
// delegate first asks for the current context: a view that draws nothing itself gets none.
void refreshBacking(Layer& model, double scale) {
  if (!model.needsDisplay()) return;
  LayerDelegate* delegate = model.delegate();
  const Rect bounds = model.bounds();
  if (!delegate || bounds.isEmpty() || !ImageContext::fits(bounds.size, scale)) {
    model.setBackingStore(nullptr);
    return;
  }
  // A full-screen background would otherwise be kept twice: decoded, and copied as the drawing.
  if (auto picture = delegate->pictureAsDrawn(model, scale)) {
    Layer::BackingPlace place;
    place.opaque = picture->bitmap() && picture->bitmap()->isOpaque();
    model.setBackingStore(std::move(picture), place);
    return;
  }
  std::unique_ptr<ImageContext> canvas;
  bool drew = false;
  {
    CurrentContext::Scope current([&]() -> GraphicsContext* {
      canvas = ImageContext::create(bounds.size, false, scale);
      if (!canvas) return nullptr;
      canvas->context().translate(-bounds.origin.x, -bounds.origin.y);
      return &canvas->context();
    });
    drew = delegate->drawLayer(model);
  }
  if (!drew || !canvas) {
    model.setBackingStore(nullptr);
    return;
  }
  keepPainted(model, ImageContext::finish(std::move(canvas)));
}

// The running transition's progress, or 1 without one.
double transitionProgress(const Layer& model, const Transition** found) {
  for (const auto& key : model.animationKeys()) {
    auto animation = model.animationForKey(key);
    const auto* transition = dynamic_cast<const Transition*>(animation.get());
    if (!transition) continue;
    if (auto progress = transition->progressAt(Clock::now())) {
      *found = transition;
      return std::clamp(*progress, 0.0, 1.0);
    }
  }
  return 1;
}

void applyTransition(const Transition& transition, double progress, const Rect& bounds,
                     GraphicsContext& context, double& alpha) {
  if (transition.type == Transition::kFade) {
    alpha *= progress;
    return;
  }
  const double rest = 1 - progress;
  double dx = 0, dy = 0;
  if (transition.subtype == Transition::kFromLeft) dx = -bounds.width() * rest;
  if (transition.subtype == Transition::kFromTop) dy = -bounds.height() * rest;
  if (transition.subtype == Transition::kFromBottom) dy = bounds.height() * rest;
  if (transition.subtype.empty() || transition.subtype == Transition::kFromRight) dx = bounds.width() * rest;
  context.translate(dx, dy);
}

void clipToMask(const Layer& layer, GraphicsContext& context) {
  const auto& mask = layer.mask();
  if (!mask) return;
  auto shown = mask->presentationOrSelf();
  context.concat(shown->transformToSuperlayer());
  if (const auto* shape = dynamic_cast<const ShapeLayer*>(shown.get()); shape && shape->path()) {
    context.clip(*shape->path(), shape->fillRule());
  } else {
    context.clip(outline(*shown));
  }
  context.concat(shown->transformToSuperlayer().inverted());
}

// A backing store drawn at the scale it was made for, where the layer is only moved, goes on pixel for
// pixel at the nearest whole pixel: stretched onto fractional bounds, every label of every frame was
// resampled, most of the time of a scrolled list.
void drawBacking(const Image& backing, const Layer::BackingPlace& place, const Rect& bounds,
                 GraphicsContext& context) {
  const AffineTransform m = context.ctm();
  const double scale = context.scale();
  const Bitmap& bitmap = *backing.bitmap();
  if (m.a != 1 || m.b != 0 || m.c != 0 || m.d != 1 || backing.scale() != scale) {
    if (place.drawingWidth <= 0 || place.drawingHeight <= 0) {
      backing.draw(context, bounds);
      return;
    }
    // The kept part is stretched as the whole drawing would be.
    const double across = bounds.width() / place.drawingWidth, down = bounds.height() / place.drawingHeight;
    backing.draw(context, Rect(bounds.minX() + place.left * across, bounds.minY() + place.top * down,
                               bitmap.width() * across, bitmap.height() * down));
    return;
  }
  const auto snapped = [scale](double user, double offset) {
    return std::round((user + offset) * scale) / scale - offset;
  };
  context.drawBitmap(
      bitmap,
      Rect(snapped(bounds.minX(), m.tx) + place.left / scale,
           snapped(bounds.minY(), m.ty) + place.top / scale, bitmap.width() / scale, bitmap.height() / scale),
      false, place.opaque);
}

void drawContents(Layer& model, const Layer& shown, GraphicsContext& context) {
  if (const auto& contents = shown.contents())
    contents->draw(context, shown.bounds(), shown.contentsGravity());
  refreshBacking(model, context.scale());
  if (const auto& backing = model.backingStore())
    drawBacking(*backing, model.backingPlace(), shown.bounds(), context);
  shown.drawContent(context);
}

void drawBody(Layer& model, const Layer& shown, GraphicsContext& context) {
  if (shown.backgroundColor() && visible(*shown.backgroundColor())) {
    context.setFillColor(*shown.backgroundColor());
    if (shown.cornerRadius() > 0) {
      context.fillPath(outline(shown));
    } else {
      context.fillRect(shown.bounds());
    }
  }
  context.saveGState();
  if (shown.masksToBounds()) context.clip(outline(shown));
  drawContents(model, shown, context);
  for (const auto& sublayer : model.sublayers()) renderLayer(*sublayer, context);
  context.restoreGState();
  if (shown.borderWidth() > 0 && visible(shown.borderColor())) {
    const double inset = shown.borderWidth() / 2;
    const Rect edge = shown.bounds().insetBy(inset, inset);
    if (!edge.isNull()) {
      context.setStrokeColor(shown.borderColor());
      context.setLineWidth(shown.borderWidth());
      const double radius = std::max(0.0, shown.cornerRadius() - inset);
      context.strokePath(radius > 0 ? Path::withRoundedRect(edge, radius) : Path::withRect(edge));
    }
  }
}

// Where a layer and everything under it may draw, in its bounds space (shadows of sublayers included).
Rect drawingExtent(const Layer& model, const Layer& shown) {
  Rect extent = shown.bounds();
  if (shown.masksToBounds()) return extent;
  for (const auto& sublayer : model.sublayers()) {
    auto sub = sublayer->presentationOrSelf();
    if (sub->isHidden() || sub->opacity() <= 0) continue;
    Rect inner = drawingExtent(*sublayer, *sub);
    if (sub->shadowOpacity() > 0) {
      const double reach = sub->shadowRadius() * 3 + 1;
      inner = inner.unionWith(inner.offsetBy(sub->shadowOffset().width, sub->shadowOffset().height))
                  .insetBy(-reach, -reach);
    }
    extent = extent.unionWith(sub->transformToSuperlayer().apply(inner));
  }
  return extent;
}

// Whether a layer and everything under it surely draw nothing in the context's clip: a screen's layers
// scrolled out of sight (a paged scroll view's other pages) are then not drawn, and their drawings are
// made when they come into sight. A shape may draw anywhere, so a tree holding one is always drawn.
bool holdsShape(const Layer& model) {
  if (dynamic_cast<const ShapeLayer*>(&model)) return true;
  return std::any_of(model.sublayers().begin(), model.sublayers().end(),
                     [](const auto& sublayer) { return holdsShape(*sublayer); });
}

// A layer's drawing covers only the pixels its bounds overlap, and the clip's box is whole pixels, so a
// layer that merely touches the box (the page beside a paged scroll view's page) shows nothing in it;
// a kept drawing is snapped to the nearest whole pixel, which never moves it across the box's edge.
bool outOfSight(const Layer& model, const Layer& shown, const GraphicsContext& context) {
  const Rect clip = context.clipBoundingBox();
  if (clip.isNull()) return true;
  // The layer's own bounds lie within what it draws: a layer in sight needs no walk of its tree.
  if (shown.bounds().intersects(clip)) return false;
  if (holdsShape(model)) return false;
  Rect extent = drawingExtent(model, shown);
  if (shown.shadowOpacity() > 0) {
    const double reach = shown.shadowRadius() * 3 + 1;
    extent = extent.unionWith(extent.offsetBy(shown.shadowOffset().width, shown.shadowOffset().height))
                 .insetBy(-reach, -reach);
  }
  return !extent.intersects(clip);
}

void renderLayer(const Layer& constModel, GraphicsContext& context) {
  // The renderer keeps the delegate's drawing on the model layer.
  Layer& model = const_cast<Layer&>(constModel);
  const auto shownPointer = model.presentationOrSelf();
  const Layer& shown = *shownPointer;
  if (shown.isHidden() || shown.opacity() <= 0) return;
  context.saveGState();
  context.concat(shown.transformToSuperlayer());
  double alpha = std::min(shown.opacity(), 1.0);
  const Transition* transition = nullptr;
  const double progress = transitionProgress(model, &transition);
  if (transition) applyTransition(*transition, progress, shown.bounds(), context, alpha);
  if (outOfSight(model, shown, context)) {
    context.restoreGState();
    return;
  }
  const bool shadow = shown.shadowOpacity() > 0 && shown.shadowColor() && visible(*shown.shadowColor());
  if (shadow) {
    const Color color = shown.shadowColor()->withAlpha(shown.shadowColor()->alpha() * shown.shadowOpacity());
    if (const auto& path = shown.shadowPath()) {
      // Only the shadow of the outline, wherever the outline does not cover it; cast straight from
      // the path, so a layer whose outline covers the screen costs nothing.
      context.saveGState();
      context.setAlpha(alpha);
      context.setShadow(shown.shadowOffset(), shown.shadowRadius(), color);
      context.castShadow(*path);
      context.restoreGState();
    } else {
      context.setShadow(shown.shadowOffset(), shown.shadowRadius(), color);
    }
  }
  const bool group = alpha < 1 || (shadow && !shown.shadowPath());
  if (group) {
    context.setAlpha(alpha);
    // One pixel more all round for anti-aliased edges.
    context.beginTransparencyLayer(drawingExtent(model, shown).insetBy(-1, -1));
    context.clearShadow();
    context.setAlpha(1);
  } else {
    context.clearShadow();
  }
  clipToMask(shown, context);
  drawBody(model, shown, context);
  if (group) context.endTransparencyLayer();
  context.restoreGState();
}

}  // namespace

void LayerRenderer::render(const Layer& layer, GraphicsContext& context) {
  renderLayer(layer, context);
}

bool LayerRenderer::coversOpaquely(const Layer& layer, const Rect& area) {
  const auto shownPointer = layer.presentationOrSelf();
  const Layer& shown = *shownPointer;
  const auto& background = shown.backgroundColor();
  if (shown.isHidden() || shown.opacity() < 1 || !background || background->alpha() < 1) return false;
  if (shown.cornerRadius() > 0 || shown.mask()) return false;
  const Transition* transition = nullptr;
  transitionProgress(layer, &transition);
  if (transition) return false;
  const AffineTransform m = shown.transformToSuperlayer();
  if (m.b != 0 || m.c != 0) return false;
  return m.apply(shown.bounds()).contains(area);
}

}  // namespace pf
