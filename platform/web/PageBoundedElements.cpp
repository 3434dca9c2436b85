#include "platform/web/PageBoundedElements.h"

#include <litehtml/el_anchor.h>
#include <litehtml/el_body.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_para.h>
#include <litehtml/el_space.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_text.h>
#include <litehtml/el_tr.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/web/PageContainer.h"
#include "platform/web/PageFloatLists.h"
#include "platform/web/PageFontWeight.h"
#include "platform/web/PageGeneratedContent.h"
#include "platform/web/PageLayoutBudget.h"
#include "platform/web/PageLineFloats.h"
#include "platform/web/PageListNumbers.h"
#include "platform/web/PageSelectorNames.h"
#include "platform/web/PageSource.h"
#include "platform/web/PageTableFit.h"
#include "platform/web/PageWidthlessFloats.h"
#include "platform/web/PageWordBreaks.h"

namespace pf {

namespace {

// Work a child's placement on a line or in its block counts: a word's box, its line's room beside
// the floats.
constexpr std::size_t kPageUnitsPerPlacement = 16;

class PageLeftOutMark {
 public:
  virtual ~PageLeftOutMark() = default;
  bool leftOut_ = false;
};

// The display a row group's style gave it. The engine finds rows only in groups it lays out as
// table-row-group: a header or footer group is laid out as one, placed by its table.
class PageRowGroupMark {
 public:
  virtual ~PageRowGroupMark() = default;
  litehtml::style_display styledDisplay_ = litehtml::display_none;
};

// The parent's computed font weight: an element of ours answers it as a number, the engine's own
// (the root) with what its style says.
int pageParentWeight(const litehtml::element& element) {
  const auto parent = element.parent();
  if (!parent) return PageFontWeight::kNormal;
  return PageFontWeight::computed(parent->get_style_property("font-weight", true, nullptr), PageFontWeight::kNormal);
}

litehtml::style_display pageStyledDisplay(const litehtml::element::ptr& element) {
  const auto* mark = dynamic_cast<const PageRowGroupMark*>(element.get());
  return mark ? mark->styledDisplay_ : element->get_display();
}

// A table's first header group goes before its other rows and its first footer group after them, as
// browsers place them; further ones stay where they are written.
litehtml::elements_vector pageRowsInPlace(const litehtml::elements_vector& children) {
  litehtml::elements_vector placed = children;
  const auto first = [&](litehtml::style_display display) {
    return std::find_if(placed.begin(), placed.end(),
                        [&](const litehtml::element::ptr& child) { return pageStyledDisplay(child) == display; });
  };
  if (const auto header = first(litehtml::display_table_header_group); header != placed.end())
    std::rotate(placed.begin(), header, std::next(header));
  if (const auto footer = first(litehtml::display_table_footer_group); footer != placed.end())
    std::rotate(footer, std::next(footer), placed.end());
  return placed;
}

// The engine writes any number in letters or roman numerals: a number below one as a bullet, a large
// one in a million M's. Browsers write those in decimal, as the marker is written here.
litehtml::list_style_type pageWrittenMarkerStyle(litehtml::list_style_type style, std::string_view index) {
  int number = 0;
  std::from_chars(index.data(), index.data() + index.size(), number);
  switch (style) {
    case litehtml::list_style_type_lower_alpha:
    case litehtml::list_style_type_lower_latin:
    case litehtml::list_style_type_lower_greek:
    case litehtml::list_style_type_upper_alpha:
    case litehtml::list_style_type_upper_latin:
      return number >= 1 ? style : litehtml::list_style_type_decimal;
    case litehtml::list_style_type_lower_roman:
    case litehtml::list_style_type_upper_roman:
      return number >= 1 && number <= 3999 ? style : litehtml::list_style_type_decimal;
    default:
      return style;
  }
}

bool pageTagIs(const litehtml::element& element, std::string_view name) {
  const char* tag = element.get_tagName();
  return tag && tag == name;
}

// A column's width as its style attribute or width attribute gives it. The engine keeps no columns
// in its tree, so no sheet reaches them: pages give columns their widths in these attributes.
litehtml::css_length pageColumnWidth(const litehtml::element& column) {
  litehtml::css_length width;
  width.predef(0);
  const std::string_view style = column.get_attr("style", "");
  if (style.find("width") != std::string_view::npos && style.find("var(") == std::string_view::npos) {
    litehtml::style declared;
    declared.add(std::string(style).c_str(), "", nullptr);
    if (const char* value = declared.get_property("width")) width.fromString(value, "auto", 0);
  }
  if (const char* attribute = column.get_attr("width"); attribute && width.is_predefined())
    width.fromString(attribute, "auto", 0);
  if (width.is_predefined()) return width;
  if (width.val() < 0) width.predef(0);
  else if (width.units() == litehtml::css_units_none) width.set_value(width.val(), litehtml::css_units_px);
  return width;
}

// The widths a table's columns and column groups give its columns, where none of a column's cells
// gives it one: the engine reads widths from cells only.
void pageWidenColumns(litehtml::table_grid& grid, const litehtml::elements_vector& columns) {
  int column = 0;
  const auto give = [&](const litehtml::element& element) {
    const int span = std::clamp(PageListNumbers::integer(element.get_attr("span", "1")).value_or(1), 1, 1000);
    const litehtml::css_length width = pageColumnWidth(element);
    for (int i = 0; i < span && column < grid.cols_count(); ++i, ++column) {
      litehtml::css_length& own = grid.column(column).css_width;
      if (own.is_predefined() && !width.is_predefined()) own = width;
    }
  };
  for (const auto& group : columns) {
    bool hasColumns = false;
    for (std::size_t i = 0; i < group->get_children_count(); ++i) {
      const auto child = group->get_child(static_cast<int>(i));
      if (!pageTagIs(*child, "col")) continue;
      hasColumns = true;
      give(*child);
    }
    if (!hasColumns) give(*group);
  }
}

// Whether the box scrolls sideways in browsers: its overflow-x (else the shorthand's, as the engine read
// it) is auto or scroll, or visible beside an overflow-y that is not, which makes it auto. A line of code
// longer than its box is read there by scrolling the box.
bool pageScrollsAcross(const litehtml::element& element, litehtml::overflow shorthand) {
  static constexpr const char* kShorthand[] = {"visible", "hidden", "scroll", "auto"};
  const char* fallback = shorthand >= litehtml::overflow_visible && shorthand <= litehtml::overflow_auto
                             ? kShorthand[shorthand - litehtml::overflow_visible]
                             : "hidden";
  const std::string_view across = element.get_style_property("overflow-x", false, fallback);
  const std::string_view down = element.get_style_property("overflow-y", false, fallback);
  if (across == "visible") return down != "visible";
  return across == "auto" || across == "scroll";
}

// Whether overflow-x or overflow-y clips: such a box holds its floats as one whose overflow clips
// does. The engine reads only the shorthand.
bool pageClipsOverflowOneWay(const litehtml::element& element) {
  for (const char* name : {"overflow-x", "overflow-y"}) {
    const char* value = element.get_style_property(name, false, nullptr);
    if (value && std::string_view(value) != "visible") return true;
  }
  return false;
}

// Browsers centre a button's content in the height its style sets; the engine leaves it at the top.
void pageCentreButtonContent(const litehtml::box::vector& boxes, int height) {
  if (boxes.empty()) return;
  const std::int64_t content =
      std::int64_t{boxes.back()->top()} + boxes.back()->height() - boxes.front()->top();
  const std::int64_t shift = (height - content) / 2 - boxes.front()->top();
  if (shift <= 0) return;
  for (const auto& box : boxes) box->y_shift(static_cast<int>(std::min<std::int64_t>(shift, INT_MAX)));
}

// The words of generated content, which the engine keeps to itself.
class PageGeneratedWords : public litehtml::el_text {
 public:
  static litehtml::tstring& of(litehtml::el_text& text) { return text.*(&PageGeneratedWords::m_text); }
};

// The engine holds ids and classes as the selectors name them (PageSelectorNames): generated content
// showing one (attr()) shows it as the page wrote it. Before its words read their styles.
void pageGeneratedAsWritten(const litehtml::element& generated) {
  for (std::size_t i = 0; i < generated.get_children_count(); ++i) {
    auto* text = dynamic_cast<litehtml::el_text*>(generated.get_child(static_cast<int>(i)).get());
    if (text) PageGeneratedWords::of(*text) = PageSelectorNames::asWritten(PageGeneratedWords::of(*text));
  }
}

// Preserved spaces (pre-wrap) at the end of a wrapped line hang past its end, as browsers lay them
// out; the engine places them past the block's content box, widening the page. Each is given no room
// past the content box's right edge (`width`).
void pageHangLineEndSpaces(const litehtml::box::vector& boxes, int width) {
  litehtml::elements_vector items;
  for (const auto& box : boxes) {
    if (box->get_type() != litehtml::box_line) continue;
    items.clear();
    box->get_elements(items);
    for (const auto& item : items) {
      if (!dynamic_cast<litehtml::el_space*>(item.get()) || item->get_white_space() != litehtml::white_space_pre_wrap)
        continue;
      litehtml::position& at = item->get_position();
      if (at.right() <= width) continue;
      at.x = std::min(at.x, width);
      at.width = std::max(0, width - at.x);
    }
  }
}

// While a fixed or absolutely placed box is drawn, the clips of boxes between it and its containing
// block (an off-canvas menu's closed overlay around a fixed sidebar) do not apply, as in browsers.
class PageClipsOver {
 public:
  explicit PageClipsOver(const litehtml::element& element) {
    const auto position = element.get_element_position();
    if (position != litehtml::element_position_absolute && position != litehtml::element_position_fixed) return;
    container_ = dynamic_cast<PageContainer*>(element.get_document()->container());
    if (container_) saved_ = container_->keepOnlyClipsOver(element);
  }
  ~PageClipsOver() {
    if (container_) container_->restoreClips(std::move(saved_));
  }
  PageClipsOver(const PageClipsOver&) = delete;
  PageClipsOver& operator=(const PageClipsOver&) = delete;

 private:
  PageContainer* container_ = nullptr;
  std::vector<PageContainer::Clip> saved_;
};

template <class Base>
class PageBoundedElement : public Base, public PageLeftOutMark, public PageRowGroupMark {
 public:
  PageBoundedElement(const std::shared_ptr<litehtml::document>& doc, PageLayoutBudget& budget)
      : Base(doc), budget_(budget) {}

  // The engine asks an element for its weight as it makes its font, and a child asks its parent.
  const char* get_style_property(const char* name, bool inherited, const char* def = nullptr) const override {
    if (!weight_.empty() && name && std::string_view(name) == "font-weight") return weight_.c_str();
    return Base::get_style_property(name, inherited, def);
  }

  // Before the children read their styles: the engine's own ::before and ::after are given their
  // weight as a number here.
  void init_font() override {
    const int weight =
        PageFontWeight::computed(Base::get_style_property("font-weight", false, nullptr), pageParentWeight(*this));
    weight_ = PageFontWeight::engineText(weight);
    Base::init_font();
    for (const auto& child : this->m_children) {
      if (!pageTagIs(*child, "::before") && !pageTagIs(*child, "::after")) continue;
      pageGeneratedAsWritten(*child);
      if (const char* own = child->get_style_property("font-weight", false, nullptr))
        child->add_style("font-weight:" + PageFontWeight::engineText(PageFontWeight::computed(own, weight)), "");
    }
  }

  void parse_styles(bool is_reparse = false) override {
    Base::parse_styles(is_reparse);
    // Browsers clip no inline box by its overflow; the engine would clip its words to a box of its own.
    // Any other box whose overflow clips one way is clipped both ways: the engine reads only the shorthand.
    // A box that scrolls sideways is clipped only top and bottom: the page scrolls instead, as no box
    // here scrolls on its own, so that no line of it is cut off unread.
    const litehtml::overflow shorthand = this->m_overflow;
    clipsOneWay_ = pageClipsOverflowOneWay(*this);
    if (this->m_display == litehtml::display_inline) this->m_overflow = litehtml::overflow_visible;
    else if (this->m_overflow == litehtml::overflow_visible && clipsOneWay_)
      this->m_overflow = litehtml::overflow_hidden;
    scrollsAcross_ = this->m_overflow != litehtml::overflow_visible && pageScrollsAcross(*this, shorthand);
    styledDisplay_ = this->m_display;
    if (styledDisplay_ == litehtml::display_table_header_group ||
        styledDisplay_ == litehtml::display_table_footer_group)
      this->m_display = litehtml::display_table_row_group;
  }

  // The engine's table drops its columns: they are kept here for their widths.
  bool appendChild(const litehtml::element::ptr& element) override {
    if constexpr (std::is_same_v<Base, litehtml::el_table>) {
      if (pageTagIs(*element, "col") || pageTagIs(*element, "colgroup")) columns_.push_back(element);
    }
    return Base::appendChild(element);
  }

  // The table's rows are gathered here, in the order they are placed; its children keep their order
  // for selectors and drawing.
  void init() override {
    if (this->m_display != litehtml::display_table && this->m_display != litehtml::display_inline_table)
      return Base::init();
    const litehtml::elements_vector written = this->m_children;
    this->m_children = pageRowsInPlace(written);
    Base::init();
    this->m_children = written;
    if (this->m_grid) pageWidenColumns(*this->m_grid, columns_);
  }

  using Base::select;

  // Matching the page's rules is within the reading's budget: an element whose rules were not all
  // matched in time is left out, with its content.
  void apply_stylesheet(const litehtml::css& stylesheet) override {
    if (!budget_.reading()) return Base::apply_stylesheet(stylesheet);
    if (unstyled_) return;
    const std::uint64_t started = budget_.startStyling(&stylesheet);
    if (budget_.spent()) return leaveOutUnstyled();
    Base::apply_stylesheet(stylesheet);
    if (!budget_.styledInTime(started)) leaveOutUnstyled();
  }

  // Selectors that match in exponential time (descendants, siblings) end when the budget does.
  // A rule making generated content past the page's words for it does not apply.
  int select(const litehtml::css_selector& selector, bool apply_pseudo = true) override {
    if (budget_.reading() && budget_.spentMatching()) return litehtml::select_no_match;
    const int result = Base::select(selector, apply_pseudo);
    const bool generates = result & (litehtml::select_match_with_before | litehtml::select_match_with_after);
    if (generates && budget_.reading() && !apply_pseudo) {
      const auto made = PageGeneratedContent::of(selector.m_style, *this, budget_);
      if (!made || !budget_.takeGenerated(made->words, made->bytes)) return litehtml::select_no_match;
    }
    return result;
  }

  // Its own words too wide for their line (PageWordBreaks) are seen as they are placed, once the
  // line's width is known: fitted, they are laid out again.
  int render(int x, int y, int max_width, bool second_pass = false) override {
    if (unstyled_ || budget_.spent()) return keepOrLeaveOut();
    if (const auto width = floatLaidOutAt(x, y, max_width, second_pass)) return *width;
    wordsLineWidth_.reset();
    wordBreaks_.forget();
    int width = Base::render(x, y, max_width, second_pass);
    std::optional<litehtml::css_length> autoWidth;
    if (laidOutNarrowerThanMinWidth(max_width)) {
      autoWidth = this->m_css_width;
      this->m_css_width = this->m_css_min_width;
      wordsLineWidth_.reset();
      if (!this->is_floats_holder()) PageFloatLists::forgetFloatsWithin(*this);
      width = Base::render(x, y, max_width, second_pass);
    }
    if (wordsLineWidth_) {
      PageWordBreaks::fit(*this, this->m_children, *wordsLineWidth_, wordBreaks_, budget_);
      wordsLineWidth_.reset();
      if (!this->is_floats_holder()) PageFloatLists::forgetFloatsWithin(*this);
      width = Base::render(x, y, max_width, second_pass);
    }
    if (autoWidth) this->m_css_width = *autoWidth;
    if (pageTagIs(*this, "button")) pageCentreButtonContent(this->m_boxes, this->m_pos.height);
    pageHangLineEndSpaces(this->m_boxes, this->m_pos.width);
    keepFloatLayout(x, y, max_width, second_pass);
    return laidOut(width);
  }

  bool is_floats_holder() const override {
    return Base::is_floats_holder() || clipsOneWay_;
  }

  // Each child placed counts against the budget: one element may hold thousands of words, laid out
  // again at each level of tables or floats around it.
  int place_element(const litehtml::element::ptr& element, int max_width) override {
    budget_.count(kPageUnitsPerPlacement);
    if (!wordsLineWidth_ && PageWordBreaks::mustFit(*this, element, max_width, wordBreaks_) &&
        element->parent().get() == this)
      wordsLineWidth_ = max_width;
    const auto engine = [&] { return Base::place_element(element, max_width); };
    const auto fitted = [&] { return tableFit_.place(element, max_width, budget_.layout(), engine); };
    const auto widthless = [&] { return PageWidthlessFloats::place(*this, this->m_boxes, element, max_width, fitted); };
    return PageLineFloats::place(*this, this->m_boxes, element, max_width, widthless);
  }

  int render_inline(const litehtml::element::ptr& container, int max_width) override {
    if (unstyled_ || budget_.spent()) return keepOrLeaveOut();
    wordBreaks_.forget();
    PageWordBreaks::fit(*this, this->m_children, max_width, wordBreaks_, budget_);
    return laidOut(Base::render_inline(container, max_width));
  }

  // An item's marker is drawn here with the rest of the element's own drawing.
  void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override {
    if (leftOut_) return;
    const PageClipsOver clips(*this);
    const litehtml::list_style_type style = this->m_list_style_type;
    if (this->m_display == litehtml::display_list_item)
      this->m_list_style_type = pageWrittenMarkerStyle(style, this->get_attr("list_index", "0"));
    Base::draw(hdc, x, y, clip);
    this->m_list_style_type = style;
  }

  void draw_background(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override {
    if (!leftOut_) Base::draw_background(hdc, x, y, clip);
  }

  void draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
                     litehtml::draw_flag flag, int zindex) override {
    if (leftOut_) return;
    const PageClipsOver clips(*this);
    auto* container = dynamic_cast<PageContainer*>(this->get_document()->container());
    const bool clipsOwn = container && this->m_overflow != litehtml::overflow_visible;
    if (clipsOwn) container->setNextClipOwner(this);
    if (clipsOwn && scrollsAcross_) container->setNextClipOnlyDown(true);
    Base::draw_children(hdc, x, y, clip, flag, zindex);
    if (clipsOwn) {
      container->setNextClipOnlyDown(false);
      container->setNextClipOwner(nullptr);
    }
  }

  // The page is as wide as what a box that scrolls sideways holds (the engine counts no content of a
  // box that clips), and as tall as the box.
  void calc_document_size(litehtml::size& size, int x, int y) override {
    if (!scrollsAcross_) return Base::calc_document_size(size, x, y);
    litehtml::size across = size;
    const litehtml::overflow clips = this->m_overflow;
    this->m_overflow = litehtml::overflow_visible;
    Base::calc_document_size(across, x, y);
    this->m_overflow = clips;
    Base::calc_document_size(size, x, y);
    size.width = std::max(size.width, across.width);
  }

  void draw_stacking_context(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
                             bool with_positioned) override {
    if (leftOut_) return;
    const PageClipsOver clips(*this);
    Base::draw_stacking_context(hdc, x, y, clip, with_positioned);
  }

 private:
  // The engine lays a block's content out at the width there is and widens the block to its min-width
  // only after: the text of a theme's body (`min-width: 360px`, beside a sidebar's margin on a narrow
  // screen) stood in a column 30 px wide, the page seven times as long. Such a block is laid out again
  // at its min-width, as browsers lay it out.
  bool laidOutNarrowerThanMinWidth(int max_width) const {
    if (this->m_display != litehtml::display_block || this->m_float != litehtml::float_none ||
        !this->m_css_width.is_predefined() || this->m_css_min_width.is_predefined() ||
        this->m_el_position == litehtml::element_position_absolute ||
        this->m_el_position == litehtml::element_position_fixed)
      return false;
    const int used = max_width - this->m_margins.left - this->m_margins.right - this->m_borders.left -
                     this->m_borders.right - this->m_padding.left - this->m_padding.right;
    return this->m_pos.width > used + 1;
  }

  int laidOut(int width) {
    leftOut_ = false;
    layout_ = budget_.layout();
    width_ = width;
    return width;
  }

  // A float is laid out once to see whether it fits beside a line's content (PageLineFloats) and
  // again where it is placed, at the same width: its content's layout does not depend on where it
  // stands, so the second keeps the first's and only moves it. Floats nested after text so would each
  // double the work of the level around them.
  std::optional<int> floatLaidOutAt(int x, int y, int max_width, bool second_pass) {
    if (!floatLayout_ || floatLayout_->layout != budget_.layout() || floatLayout_->maxWidth != max_width ||
        floatLayout_->secondPass != second_pass || this->get_float() == litehtml::float_none)
      return std::nullopt;
    this->m_pos = floatLayout_->pos;
    this->m_pos.x += x;
    this->m_pos.y += y;
    return width_;
  }

  void keepFloatLayout(int x, int y, int max_width, bool second_pass) {
    if (this->get_float() == litehtml::float_none) return floatLayout_.reset();
    litehtml::position pos = this->m_pos;
    pos.x -= x;
    pos.y -= y;
    floatLayout_ = FloatLayout{budget_.layout(), max_width, second_pass, pos};
  }

  // Not even its margins take room.
  void leaveOutUnstyled() {
    if (!unstyled_) this->add_style("display:none !important", "");
    unstyled_ = leftOut_ = true;
    budget_.cutContent();
  }

  // Tables and floats lay their content out more than once: what was laid out in time stays.
  int keepOrLeaveOut() {
    if (layout_ == budget_.layout() && !unstyled_) return width_;
    leftOut_ = true;
    budget_.leftOut();
    this->m_pos.width = this->m_pos.height = 0;
    return 0;
  }

  PageLayoutBudget& budget_;
  // Its child tables' fitted columns in this layout.
  PageTableFit tableFit_;
  bool scrollsAcross_ = false;
  // Its overflow-x or overflow-y clips (the engine asks, for each word it places, which box holds floats).
  bool clipsOneWay_ = false;
  litehtml::elements_vector columns_;
  std::string weight_;
  // Not styled in time as the page was read: left out of every layout.
  bool unstyled_ = false;
  std::uint32_t layout_ = 0;
  int width_ = 0;
  // The line width its own words were too wide for, in this layout.
  std::optional<int> wordsLineWidth_;
  PageWordBreaks::Style wordBreaks_;
  // A float's last layout: in which layout, at what width, its box less where it was put.
  struct FloatLayout {
    std::uint32_t layout = 0;
    int maxWidth = 0;
    bool secondPass = false;
    litehtml::position pos;
  };
  std::optional<FloatLayout> floatLayout_;
};

template <class Base>
std::shared_ptr<litehtml::element> pageBounded(const std::shared_ptr<litehtml::document>& doc,
                                               PageLayoutBudget& budget) {
  return std::make_shared<PageBoundedElement<Base>>(doc, budget);
}

}  // namespace

bool PageBoundedElements::leftOut(const litehtml::element& element) {
  const auto* mark = dynamic_cast<const PageLeftOutMark*>(&element);
  return mark && mark->leftOut_;
}

std::shared_ptr<litehtml::element> PageBoundedElements::make(const char* tag,
                                                             const std::shared_ptr<litehtml::document>& doc,
                                                             PageLayoutBudget& budget) {
  const std::string_view name = tag ? tag : "";
  // The engine's own classes for these; every other tag is a plain element to it.
  if (name == "br" || name == "img" || name == "link" || name == "title" || name == "style" || name == "base" ||
      name == "script" || name == "html" || name.empty())
    return nullptr;
  if (name == "table") return pageBounded<litehtml::el_table>(doc, budget);
  if (name == "td" || name == "th") return pageBounded<litehtml::el_td>(doc, budget);
  if (name == "tr") return pageBounded<litehtml::el_tr>(doc, budget);
  if (name == "div") return pageBounded<litehtml::el_div>(doc, budget);
  if (name == "p") return pageBounded<litehtml::el_para>(doc, budget);
  if (name == "body") return pageBounded<litehtml::el_body>(doc, budget);
  if (name == "a") return pageBounded<litehtml::el_anchor>(doc, budget);
  if (name == "font") return pageBounded<litehtml::el_font>(doc, budget);
  return pageBounded<litehtml::html_tag>(doc, budget);
}

}  // namespace pf
