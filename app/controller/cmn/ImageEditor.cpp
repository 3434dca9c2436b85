/*
 * Tints a picture by drawing into an offscreen canvas of the same size and scale, using the
 * picture as the mask for a colour fill.
 */
#include "app/controller/cmn/ImageEditor.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"

namespace app {

std::shared_ptr<pf::Image> ImageEditor::imageWithReplaceColor(const pf::Color& color, const pf::Image& image,
                                                             bool onlySaveBackGroundColorImage) {
  auto canvas = pf::ImageContext::create(image.size(), false, image.scale());
  // Null when no canvas could be made or the picture has no bitmap.
  if (!canvas || !image.bitmap()) return nullptr;
  auto& context = canvas->context();
  const pf::Rect area(0, 0, image.size().width, image.size().height);
  context.setFillColor(color);
  context.setBlendMode(pf::BlendMode::colorBurn);
  if (!onlySaveBackGroundColorImage) image.draw(context, area);
  // Clipping to the picture's mask limits the following fill to the picture's shape; without it
  // the whole rectangle would be coloured.
  context.clipToMask(area, image);
  context.fillRect(area);
  return canvas->image();
}

}  // namespace app
