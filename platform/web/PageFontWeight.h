#pragma once
// Internal to platform/web: an element's font weight as CSS computes it. The layout engine reads
// 100 to 700 as 400, `bolder` as 600 and `lighter` as 300 whatever the parent's weight, so a page
// that writes its weights as numbers shows no bold below 800. Each element's weight is computed here
// from what its style says and its parent's weight, and handed to the engine in a form it reads as
// that number.

#include <pango/pango.h>

#include <string>
#include <string_view>

namespace pf {

class PageFontWeight {
 public:
  static constexpr int kNormal = 400;

  // The weight an element's own `font-weight` (nullptr when it has none) gives it, its parent's
  // weight being `parent`: a number from 1 to 1000, a keyword, or bolder and lighter against the
  // parent's; an invalid value, `inherit` and `unset` keep the parent's.
  static int computed(const char* specified, int parent);
  // The weight as the engine reads it; parsed back by computed().
  static std::string engineText(int weight);

  // The weight to ask Pango for to draw `weight` as Chromium does in the font `description` names,
  // of the families the page listed (`cssFamilies`, as CSS writes them). Chromium draws a Chinese
  // character that no listed family has in a fallback face, made bold from 600 up; fontconfig makes
  // a face bold from 700 up. So a weight of 600 to 699 is asked as 700 where the listed families do
  // not draw Chinese themselves (the app's own Chinese face counts as a fallback: it is every page's
  // last family) and their Latin face at that weight is no semibold of its own.
  static int forFallback(PangoContext* context, const PangoFontDescription* description,
                         std::string_view cssFamilies, int weight);
};

}  // namespace pf
