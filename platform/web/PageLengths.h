#pragma once
// Internal to platform/web: what the layout engine reads wrong in the lengths and font sizes of a
// styled document, put right on its elements once their styles are computed (and again whenever they
// are recomputed). The engine counts "ex" and "ch" as pixels and reads no calc(), min(), max() or
// clamp(): each such length becomes pixels against the element's own font (its real x-height and the
// advance of its "0"), the root's font and the viewport, and a percentage within a sum against the
// containing block's width once the page is laid out. A height under box-sizing: border-box becomes
// its content height. Text in the generic monospace family takes the size browsers give it (13 of 16
// pixels) where the size comes from the default rather than from a length the page set. A size of zero,
// which the engine takes for none given, is carried in the font's family (kZeroSizeFamily), and the
// container makes that font one that measures and draws nothing. One thread at a time, with its
// document.

#include <litehtml/litehtml.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class PageLengths {
 public:
  // Put first in the family of text whose font size is zero.
  static constexpr std::string_view kZeroSizeFamily = "marlune-zero-size";

  // `properties`: those the page's sheets give a length the engine reads wrong, and "box-sizing"
  // when one is border-box (PageStyleText::CustomProperties::lengthProperties).
  explicit PageLengths(std::set<std::string> properties = {});

  // Once the styles are computed: font sizes first, then every length that needs no layout.
  void resolve(litehtml::element& root, int viewportWidth, int viewportHeight);
  // After a layout at the viewport: the lengths that wanted their containing block's width, and
  // those in viewport units. True when one changed (the page is laid out again).
  bool resolveAgainstLayout(int viewportWidth, int viewportHeight);

 private:
  struct Pending {
    litehtml::element::ptr element;
    std::string property;
    std::string expression;
    std::string written;
    bool againstWidth;
  };
  // Where an element's font size comes from: a keyword (its place in the table), ems or percentages
  // of one, or a length the page set.
  enum class FontOrigin { Keyword, Relative, Length };
  struct FontSize {
    FontOrigin origin;
    int keyword;
    bool zero = false;
  };
  void resolveFonts(litehtml::element& element, FontSize size, bool monospace, bool reparse,
                    const std::string& lineFactor);
  bool markZeroSize(litehtml::element& element, bool zero, bool zeroAbove);
  bool resolveZeroLineHeight(litehtml::element& element, bool zero, bool zeroAbove, std::string& factor);
  void resolveLengths(litehtml::element& element);
  void resolveBorderBoxHeight(litehtml::element& element);

  std::set<std::string> properties_;
  std::vector<Pending> pending_;
  int viewportWidth_ = 0;
  int viewportHeight_ = 0;
  int rootFontSize_ = 16;
};

}  // namespace pf
