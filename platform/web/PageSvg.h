#pragma once
// Pictures a page draws in SVG: an inline <svg> element is taken out of the page as an SVG document
// of its own (its text is no part of the page's) and drawn with librsvg on Cairo at the screen's
// scale, within bounds on what it holds and on the work its filters take (PageSvgBounds): past them
// it is a failed picture. Any thread.

#include <memory>
#include <string>

#include "platform/graphics/Rect.h"

namespace pf {

class Image;

class PageSvg {
 public:
  // The most pixels one picture is drawn with (at scale 1 past it at scale 2).
  static constexpr double kMaxPixels = 8'000'000;

  // The name as SVG spells it: the HTML parser gives every element and attribute name in lower case.
  static std::string svgName(const std::string& lowerName);
  // Whether the bytes are an SVG document (its root element within the first kilobyte).
  static bool isSvg(const std::string& bytes);
  // The document drawn at the size its root names in CSS pixels (96 dots an inch, 16 pixels an em and
  // a rem, as browsers read a file), one side named taking the other from the viewBox's ratio, a
  // viewBox alone fitted into browsers' 300 by 150, nothing at all 300 by 150; `scale` pixels to one:
  // for an SVG file a page shows as a picture. `ownSize`, when given, is set false for a viewBox
  // alone: the picture's size is only its proportions.
  static std::shared_ptr<const Image> picture(const std::string& svg, double scale, bool* ownSize = nullptr);
  // The font an inline <svg> inherits from where it stands in the page: CSS's font-family and the
  // size in CSS pixels. Empty where it inherits none.
  struct InheritedFont {
    std::string family;
    double size = 0;
  };
  // The document drawn at the size (CSS pixels) with `scale` pixels to one (one when that passes the
  // budget), its text in `font` where it names none of its own; nullptr when it cannot be read or
  // passes the budget at one pixel to one.
  static std::shared_ptr<const Image> picture(const std::string& svg, Size size, double scale,
                                              const InheritedFont& font);
};

}  // namespace pf
