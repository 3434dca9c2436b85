#include "platform/web/PageSvg.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/graphics/CairoHandle.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/text/GObjectRef.h"

namespace pf {

namespace {

// The names SVG spells in camel case, elements and attributes.
constexpr std::string_view kSvgMixedCaseNames[] = {
    "altGlyph", "altGlyphDef", "altGlyphItem", "animateColor", "animateMotion", "animateTransform", "clipPath",
    "feBlend", "feColorMatrix", "feComponentTransfer", "feComposite", "feConvolveMatrix", "feDiffuseLighting",
    "feDisplacementMap", "feDistantLight", "feDropShadow", "feFlood", "feFuncA", "feFuncB", "feFuncG", "feFuncR",
    "feGaussianBlur", "feImage", "feMerge", "feMergeNode", "feMorphology", "feOffset", "fePointLight",
    "feSpecularLighting", "feSpotLight", "feTile", "feTurbulence", "foreignObject", "glyphRef", "linearGradient",
    "radialGradient", "textPath", "attributeName", "attributeType", "baseFrequency", "baseProfile", "calcMode",
    "clipPathUnits", "diffuseConstant", "edgeMode", "filterUnits", "gradientTransform", "gradientUnits",
    "kernelMatrix", "kernelUnitLength", "keyPoints", "keySplines", "keyTimes", "lengthAdjust",
    "limitingConeAngle", "markerHeight", "markerUnits", "markerWidth", "maskContentUnits", "maskUnits",
    "numOctaves", "pathLength", "patternContentUnits", "patternTransform", "patternUnits", "pointsAtX",
    "pointsAtY", "pointsAtZ", "preserveAlpha", "preserveAspectRatio", "primitiveUnits", "refX", "refY",
    "repeatCount", "repeatDur", "requiredExtensions", "requiredFeatures", "specularConstant",
    "specularExponent", "spreadMethod", "startOffset", "stdDeviation", "stitchTiles", "surfaceScale",
    "systemLanguage", "tableValues", "targetX", "targetY", "textLength", "viewBox", "viewTarget",
    "xChannelSelector", "yChannelSelector", "zoomAndPan"};

bool svgSameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

// The document read from its own markup only: no file or network is read on its behalf. Empty when
// it cannot be read (why is of no use to the page).
GObjectRef<RsvgHandle> svgDocument(const std::string& svg) {
  return GObjectRef<RsvgHandle>(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr));
}

// The inherited font as a sheet of the user's origin on the root, which the document's own sheets
// override; its root's own font attributes are kept by the selectors. A family that could end the
// rule is left out.
std::string svgInheritedSheet(const PageSvg::InheritedFont& font) {
  std::string sheet;
  if (!font.family.empty() && font.family.find_first_of("{};@<>\\\n") == std::string::npos)
    sheet += ":root:not([font-family]){font-family:" + font.family + "}";
  if (font.size > 0 && std::isfinite(font.size)) {
    char size[64];
    std::snprintf(size, sizeof size, ":root:not([font-size]){font-size:%.2fpx}",
                  std::min(font.size, 10000.0));
    sheet += size;
  }
  return sheet;
}

}  // namespace

std::string PageSvg::svgName(const std::string& lowerName) {
  for (std::string_view name : kSvgMixedCaseNames)
    if (svgSameIgnoringCase(name, lowerName)) return std::string(name);
  return lowerName;
}

bool PageSvg::isSvg(const std::string& bytes) {
  const std::string_view head = std::string_view(bytes).substr(0, 1024);
  return head.find("<svg") != std::string_view::npos;
}

std::shared_ptr<const Image> PageSvg::picture(const std::string& svg, double scale) {
  double width = 0, height = 0;
  {
    const GObjectRef<RsvgHandle> document = svgDocument(svg);
    if (!document.get()) return nullptr;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(document.get(), &width, &height) || width <= 0 ||
        height <= 0)
      width = 300, height = 150;
  }
  return picture(svg, Size(std::min(width, 10000.0), std::min(height, 10000.0)), scale, {});
}

std::shared_ptr<const Image> PageSvg::picture(const std::string& svg, Size size, double scale,
                                              const InheritedFont& font) {
  // A large picture is drawn at the page's own pixels rather than not at all.
  if (size.width * size.height * scale * scale > kMaxPixels) scale = 1;
  const int width = static_cast<int>(std::ceil(size.width * scale));
  const int height = static_cast<int>(std::ceil(size.height * scale));
  if (width <= 0 || height <= 0 || static_cast<double>(width) * height > kMaxPixels) return nullptr;
  const GObjectRef<RsvgHandle> document = svgDocument(svg);
  if (!document.get()) return nullptr;
  const std::string sheet = svgInheritedSheet(font);
  if (!sheet.empty())
    rsvg_handle_set_stylesheet(document.get(), reinterpret_cast<const guint8*>(sheet.data()), sheet.size(),
                               nullptr);
  auto bitmap = Bitmap::create(width, height);
  bool drawn = false;
  {
    GraphicsContext context(bitmap, scale);
    const RsvgRectangle viewport{0, 0, size.width, size.height};
    drawn = rsvg_handle_render_document(document.get(), cairoHandle(context), &viewport, nullptr);
  }
  return drawn ? Image::withBitmap(bitmap, scale) : nullptr;
}

}  // namespace pf
