#include "platform/web/PageWordBreaks.h"

#include <litehtml/el_text.h>
#include <pango/pango.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Utf8.h"
#include "platform/web/PageLayoutBudget.h"

namespace pf {

namespace {

// A piece of a word broken for lines of one width; it keeps the word it stands in for.
class PageWordPiece final : public litehtml::el_text {
 public:
  PageWordPiece(const std::string& text, const litehtml::element::ptr& whole, int lineWidth)
      : el_text(text.c_str(), whole->get_document()), whole_(whole), lineWidth_(lineWidth) {}
  const litehtml::element::ptr whole_;
  const int lineWidth_;
};

// The nearest value the element or an ancestor sets for one of the names; "normal" where none does.
std::string_view pageInheritedValue(const litehtml::element& element, std::initializer_list<const char*> names) {
  for (const litehtml::element* at = &element; at;) {
    for (const char* name : names) {
      const char* value = at->get_style_property(name, false, nullptr);
      if (value && std::string_view(value) != "inherit" && std::string_view(value) != "unset") return value;
    }
    const auto parent = at->parent();
    at = parent.get();
  }
  return "normal";
}

using PageWordBreak = PageWordBreaks::Style::Rule;

// The byte offsets between the word's grapheme clusters, its start and end included.
std::vector<std::size_t> pageGraphemeBounds(const std::string& word) {
  std::vector<std::size_t> bounds;
  if (!g_utf8_validate(word.data(), static_cast<gssize>(word.size()), nullptr)) {
    for (std::size_t pos = 0; pos < word.size(); pos += utf8::decode(word, pos).size) bounds.push_back(pos);
    bounds.push_back(word.size());
    return bounds;
  }
  const auto characters = static_cast<int>(g_utf8_strlen(word.data(), static_cast<gssize>(word.size())));
  std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(characters) + 1);
  pango_get_log_attrs(word.data(), static_cast<int>(word.size()), -1, pango_language_from_string("zh"), attrs.data(),
                      static_cast<int>(attrs.size()));
  const char* at = word.data();
  for (int i = 0; i <= characters; ++i) {
    if (i == 0 || i == characters || attrs[static_cast<std::size_t>(i)].is_cursor_position)
      bounds.push_back(static_cast<std::size_t>(at - word.data()));
    if (i < characters) at = g_utf8_next_char(at);
  }
  return bounds;
}

// The furthest bound after `start` whose piece still fits the line, at least the next one. The
// piece grows by doubling until it passes the line, then the bound is sought between the last two:
// a line's search measures pieces about as long as the line, never the rest of the word, so breaking
// a word takes time linear in it.
template <class WidthOf>
std::size_t pageFittingBound(std::size_t start, std::size_t last, int lineWidth, const WidthOf& widthOf) {
  std::size_t fits = start + 1;
  if (lineWidth <= 1) return fits;
  std::size_t over = last + 1;
  for (std::size_t step = 1; fits + step <= last; step *= 2) {
    if (widthOf(start, fits + step) > lineWidth) {
      over = fits + step;
      break;
    }
    fits += step;
  }
  while (over - fits > 1) {
    const std::size_t middle = fits + (over - fits) / 2;
    if (widthOf(start, middle) <= lineWidth) fits = middle;
    else over = middle;
  }
  return fits;
}

// The word cut into pieces as wide as the line can hold, each at least one grapheme cluster. Each
// line asks the layout's budget: once it is spent, the rest of the word is one last piece, left
// unbroken, and the layout says it left something out.
std::vector<std::string> pagePiecesOf(const std::string& word, litehtml::element& text, int lineWidth,
                                      PageLayoutBudget& budget) {
  auto* container = text.get_document()->container();
  const litehtml::uint_ptr font = text.get_font();
  const auto bounds = pageGraphemeBounds(word);
  const auto widthOf = [&](std::size_t from, std::size_t to) {
    return container->text_width(word.substr(bounds[from], bounds[to] - bounds[from]).c_str(), font);
  };
  std::vector<std::string> pieces;
  for (std::size_t start = 0, last = bounds.size() - 1; start < last;) {
    if (budget.spent()) {
      budget.leftOut();
      pieces.push_back(word.substr(bounds[start]));
      break;
    }
    const std::size_t fits = pageFittingBound(start, last, lineWidth, widthOf);
    pieces.push_back(word.substr(bounds[start], bounds[fits] - bounds[start]));
    start = fits;
  }
  return pieces;
}

// Whether the line's width comes from its content: a float, an inline block, a table's cell, an
// absolutely placed box or a flex item without a width of its own, or a block in one. Such a box is
// at least as wide as its longest word, which break-word (unlike anywhere) does not make narrower.
bool pageSizedByContent(const litehtml::element& parent) {
  for (auto at = parent.shared_from_this(); at; at = at->parent()) {
    const auto display = at->get_display();
    if (display == litehtml::display_inline || display == litehtml::display_inline_text) continue;
    if (!at->get_css_width().is_predefined()) return false;
    const auto position = at->get_element_position();
    const auto container = at->parent();
    const char* containerDisplay = container ? container->get_style_property("display", false, nullptr) : nullptr;
    const bool flexItem = containerDisplay && (std::string_view(containerDisplay) == "flex" ||
                                               std::string_view(containerDisplay) == "inline-flex");
    if (at->get_float() != litehtml::float_none || display == litehtml::display_inline_block ||
        display == litehtml::display_table_cell || position == litehtml::element_position_absolute ||
        position == litehtml::element_position_fixed || flexItem)
      return true;
  }
  return false;
}

// Whether the word is wider than the line and its style lets it break.
bool pageMustBreak(const litehtml::element& parent, const litehtml::element::ptr& word, int lineWidth,
                   PageWordBreaks::Style& style) {
  if (!dynamic_cast<litehtml::el_text*>(word.get()) || word->is_white_space()) return false;
  litehtml::size size;
  word->get_content_size(size, lineWidth);
  if (size.width <= lineWidth) return false;
  const auto whiteSpace = word->get_white_space();
  if (whiteSpace == litehtml::white_space_pre || whiteSpace == litehtml::white_space_nowrap) return false;
  const PageWordBreak wordBreak = style.of(parent);
  // Where the line's width comes from its content, only a word that may break anywhere makes it narrower.
  if (wordBreak == PageWordBreak::None ||
      (wordBreak == PageWordBreak::WhereItOverflows && pageSizedByContent(parent)))
    return false;
  // Each piece would be transformed on its own: a capital at each.
  const char* transform = parent.get_style_property("text-transform", true, nullptr);
  return !transform || std::string_view(transform) == "none";
}

// The word as pieces that fit, or nothing where it fits or may not be broken.
litehtml::elements_vector pageBroken(litehtml::element& parent, const litehtml::element::ptr& word, int lineWidth,
                                     PageWordBreaks::Style& style, PageLayoutBudget& budget) {
  if (!pageMustBreak(parent, word, lineWidth, style)) return {};
  std::string text;
  word->get_text(text);
  const auto pieces = pagePiecesOf(text, *word, lineWidth, budget);
  if (pieces.size() < 2) return {};
  litehtml::elements_vector broken;
  for (const auto& piece : pieces) {
    auto element = std::make_shared<PageWordPiece>(piece, word, lineWidth);
    element->parent(parent.shared_from_this());
    element->parse_styles(false);
    broken.push_back(std::move(element));
  }
  return broken;
}

}  // namespace

PageWordBreaks::Style::Rule PageWordBreaks::Style::of(const litehtml::element& parent) {
  if (known_) return *known_;
  known_ = Rule::None;
  const auto wordBreak = pageInheritedValue(parent, {"word-break"});
  const auto overflowWrap = pageInheritedValue(parent, {"overflow-wrap", "word-wrap"});
  if (wordBreak == "break-all" || wordBreak == "break-word" || overflowWrap == "anywhere") known_ = Rule::Anywhere;
  else if (overflowWrap == "break-word") known_ = Rule::WhereItOverflows;
  return *known_;
}

const litehtml::element* PageWordBreaks::wholeWordOf(const litehtml::element& text) {
  const auto* piece = dynamic_cast<const PageWordPiece*>(&text);
  return piece ? piece->whole_.get() : nullptr;
}

bool PageWordBreaks::mustFit(const litehtml::element& parent, const litehtml::element::ptr& child, int lineWidth,
                             Style& style) {
  if (const auto* piece = dynamic_cast<const PageWordPiece*>(child.get())) return piece->lineWidth_ != lineWidth;
  return pageMustBreak(parent, child, lineWidth, style);
}

void PageWordBreaks::fit(litehtml::element& parent, litehtml::elements_vector& children, int lineWidth,
                         Style& style, PageLayoutBudget& budget) {
  // Made from the first child that changes on; most elements have none.
  litehtml::elements_vector fitted;
  bool changed = false;
  const auto keep = [&](std::size_t from, std::size_t to) {
    if (changed) fitted.insert(fitted.end(), children.begin() + static_cast<std::ptrdiff_t>(from),
                               children.begin() + static_cast<std::ptrdiff_t>(to));
  };
  const auto place = [&](std::size_t at, const litehtml::element::ptr& word, bool wasPieces) {
    auto broken = pageBroken(parent, word, lineWidth, style, budget);
    if (broken.empty() && !wasPieces) return keep(at, at + 1);
    if (!changed) fitted.assign(children.begin(), children.begin() + static_cast<std::ptrdiff_t>(at));
    changed = true;
    if (broken.empty()) fitted.push_back(word);
    else fitted.insert(fitted.end(), broken.begin(), broken.end());
  };
  for (std::size_t i = 0; i < children.size();) {
    const auto* piece = dynamic_cast<const PageWordPiece*>(children[i].get());
    if (!piece) {
      place(i, children[i], false);
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < children.size()) {
      const auto* next = dynamic_cast<const PageWordPiece*>(children[end].get());
      if (!next || next->whole_ != piece->whole_) break;
      ++end;
    }
    // Broken for this width already; else whole again, and broken for this one if it must.
    if (piece->lineWidth_ == lineWidth) keep(i, end);
    else place(i, piece->whole_, true);
    i = end;
  }
  if (changed) children = std::move(fitted);
}

}  // namespace pf
