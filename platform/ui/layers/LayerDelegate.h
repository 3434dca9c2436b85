#pragma once
// What a layer asks of its owner (a view): the action for a property change, its drawing and the
// layout of its sublayers. Operations are optional.

#include <memory>
#include <optional>
#include <string>

namespace pf {

class Animation;
class Image;
class Layer;

class LayerDelegate {
 public:
  virtual ~LayerDelegate() = default;
  // nullopt: no opinion, the layer's default applies; a null animation: no animation at all.
  virtual std::optional<std::shared_ptr<Animation>> actionForLayer(Layer& /*layer*/,
                                                                   const std::string& /*key*/) {
    return std::nullopt;
  }
  // Draws the layer's content into the current context (CurrentContext), which is made when first
  // asked for; answers false when there is nothing to draw.
  virtual bool drawLayer(Layer& /*layer*/) { return false; }
  // The picture the layer's whole drawing at this scale would copy pixel for pixel: the renderer keeps
  // that picture instead of drawing a copy of it. nullptr: the drawing is made.
  virtual std::shared_ptr<const Image> pictureAsDrawn(const Layer& /*layer*/, double /*scale*/) {
    return nullptr;
  }
  virtual void layoutSublayersOfLayer(Layer& /*layer*/) {}
};

}  // namespace pf
