#pragma once
// Internal to platform/web: long words broken where the page's style asks (overflow-wrap, its old
// name word-wrap, word-break), as a browser breaks them. The engine makes one text element per word
// and breaks lines only between them: a word wider than its line whose style allows it is replaced,
// for one line width, by pieces that each fit a line, cut between characters as they are shown
// (grapheme clusters). The pieces are one word to a reader: no space goes between them in the text,
// and each piece's box is the whole word's part on its line. Laid out at another width, the word is
// whole again and broken for that width. Breaking a word takes time linear in it and asks the
// layout's budget line by line.

#include <litehtml/litehtml.h>

#include <optional>

namespace pf {

class PageLayoutBudget;

class PageWordBreaks {
 public:
  // How an element's words may break, read from its style and its ancestors' when first needed and
  // kept for one layout of it: the engine places each word on its own, and a cell measured at no
  // width finds every word too wide.
  class Style {
   public:
    enum class Rule { None, WhereItOverflows, Anywhere };
    Rule of(const litehtml::element& parent);
    // Its style may have changed since (a media query): read again when next needed.
    void forget() { known_.reset(); }

   private:
    std::optional<Rule> known_;
  };

  // Fits the text children of `parent` to lines `lineWidth` wide, before it lays them out. Past the
  // budget, the rest of a word is left whole and the layout leaves something out.
  static void fit(litehtml::element& parent, litehtml::elements_vector& children, int lineWidth, Style& style,
                  PageLayoutBudget& budget);
  // Whether the child, as the engine places it on a line `lineWidth` wide, must be fitted first.
  static bool mustFit(const litehtml::element& parent, const litehtml::element::ptr& child, int lineWidth,
                      Style& style);
  // The word a piece of text stands for, or nullptr for text that is whole.
  static const litehtml::element* wholeWordOf(const litehtml::element& text);
};

}  // namespace pf
