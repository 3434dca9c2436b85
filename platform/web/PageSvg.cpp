#include "platform/web/PageSvg.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/graphics/CairoHandle.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/text/GObjectRef.h"
#include "platform/web/PageSvgBounds.h"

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

// Browsers' sizes for an SVG file shown as a picture: 96 dots an inch, 16 pixels an em.
constexpr double kSvgDotsPerInch = 96;
constexpr double kSvgEm = 16;

// The document read from its own markup only: no file or network is read on its behalf. Empty when
// it cannot be read (why is of no use to the page).
GObjectRef<RsvgHandle> svgDocument(const std::string& svg) {
  GObjectRef<RsvgHandle> document(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr));
  if (document.get()) rsvg_handle_set_dpi(document.get(), kSvgDotsPerInch);
  return document;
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

PageSvg::InheritedFont svgFileFont() {
  return {"", kSvgEm};
}

// A length of the root's width or height in CSS pixels; nullopt for a percentage (which needs a
// viewport: a picture has none) or none at all.
std::optional<double> svgPixels(const RsvgLength& length) {
  double pixels = length.length;
  switch (length.unit) {
    case RSVG_UNIT_PERCENT:
      return std::nullopt;
    case RSVG_UNIT_PX:
      break;
    case RSVG_UNIT_EM:
      pixels *= kSvgEm;
      break;
    case RSVG_UNIT_EX:
      pixels *= kSvgEm / 2;
      break;
    case RSVG_UNIT_IN:
      pixels *= kSvgDotsPerInch;
      break;
    case RSVG_UNIT_CM:
      pixels *= kSvgDotsPerInch / 2.54;
      break;
    case RSVG_UNIT_MM:
      pixels *= kSvgDotsPerInch / 25.4;
      break;
    case RSVG_UNIT_PT:
      pixels *= kSvgDotsPerInch / 72;
      break;
    case RSVG_UNIT_PC:
      pixels *= kSvgDotsPerInch / 6;
      break;
  }
  if (!(pixels > 0) || !std::isfinite(pixels)) return std::nullopt;
  return pixels;
}

bool svgIsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view svgWithoutBlanks(std::string_view text) {
  while (!text.empty() && svgIsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && svgIsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The quoted value of the root's attribute `name` (one named after a blank), or nullopt. One pass over
// the root's text, bounded by its size.
std::optional<std::string_view> svgRootAttribute(std::string_view root, std::string_view name) {
  for (std::size_t at = root.find(name); at != std::string_view::npos; at = root.find(name, at + 1)) {
    if (at == 0 || !svgIsBlank(root[at - 1])) continue;
    std::size_t pos = at + name.size();
    while (pos < root.size() && svgIsBlank(root[pos])) ++pos;
    if (pos >= root.size() || root[pos] != '=') continue;
    ++pos;
    while (pos < root.size() && svgIsBlank(root[pos])) ++pos;
    if (pos >= root.size() || (root[pos] != '"' && root[pos] != '\'')) continue;
    const std::size_t close = root.find(root[pos], pos + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return root.substr(pos + 1, close - pos - 1);
  }
  return std::nullopt;
}

// The root's width or height written in rem, which the library does not read: a rem is the root's
// font size, 16 pixels where it names none. Read by a plain scan: page input never meets a regular
// expression, whose matcher recurses with the text's length.
std::optional<double> svgRootRem(const std::string& svg, const char* name) {
  const std::size_t open = svg.find("<svg");
  const std::size_t close = svg.find('>', open);
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  const auto value = svgRootAttribute(std::string_view(svg).substr(open, close - open), name);
  if (!value) return std::nullopt;
  std::string_view number = svgWithoutBlanks(*value);
  if (number.size() < 3 || number.substr(number.size() - 3) != "rem") return std::nullopt;
  number.remove_suffix(3);
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  // A number as CSS writes it: digits with a point, an exponent after, nothing else.
  if (number.empty() || number.find_first_not_of("0123456789.eE+-") != std::string_view::npos ||
      !(std::isdigit(static_cast<unsigned char>(number.front())) || number.front() == '.'))
    return std::nullopt;
  double length = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), length);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  const double pixels = length * kSvgEm;
  if (!(pixels > 0) || !std::isfinite(pixels)) return std::nullopt;
  return pixels;
}

// The size a page gives an SVG file as browsers do: its root's width and height; one of them with
// the ratio of its viewBox; a viewBox alone fitted into browsers' 300 by 150, where `ownSize` is set
// false (its box takes the width of what holds it); else 300 by 150.
Size svgIntrinsicSize(RsvgHandle* document, const std::string& svg, bool& ownSize) {
  ownSize = true;
  double width = 0, height = 0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(document, &width, &height) && width > 0 && height > 0)
    return Size(width, height);
  gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
  RsvgLength widthLength{}, heightLength{};
  RsvgRectangle viewBox{};
  rsvg_handle_get_intrinsic_dimensions(document, &hasWidth, &widthLength, &hasHeight, &heightLength, &hasViewBox,
                                       &viewBox);
  std::optional<double> w = hasWidth ? svgPixels(widthLength) : std::nullopt;
  std::optional<double> h = hasHeight ? svgPixels(heightLength) : std::nullopt;
  if (!w) w = svgRootRem(svg, "width");
  if (!h) h = svgRootRem(svg, "height");
  const bool ratio = hasViewBox && viewBox.width > 0 && viewBox.height > 0;
  if (w && h) return Size(*w, *h);
  if (ratio) {
    const double aspect = viewBox.width / viewBox.height;
    if (w) return Size(*w, *w / aspect);
    if (h) return Size(*h * aspect, *h);
    ownSize = false;
    return aspect >= 2 ? Size(300, 300 / aspect) : Size(150 * aspect, 150);
  }
  return Size(w.value_or(300), h.value_or(150));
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

std::shared_ptr<const Image> PageSvg::picture(const std::string& svg, double scale, bool* ownSize) {
  // Past the bounds on what it holds, the document is not read at all.
  if (!PageSvgBounds::bounded(svg, 0)) return nullptr;
  Size size;
  bool own = true;
  {
    const GObjectRef<RsvgHandle> document = svgDocument(svg);
    if (!document.get()) return nullptr;
    const std::string sheet = svgInheritedSheet(svgFileFont());
    rsvg_handle_set_stylesheet(document.get(), reinterpret_cast<const guint8*>(sheet.data()), sheet.size(), nullptr);
    size = svgIntrinsicSize(document.get(), svg, own);
  }
  if (ownSize) *ownSize = own;
  return picture(svg, Size(std::min(size.width, 10000.0), std::min(size.height, 10000.0)), scale, svgFileFont());
}

std::shared_ptr<const Image> PageSvg::picture(const std::string& svg, Size size, double scale,
                                              const InheritedFont& font) {
  // A large picture is drawn at the page's own pixels rather than not at all.
  if (size.width * size.height * scale * scale > kMaxPixels) scale = 1;
  const int width = static_cast<int>(std::ceil(size.width * scale));
  const int height = static_cast<int>(std::ceil(size.height * scale));
  if (width <= 0 || height <= 0 || static_cast<double>(width) * height > kMaxPixels) return nullptr;
  const auto bounded = PageSvgBounds::bounded(svg, static_cast<double>(width) * height);
  if (!bounded) return nullptr;
  const GObjectRef<RsvgHandle> document = svgDocument(*bounded);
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
