/*
 * Answers the layout engine's container calls: it makes fonts and measures text with Pango, draws
 * text, list markers, backgrounds, borders and pictures onto the cairo context passed as hdc,
 * resolves addresses, answers imported sheets and splits text into breakable words. Fonts live in
 * fonts_ and the engine holds their raw addresses as handles; text widths are cached in widths_
 * under font address and text, and the cache is emptied whenever a font is deleted. Clips pushed
 * by set_clip stay on clips_ and every draw call applies all of them through applyClips until
 * del_clip pops them. Pictures are registered by load_image under their resolved address, and
 * every later lookup resolves the same way.
 */
#include "platform/web/PageContainer.h"

#include <litehtml/el_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "platform/foundation/Utf8.h"
#include "platform/graphics/CairoHandle.h"
#include "platform/graphics/CairoOwned.h"
#include "platform/graphics/Image.h"
#include "platform/text/Font.h"
#include "platform/text/PangoOwned.h"
#include "platform/web/PageAddress.h"
#include "platform/web/PageBoundedElements.h"
#include "platform/web/PageFontWeight.h"
#include "platform/web/PageLengths.h"
#include "platform/web/PageListNumbers.h"
#include "platform/web/PagePixels.h"

namespace pf {

// What a font handle points to: the Pango description that measures and draws, the engine's
// decoration bits, and metrics in whole or fractional pixels measured from the baseline.
struct PageContainer::Font {
  OwnedFontDescription description;
  unsigned decoration = 0;
  double underlinePosition = 0;  // below the baseline
  double lineThickness = 1;
  double strikePosition = 0;  // above the baseline
  int ascent = 0;
  int descent = 0;
  bool zeroSize = false;  // measures and draws nothing
};

namespace {

// Sizes beyond this are drawn at it: glyphs of thousands of pixels only cost time.
constexpr int kLargestFontPx = 512;
constexpr int kDefaultFontPx = 16;

// The face fontconfig gives a generic family for Latin text. Browsers draw the characters it has in
// it and fall back character by character (Chinese to a CJK face); Pango, whose language is Chinese,
// would take the CJK face for the Latin text too, which measures narrower than a browser's.
std::string pageLatinFaceOf(const char* generic) {
  // Asks fontconfig, with the language forced to English, which family the generic name resolves
  // to; the answer is that family followed by the generic name, so Pango can still fall back
  // through the generic. If the name does not parse or nothing matches, the generic name alone is
  // returned.
  const OwnedFcPattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>(generic)));
  if (!pattern) return generic;
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("en"));
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const OwnedFcPattern match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* family = nullptr;
  std::string face = generic;
  if (match && FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch)
    face = std::string(reinterpret_cast<const char*>(family)) + "," + generic;
  return face;
}

std::string pageFaceOf(const std::string& family) {
  // Resolved once, on first use, since each lookup goes to fontconfig; a generic family becomes
  // its Latin face list and any other name passes through unchanged.
  static const std::string sans = pageLatinFaceOf("sans-serif"), serif = pageLatinFaceOf("serif"),
                           mono = pageLatinFaceOf("monospace");
  if (family == "sans-serif") return sans;
  if (family == "serif") return serif;
  if (family == "monospace") return mono;
  return family;
}

// A list of families as CSS writes it, for Pango: quotes dropped, then the Latin sans-serif face,
// which browsers take where no family named is installed, and the system family (which covers
// Chinese) last, so that every character has a face.
std::string pagePangoFamilies(const std::string& css) {
  // Splits on commas, drops quotes and surrounding whitespace, and skips names left empty. For
  // example "\"Foo\", serif" gives "Foo," then the serif face list, then the sans-serif face list
  // and the system family, which always end the result even when already named.
  std::string families;
  std::size_t from = 0;
  // The test is <= so that the text after the last comma is still read once; an empty css reads
  // one empty name, skips it, and from becomes 1.
  while (from <= css.size()) {
    std::size_t to = css.find(',', from);
    if (to == std::string::npos) to = css.size();
    std::string name = css.substr(from, to - from);
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
    const auto first = name.find_first_not_of(" \t\n");
    const auto last = name.find_last_not_of(" \t\n");
    if (first != std::string::npos) {
      // last is found whenever first is, so this keeps exactly the trimmed name.
      name = name.substr(first, last - first + 1);
      if (name == "system-ui" || name == "-apple-system") name = pf::Font::systemFamilyName();
      families += pageFaceOf(name) + ",";
    }
    from = to + 1;
  }
  return families + pageFaceOf("sans-serif") + "," + pf::Font::systemFamilyName();
}

bool pageIsSpace(std::uint32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Characters a line may break before and after without a space between them.
bool pageIsCjkUnit(std::uint32_t c) {
  // Each character in these ranges is one breakable unit: split_text gives it a word of its own,
  // apart from the punctuation that holds to it.
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Closing punctuation never starts a line: it stays with the character before it.
bool pageIsClosingPunctuation(std::uint32_t c) {
  // The table and the ASCII marks after it; split_text appends each of these to the word before
  // it, and pageBreaksAfterHyphen refuses to break before one.
  static const std::uint32_t kClosing[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF01,
                                           0xFF09, 0x300D, 0x300F, 0x3011, 0x201D, 0x2019, 0x300B, 0x3009,
                                           0xFF3D, 0xFF5D, 0x30FC, 0x2026};
  return std::find(std::begin(kClosing), std::end(kClosing), c) != std::end(kClosing) || c == ',' ||
         c == '.' || c == ';' || c == ':' || c == '!' || c == '?' || c == ')';
}

// What a line may not end with: it holds to the character after it.
bool pageIsOpeningPunctuation(std::uint32_t c) {
  // split_text keeps a character in this table joined to the word that follows it.
  static const std::uint32_t kOpening[] = {'(',    '[',    '{',    0x201C, 0x2018, 0xFF08, 0x300C, 0x300E,
                                           0x3010, 0x300A, 0x3008, 0x3014, 0x3016, 0xFF3B, 0xFF5B};
  return std::find(std::begin(kOpening), std::end(kOpening), c) != std::end(kOpening);
}

bool pageEndsWithOpeningPunctuation(std::string_view word) {
  if (word.empty()) return false;
  // Steps back over UTF-8 continuation bytes (top bits 10) to the first byte of the last character
  // before decoding it; the walk stops at index 0 at the latest.
  std::size_t last = word.size() - 1;
  while (last > 0 && (static_cast<unsigned char>(word[last]) & 0xC0) == 0x80) --last;
  return pageIsOpeningPunctuation(utf8::decode(word, last).codePoint);
}

// Whether a line may break after the hyphen that ends at `end` (its byte at `at`), as browsers break:
// not after a hyphen that starts a word, not before what closes (`)`, `.`, `,`, `}`...) or `$`, and before
// a digit only after an ASCII letter or digit ("ABCD-1234" in an address; "-1" stays a minus sign).
bool pageBreaksAfterHyphen(std::string_view text, std::size_t at, std::size_t end) {
  // A hyphen at the very start has nothing before it to stay with, and one at the end has nothing
  // after it to break toward, so neither breaks.
  if (at == 0 || end >= text.size()) return false;
  std::size_t before = at - 1;
  while (before > 0 && (static_cast<unsigned char>(text[before]) & 0xC0) == 0x80) --before;
  const std::uint32_t previous = utf8::decode(text, before).codePoint, next = utf8::decode(text, end).codePoint;
  if (pageIsSpace(previous) || pageIsSpace(next)) return false;
  if (next == '$' || next == '/' || next == ']' || next == '}' || pageIsClosingPunctuation(next)) return false;
  // "ABCD-1234": 'D' is an ASCII letter, so the line may break. "é-1": the character before is not
  // ASCII, so the minus stays with its digit; " -1" was already refused at the space test.
  if (next >= '0' && next <= '9') return previous < 0x80 && g_ascii_isalnum(static_cast<char>(previous));
  return true;
}

// An element's rounded rectangle, the radii cut so that opposite corners do not overlap.
void pageRoundedRectPath(cairo_t* cr, double x, double y, double w, double h, const litehtml::border_radiuses& r) {
  // The largest factor, at most 1, that lets every pair of radii along a side fit that side;
  // max(1, ...) keeps a zero sum from dividing by zero. Width 100 with top radii 80 and 70 gives
  // 100 / 150, about 0.67, and every radius is scaled by it.
  const double scaleDown = std::min({1.0, w / std::max(1, r.top_left_x + r.top_right_x),
                                     w / std::max(1, r.bottom_left_x + r.bottom_right_x),
                                     h / std::max(1, r.top_left_y + r.bottom_left_y),
                                     h / std::max(1, r.top_right_y + r.bottom_right_y)});
  // Draws one quarter ellipse from angle `from` through a quarter turn, about a centre moved in
  // from the corner (cx, cy) by the radii; scaling a unit circle by rx and ry makes it elliptical,
  // and save/restore keeps that scale off the rest of the path. A radius of zero leaves a sharp
  // corner: a straight line to the corner point.
  auto corner = [&](double cx, double cy, double rx, double ry, double from) {
    rx *= scaleDown;
    ry *= scaleDown;
    if (rx <= 0 || ry <= 0) {
      cairo_line_to(cr, cx, cy);
      return;
    }
    const double ox = cx + (from == M_PI || from == M_PI / 2 ? rx : -rx);
    const double oy = cy + (from == M_PI || from == 1.5 * M_PI ? ry : -ry);
    cairo_save(cr);
    cairo_translate(cr, ox, oy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
    cairo_restore(cr);
  };
  // Corners are visited clockwise from the top left, each arc joined to the last by a straight
  // edge; a sub-path of its own lets draw_borders put two of these rectangles into one fill.
  cairo_new_sub_path(cr);
  corner(x, y, r.top_left_x, r.top_left_y, M_PI);
  corner(x + w, y, r.top_right_x, r.top_right_y, 1.5 * M_PI);
  corner(x + w, y + h, r.bottom_right_x, r.bottom_right_y, 0);
  corner(x, y + h, r.bottom_left_x, r.bottom_left_y, M_PI / 2);
  cairo_close_path(cr);
}

// Only the horizontal radii are read; corner() still draws a straight corner unless both of a
// corner's radii are positive.
bool pageHasRadius(const litehtml::border_radiuses& r) {
  return r.top_left_x > 0 || r.top_right_x > 0 || r.bottom_left_x > 0 || r.bottom_right_x > 0;
}

void pageSetColor(cairo_t* cr, const litehtml::web_color& color) {
  // The engine's channels run from 0 to 255, cairo's from 0 to 1.
  cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
}

litehtml::border_radiuses pageInsetRadii(litehtml::border_radiuses r, const litehtml::borders& b) {
  // Radii for the inner edge of a border ring: each radius less the width of the border on its
  // side, never below zero. A 10 px top-left radius with a 4 px left border gives 6 px
  // horizontally.
  r.top_left_x = std::max(0, r.top_left_x - b.left.width);
  r.top_left_y = std::max(0, r.top_left_y - b.top.width);
  r.top_right_x = std::max(0, r.top_right_x - b.right.width);
  r.top_right_y = std::max(0, r.top_right_y - b.top.width);
  r.bottom_right_x = std::max(0, r.bottom_right_x - b.right.width);
  r.bottom_right_y = std::max(0, r.bottom_right_y - b.bottom.width);
  r.bottom_left_x = std::max(0, r.bottom_left_x - b.left.width);
  r.bottom_left_y = std::max(0, r.bottom_left_y - b.bottom.width);
  return r;
}

bool pageBordersAlike(const litehtml::borders& b) {
  // A side matches when its width, style and all four colour channels equal the top's.
  auto same = [&](const litehtml::border& side) {
    return side.width == b.top.width && side.style == b.top.style && side.color.red == b.top.color.red &&
           side.color.green == b.top.color.green && side.color.blue == b.top.color.blue &&
           side.color.alpha == b.top.color.alpha;
  };
  return same(b.left) && same(b.right) && same(b.bottom);
}

bool pageDrawsBorder(const litehtml::border& side) {
  // A border is drawn only when it has width, a visible style and some opacity.
  return side.width > 0 && side.style != litehtml::border_style_none &&
         side.style != litehtml::border_style_hidden && side.color.alpha > 0;
}

// A check box or radio button the markup checks: no one can tap it here, so it stays as written.
bool pageIsChecked(std::string_view tag, const litehtml::string_map& attributes) {
  // Only an input with a checked attribute qualifies; its type is compared in lower case, so
  // "CheckBox" counts as well.
  if (tag != "input" || !attributes.count("checked")) return false;
  const auto type = attributes.find("type");
  if (type == attributes.end()) return false;
  std::string lower = type->second;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower == "checkbox" || lower == "radio";
}

// A picture element whose picture failed keeps its box and shows its alternative text.
class PageAltPicture : public litehtml::el_image {
 public:
  // Holds a reference to the container, which must outlive the element, so that the picture's
  // state can be looked up.
  PageAltPicture(const std::shared_ptr<litehtml::document>& doc, PageContainer& container)
      : el_image(doc), container_(container) {}

  // The engine lays the picture out first; the alternative box replaces its size only when the
  // picture failed and that layout gave it no width or no height.
  int render(int x, int y, int max_width, bool second_pass) override {
    const int width = el_image::render(x, y, max_width, second_pass);
    if (!failed() || (m_pos.width > 0 && m_pos.height > 0)) return width;
    const std::string alt = get_attr("alt", "");
    litehtml::font_metrics metrics;
    const litehtml::uint_ptr font = get_font(&metrics);
    // With no alternative text a failed picture takes no room.
    if (alt.empty()) {
      m_pos.width = m_pos.height = 0;
      return width;
    }
    // The text's width plus 2 px on each side, capped at the width available, and one line of the
    // font plus the same padding. Alternative text 60 px wide in a 200 px line with an 18 px font
    // gives a box of 64 by 22.
    m_pos.width = std::min(max_width, container_.text_width(alt.c_str(), font) + 4);
    m_pos.height = metrics.height + 4;
    return m_pos.width + content_margins_width();
  }

  void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override {
    // A picture that has not failed is drawn by the engine as usual.
    if (!failed()) return el_image::draw(hdc, x, y, clip);
    litehtml::position box = m_pos;
    box.x = PagePixels::sum(box.x, x);
    box.y = PagePixels::sum(box.y, y);
    // Run to the end of the engine's range, it is drawn nowhere.
    if (box.width <= 0 || box.height <= 0 || PagePixels::sum(PagePixels::sum(box.x, box.width), 4) == INT_MAX ||
        PagePixels::sum(PagePixels::sum(box.y, box.height), 4) == INT_MAX)
      return;
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    cairo_save(cr);
    // The half-pixel offset and the 1 px shrink centre the 1 px grey stroke on pixel centres, so
    // it lies just inside the box.
    cairo_rectangle(cr, box.x + 0.5, box.y + 0.5, box.width - 1, box.height - 1);
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    // Clipping to the box cuts text longer than the box at its edge.
    cairo_clip(cr);
    const std::string alt = get_attr("alt", "");
    litehtml::position text = box;
    // The 2 px inset matches the padding render() added.
    text.x += 2;
    text.y += 2;
    text.height -= 4;
    container_.drawPlainText(cr, alt, get_font(), get_color("color", true), text);
    cairo_restore(cr);
  }

 private:
  // A picture that load_image never registered counts as failed, as does one marked Failed; src
  // resolves against the current base address, as load_image resolves it.
  bool failed() const {
    const auto* picture = container_.pictureFor(get_attr("src", ""), nullptr);
    return !picture || picture->state == PageContainer::PictureState::Failed;
  }
  PageContainer& container_;
};

}  // namespace

// pageUrl_ and baseUrl_ start from the same address; only baseUrl_ changes later, through
// set_base_url. layout_ is a single Pango layout reused for every measurement and draw.
PageContainer::PageContainer(std::string baseUrl, const PageLimits& limits)
    : pageUrl_(baseUrl),
      baseUrl_(std::move(baseUrl)),
      limits_(limits),
      pango_(takePangoContext()),
      layout_(pango_layout_new(pango_.get())) {}

PageContainer::~PageContainer() = default;

std::string PageContainer::resolve(const std::string& reference, const std::string& base) const {
  // An empty base means the page's current base address.
  return PageAddress::resolve(reference, base.empty() ? baseUrl_ : base);
}

bool PageContainer::mayFetch(const std::string& url) const {
  // Against the page's own address: a <base> moves references, not what the page may read.
  return PageAddress::mayFetch(url, pageUrl_, limits_.fileRoot);
}

const PageContainer::Picture* PageContainer::pictureFor(const char* src, const char* baseurl) const {
  // Looked up by resolved address, so a relative and an absolute reference to the same picture
  // find the same entry; a null src or base counts as empty.
  const auto found = pictures_.find(resolve(src ? src : "", baseurl ? baseurl : ""));
  return found == pictures_.end() ? nullptr : &found->second;
}

litehtml::uint_ptr PageContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                              litehtml::font_style italic, unsigned int decoration,
                                              litehtml::font_metrics* fm) {
  // Each call adds a new Font to fonts_; the handle returned is its address and stays valid until
  // delete_font removes it.
  auto font = std::make_unique<Font>();
  font->description.reset(pango_font_description_new());
  // A face name that starts with PageLengths::kZeroSizeFamily makes a font that measures and draws
  // nothing, with the metrics reset to their defaults.
  if (faceName && std::string_view(faceName).starts_with(PageLengths::kZeroSizeFamily)) {
    font->zeroSize = true;
    if (fm) *fm = litehtml::font_metrics();
    fonts_.push_back(std::move(font));
    return reinterpret_cast<litehtml::uint_ptr>(fonts_.back().get());
  }
  const std::string families = pagePangoFamilies(faceName ? faceName : "");
  pango_font_description_set_family(font->description.get(), families.c_str());
  // Size in whole pixels from 1 to kLargestFontPx: 2000 gives 512, 0 gives 1.
  const int px = std::clamp(size, 1, kLargestFontPx);
  pango_font_description_set_absolute_size(font->description.get(), px * PANGO_SCALE);
  pango_font_description_set_style(font->description.get(),
                                   italic == litehtml::fontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // The weight asked for is clamped to 100..900 and set first so that PageFontWeight::forFallback
  // works from it; the weight it returns is the one drawn.
  const int asked = std::clamp(weight, 100, 900);
  pango_font_description_set_weight(font->description.get(), static_cast<PangoWeight>(asked));
  const int drawn = PageFontWeight::forFallback(pango_.get(), font->description.get(), faceName ? faceName : "", asked);
  pango_font_description_set_weight(font->description.get(), static_cast<PangoWeight>(drawn));
  font->decoration = decoration;
  const OwnedFontMetrics metrics(pango_context_get_metrics(pango_.get(), font->description.get(), nullptr));
  const double ascent = fromPango(pango_font_metrics_get_ascent(metrics.get()));
  const double descent = fromPango(pango_font_metrics_get_descent(metrics.get()));
  // Pango measures the underline's position upward from the baseline, usually negative; negated,
  // it is the distance below the baseline that drawPlainText adds.
  font->underlinePosition = -fromPango(pango_font_metrics_get_underline_position(metrics.get()));
  // The rule is at least 1 px thick, so a font that reports a thinner one still shows its lines.
  font->lineThickness = std::max(1.0, fromPango(pango_font_metrics_get_underline_thickness(metrics.get())));
  font->strikePosition = fromPango(pango_font_metrics_get_strikethrough_position(metrics.get()));
  font->ascent = static_cast<int>(std::lround(ascent));
  font->descent = static_cast<int>(std::lround(descent));
  if (fm) {
    fm->ascent = font->ascent;
    fm->descent = font->descent;
    fm->height = fm->ascent + fm->descent;
    pango_layout_set_font_description(layout_.get(), font->description.get());
    // The x-height is the ink height of an "x" drawn in this font, at least 1 px.
    pango_layout_set_text(layout_.get(), "x", 1);
    PangoRectangle ink;
    pango_layout_get_extents(layout_.get(), &ink, nullptr);
    fm->x_height = std::max(1, static_cast<int>(std::lround(fromPango(ink.height))));
    fm->draw_spaces = decoration != 0;
  }
  fonts_.push_back(std::move(font));
  return reinterpret_cast<litehtml::uint_ptr>(fonts_.back().get());
}

void PageContainer::delete_font(litehtml::uint_ptr font) {
  // The whole width cache is emptied, because its keys hold font addresses and a font made later
  // may be given the freed address, which would find the old font's widths.
  auto* doomed = reinterpret_cast<Font*>(font);
  widths_.clear();
  std::erase_if(fonts_, [&](const auto& kept) { return kept.get() == doomed; });
}

int PageContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr fontHandle) {
  auto* font = reinterpret_cast<Font*>(fontHandle);
  if (!font || font->zeroSize || !text || !*text) return 0;
  // The key is the bytes of the font's address followed by the text, so equal text in two fonts
  // has two entries.
  std::string key(reinterpret_cast<const char*>(&font), sizeof font);
  key += text;
  if (const auto found = widths_.find(key); found != widths_.end()) return found->second;
  pango_layout_set_font_description(layout_.get(), font->description.get());
  pango_layout_set_text(layout_.get(), text, -1);
  PangoRectangle logical;
  pango_layout_get_extents(layout_.get(), nullptr, &logical);
  // The logical width, which includes the spacing around glyphs, rounded to whole pixels.
  const int width = static_cast<int>(std::lround(fromPango(logical.width)));
  widths_.emplace(std::move(key), width);
  return width;
}

void PageContainer::drawPlainText(cairo_t* cr, const std::string& text, litehtml::uint_ptr fontHandle,
                                  litehtml::web_color color, const litehtml::position& pos) {
  auto* font = reinterpret_cast<Font*>(fontHandle);
  if (!font || font->zeroSize || text.empty()) return;
  pango_layout_set_font_description(layout_.get(), font->description.get());
  pango_layout_set_text(layout_.get(), text.c_str(), -1);
  // Only the layout's first line is drawn, so text after a line break in it is not shown.
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout_.get(), 0);
  if (!line) return;
  // pos.y is the top of the text's box; the baseline lies one ascent below it.
  const double baseline = pos.y + font->ascent;
  pageSetColor(cr, color);
  cairo_move_to(cr, pos.x, baseline);
  pango_cairo_show_layout_line(cr, line);
  if (font->decoration == 0) return;
  // The same cached width that layout was given, so the rules span exactly the text's measured
  // width.
  const double width = text_width(text.c_str(), fontHandle);
  cairo_set_line_width(cr, font->lineThickness);
  auto rule = [&](double y) {
    cairo_move_to(cr, pos.x, y);
    cairo_line_to(cr, pos.x + width, y);
    cairo_stroke(cr);
  };
  if (font->decoration & litehtml::font_decoration_underline) rule(baseline + font->underlinePosition);
  if (font->decoration & litehtml::font_decoration_linethrough) rule(baseline - font->strikePosition);
  // The overline sits half a rule's thickness below the top, so the whole stroke stays inside the
  // box.
  if (font->decoration & litehtml::font_decoration_overline) rule(pos.y + font->lineThickness / 2);
}

void PageContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                              litehtml::web_color color, const litehtml::position& pos) {
  auto* cr = reinterpret_cast<cairo_t*>(hdc);
  cairo_save(cr);
  applyClips(cr);
  // A run of text comes in a box of its own height; a list's number comes in its item's whole line,
  // taller under a line-height, and stands in its middle as the item's words do.
  litehtml::position at = pos;
  // A box 30 px high with an 18 px font gives an offset of (30 - 18 + 1) / 2 = 6; the max keeps
  // text taller than its box from moving up.
  if (const auto* face = reinterpret_cast<Font*>(font)) at.y += std::max(0, (pos.height - (face->ascent + face->descent) + 1) / 2);
  drawPlainText(cr, text ? text : "", font, color, at);
  cairo_restore(cr);
}

int PageContainer::pt_to_px(int pt) const {
  // 96 pixels to 72 points: 12 pt gives 16 px.
  return static_cast<int>(std::lround(pt * 96.0 / 72.0));
}

int PageContainer::get_default_font_size() const {
  return kDefaultFontPx;
}

// Browsers' default face for a page that names none is the Latin sans-serif face on this system.
const litehtml::tchar_t* PageContainer::get_default_font_name() const {
  return "sans-serif";
}

void PageContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
  auto* cr = reinterpret_cast<cairo_t*>(hdc);
  cairo_save(cr);
  applyClips(cr);
  pageSetColor(cr, marker.color);
  const litehtml::position& p = marker.pos;
  switch (marker.marker_type) {
    case litehtml::list_style_type_circle:
      cairo_set_line_width(cr, 1);
      // The 1 px stroke's centre lies half a pixel inside the box's half width so the ring stays
      // within it; 0.5 is the smallest radius used.
      cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, std::max(0.5, p.width / 2.0 - 0.5), 0, 2 * M_PI);
      cairo_stroke(cr);
      break;
    case litehtml::list_style_type_disc:
      cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 2.0, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case litehtml::list_style_type_square:
      cairo_rectangle(cr, p.x, p.y, p.width, p.height);
      cairo_fill(cr);
      break;
    default:
      // Counted markers: the number, centred on the marker's box as the item's text is.
      if (auto* font = reinterpret_cast<Font*>(marker.font); font && marker.index > 0) {
        const std::string number = std::to_string(marker.index) + ".";
        litehtml::position at = p;
        at.x = p.x + p.width - text_width(number.c_str(), marker.font);
        at.y = p.y + p.height / 2 - (font->ascent + font->descent) / 2;
        drawPlainText(cr, number, marker.font, marker.color, at);
      }
      break;
  }
  cairo_restore(cr);
}

void PageContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
  const std::string url = resolve(src ? src : "", baseurl ? baseurl : "");
  // Each address is registered once; later calls for it do nothing, and an address that resolves
  // to nothing is never registered.
  if (url.empty() || pictures_.count(url)) return;
  Picture picture;
  // Past the bound, and where the page may not reach, a picture is failed at once.
  if (!mayFetch(url) || pictures_.size() >= limits_.maxPictures) picture.state = PictureState::Failed;
  pictures_.emplace(url, std::move(picture));
}

void PageContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                   litehtml::size& sz) {
  // Zero for an address never registered; otherwise the decoded image's size, or undrawnSize when
  // there is no image yet.
  sz.width = sz.height = 0;
  const Picture* picture = pictureFor(src, baseurl);
  if (!picture) return;
  const Size size = picture->image ? picture->image->size() : picture->undrawnSize;
  sz.width = static_cast<int>(std::lround(size.width));
  sz.height = static_cast<int>(std::lround(size.height));
}

void PageContainer::drawPicture(cairo_t* cr, const Image& image, const litehtml::background_paint& bg) {
  const auto& bitmap = image.bitmap();
  // Nothing is drawn without a bitmap or when the drawn size has no area.
  if (!bitmap || bg.image_size.width <= 0 || bg.image_size.height <= 0) return;
  const OwnedCairoSurface surface(cairoSurfaceFor(*bitmap));
  const OwnedCairoPattern pattern(cairo_pattern_create_for_surface(surface.get()));
  cairo_matrix_t matrix;
  // The pattern's matrix must map the surface to the picture, so the picture-to-surface transform
  // (move to the position, then scale to the drawn size) is built and inverted. A 50 by 50 bitmap
  // drawn at 100 by 100 from (10, 20) maps device point (60, 70) to bitmap point (25, 25).
  cairo_matrix_init_translate(&matrix, bg.position_x, bg.position_y);
  cairo_matrix_scale(&matrix, static_cast<double>(bg.image_size.width) / bitmap->width(),
                     static_cast<double>(bg.image_size.height) / bitmap->height());
  cairo_matrix_invert(&matrix);
  cairo_pattern_set_matrix(pattern.get(), &matrix);
  const litehtml::position& clip = bg.clip_box;
  double x = clip.x, y = clip.y, w = clip.width, h = clip.height;
  // The area filled starts as the clip box. With no repeat it is cut to the one copy of the
  // picture, with repeat-x to the picture's row, with repeat-y to its column; the repeating cases
  // tile the pattern outward. Clip (0, 0, 200, 200), position (50, 50) and size 40 by 40 with no
  // repeat fill (50, 50, 40, 40).
  switch (bg.repeat) {
    case litehtml::background_repeat_no_repeat:
      x = std::max<double>(x, bg.position_x), y = std::max<double>(y, bg.position_y);
      w = std::min<double>(clip.right(), bg.position_x + bg.image_size.width) - x;
      h = std::min<double>(clip.bottom(), bg.position_y + bg.image_size.height) - y;
      break;
    case litehtml::background_repeat_repeat_x:
      y = std::max<double>(y, bg.position_y);
      h = std::min<double>(clip.bottom(), bg.position_y + bg.image_size.height) - y;
      cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
      break;
    case litehtml::background_repeat_repeat_y:
      x = std::max<double>(x, bg.position_x);
      w = std::min<double>(clip.right(), bg.position_x + bg.image_size.width) - x;
      cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
      break;
    default:
      cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
      break;
  }
  // A picture that lies wholly outside the clip box leaves an empty area, and nothing is filled.
  if (w > 0 && h > 0) {
    cairo_set_source(cr, pattern.get());
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
  }
}

void PageContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
  auto* cr = reinterpret_cast<cairo_t*>(hdc);
  cairo_save(cr);
  applyClips(cr);
  const litehtml::position& box = bg.border_box;
  // With rounded corners the background is clipped to the rounded border box first; the clip box
  // then narrows it further.
  if (pageHasRadius(bg.border_radius)) {
    pageRoundedRectPath(cr, box.x, box.y, box.width, box.height, bg.border_radius);
    cairo_clip(cr);
  }
  cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
  cairo_clip(cr);
  // The colour is painted over the whole clip; the picture, if any, goes on top of it.
  if (bg.color.alpha > 0) {
    pageSetColor(cr, bg.color);
    cairo_paint(cr);
  }
  if (!bg.image.empty()) {
    const Picture* picture = pictureFor(bg.image.c_str(), bg.baseurl.c_str());
    // A registered picture that has no image yet draws nothing.
    if (picture && picture->image) drawPicture(cr, *picture->image, bg);
  }
  cairo_restore(cr);
}

void PageContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                 const litehtml::position& box, bool) {
  auto* cr = reinterpret_cast<cairo_t*>(hdc);
  cairo_save(cr);
  applyClips(cr);
  const litehtml::border* sides[] = {&borders.top, &borders.right, &borders.bottom, &borders.left};
  // A dashed or dotted side, if drawn, forces every side onto the per-side path.
  const bool anyDashed = std::any_of(std::begin(sides), std::end(sides), [](const litehtml::border* side) {
    return pageDrawsBorder(*side) && (side->style == litehtml::border_style_dashed ||
                                  side->style == litehtml::border_style_dotted);
  });
  // All four sides alike, drawable and solid: filling the two rounded rectangles with the even-odd
  // rule leaves only the ring between them. A 100 by 50 box with 2 px borders has its inner edge
  // at (2, 2, 96, 46).
  if (pageBordersAlike(borders) && pageDrawsBorder(borders.top) && !anyDashed) {
    // One ring between the outer and the inner rounded rectangles.
    const litehtml::border& b = borders.top;
    pageRoundedRectPath(cr, box.x, box.y, box.width, box.height, borders.radius);
    pageRoundedRectPath(cr, box.x + b.width, box.y + b.width, box.width - 2 * b.width, box.height - 2 * b.width,
                    pageInsetRadii(borders.radius, borders));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    pageSetColor(cr, b.color);
    cairo_fill(cr);
    cairo_restore(cr);
    return;
  }
  // Each side a trapezoid of its own colour, or a dashed line along its middle.
  const double l = box.x, t = box.y, r = box.right(), bt = box.bottom();
  const double lw = borders.left.width, tw = borders.top.width, rw = borders.right.width,
               bw = borders.bottom.width;
  struct Side {
    const litehtml::border& border;
    double outer[4], inner[4];
    double line[4];
  } list[] = {
      {borders.top, {l, t, r, t}, {r - rw, t + tw, l + lw, t + tw}, {l, t + tw / 2, r, t + tw / 2}},
      {borders.right, {r, t, r, bt}, {r - rw, bt - bw, r - rw, t + tw}, {r - rw / 2, t, r - rw / 2, bt}},
      {borders.bottom, {r, bt, l, bt}, {l + lw, bt - bw, r - rw, bt - bw}, {r, bt - bw / 2, l, bt - bw / 2}},
      {borders.left, {l, bt, l, t}, {l + lw, t + tw, l + lw, bt - bw}, {l + lw / 2, bt, l + lw / 2, t}},
  };
  for (const Side& side : list) {
    if (!pageDrawsBorder(side.border)) continue;
    pageSetColor(cr, side.border.color);
    if (side.border.style == litehtml::border_style_dashed || side.border.style == litehtml::border_style_dotted) {
      const double w = side.border.width;
      // A one-entry dash array makes gaps as long as dashes: w for dotted, 3w for dashed.
      const double dash[] = {side.border.style == litehtml::border_style_dotted ? w : 3 * w};
      cairo_set_dash(cr, dash, 1, 0);
      cairo_set_line_width(cr, w);
      cairo_move_to(cr, side.line[0], side.line[1]);
      cairo_line_to(cr, side.line[2], side.line[3]);
      cairo_stroke(cr);
      // The dash is cleared so that later sides, and the trapezoids, are drawn solid.
      cairo_set_dash(cr, nullptr, 0, 0);
      continue;
    }
    // Outer edge first, then the inner edge in the opposite direction, so the four points close
    // into one trapezoid.
    cairo_move_to(cr, side.outer[0], side.outer[1]);
    cairo_line_to(cr, side.outer[2], side.outer[3]);
    cairo_line_to(cr, side.inner[0], side.inner[1]);
    cairo_line_to(cr, side.inner[2], side.inner[3]);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void PageContainer::set_base_url(const litehtml::tchar_t* base_url) {
  // Resolved against the current base; an address that resolves to nothing leaves the base as it
  // was.
  const std::string resolved = resolve(base_url ? base_url : "");
  if (!resolved.empty()) baseUrl_ = resolved;
}

void PageContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
  if (tt == litehtml::text_transform_none) return;
  std::unique_ptr<gchar, ReleasedBy<g_free>> changed;
  // GLib's case mapping over the whole UTF-8 text, so letters outside ASCII change too.
  if (tt == litehtml::text_transform_uppercase) changed.reset(g_utf8_strup(text.c_str(), -1));
  if (tt == litehtml::text_transform_lowercase) changed.reset(g_utf8_strdown(text.c_str(), -1));
  // capitalize only raises the text's first byte, and only when it is an ASCII lowercase letter.
  if (tt == litehtml::text_transform_capitalize && !text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  if (changed) text = changed.get();
}

// Each sheet is answered once a reading of the page, and only as many as the bound: a sheet that imports itself, or
// two that import each other, end there.
void PageContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
  // The text is emptied first, so every early return answers with an empty sheet.
  text.clear();
  std::string reference = url;
  // "@import 'a.css'" reaches here with its quotes.
  if (reference.size() >= 2 && (reference.front() == '\'' || reference.front() == '"') &&
      reference.back() == reference.front())
    reference = reference.substr(1, reference.size() - 2);
  const std::string resolved = resolve(reference, baseurl);
  if (resolved.empty() || stylesAnswered_.size() >= limits_.maxStyleSheets) return;
  // The address is counted before the sheet is looked up, so addresses with no sheet also count
  // toward maxStyleSheets.
  if (!stylesAnswered_.insert(resolved).second) return;
  const auto found = styleSheets_.find(resolved);
  if (found == styleSheets_.end()) return;
  text = found->second;
  // The base becomes the sheet's own address, so references inside it resolve against that
  // address.
  baseurl = resolved;
}

void PageContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
                             bool valid_y) {
  // nextClipOnlyDown_ drops the horizontal part of the next clip only; both one-shot values are
  // reset after one clip, and the owner is kept for keepOnlyClipsOver.
  clips_.push_back({pos, radius, valid_x && !nextClipOnlyDown_, valid_y, nextClipOwner_});
  nextClipOnlyDown_ = false;
  nextClipOwner_ = nullptr;
}

std::vector<PageContainer::Clip> PageContainer::keepOnlyClipsOver(const litehtml::element& placed) {
  // The stack as it stood before the removal is returned, so it can be put back.
  std::vector<Clip> all = clips_;
  // Its containing block: the nearest positioned box around it, none for a fixed box (the screen).
  litehtml::element::ptr block;
  if (placed.get_element_position() != litehtml::element_position_fixed)
    for (block = placed.parent(); block && !block->is_positioned(); block = block->parent()) {
    }
  std::vector<const litehtml::element*> over;
  for (auto at = block; at; at = at->parent()) over.push_back(at.get());
  // The root's and the body's overflow is the screen's, which clips everything.
  const auto isRootOrBody = [](const litehtml::element& owner) {
    const auto parent = owner.parent();
    // The root has no parent and the body's parent has none, so those two count here.
    return !parent || !parent->parent();
  };
  std::erase_if(clips_, [&](const Clip& clip) {
    // A clip with no owner, or one owned by the root, the body, the containing block or any
    // element above it, stays.
    return clip.owner && !isRootOrBody(*clip.owner) && std::find(over.begin(), over.end(), clip.owner) == over.end();
  });
  return all;
}

void PageContainer::del_clip() {
  // A pop with nothing left on the stack does nothing.
  if (!clips_.empty()) clips_.pop_back();
}

void PageContainer::applyClips(cairo_t* cr) const {
  // An axis a clip does not bound is stretched to 1e7 px on both sides so that it cuts nothing
  // along it; rounded corners are used only when both axes are bounded.
  constexpr double kFar = 1e7;
  for (const Clip& clip : clips_) {
    const double x = clip.validX ? clip.box.x : -kFar, w = clip.validX ? clip.box.width : 2 * kFar;
    const double y = clip.validY ? clip.box.y : -kFar, h = clip.validY ? clip.box.height : 2 * kFar;
    if (pageHasRadius(clip.radius) && clip.validX && clip.validY)
      pageRoundedRectPath(cr, x, y, w, h, clip.radius);
    else
      cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
  }
}

void PageContainer::get_client_rect(litehtml::position& client) const {
  // The client area is the viewport, starting at the origin.
  client = litehtml::position(0, 0, viewportWidth_, viewportHeight_);
}

std::shared_ptr<litehtml::element> PageContainer::create_element(const litehtml::tchar_t* tag_name,
                                                                  const litehtml::string_map& attributes,
                                                                  const std::shared_ptr<litehtml::document>& doc) {
  const std::string_view tag = tag_name ? tag_name : "";
  // Pictures always get the alternative-text element, with or without a layout budget.
  if (tag == "img") return std::make_shared<PageAltPicture>(doc, *this);
  // Other tags are made only when a layout budget is set; nullptr leaves the element to the
  // engine, and then neither the checked state nor the type style below is applied.
  auto element = layoutBudget_ ? PageBoundedElements::make(tag_name, doc, *layoutBudget_) : nullptr;
  if (!element) return nullptr;
  // The engine knows no :checked; it matches a pseudo-class an element is given.
  if (pageIsChecked(tag, attributes)) element->set_pseudo_class("checked", true);
  const auto type = attributes.find("type");
  // A type attribute may map, through PageListNumbers::typeStyle, to a style stored under
  // PageListNumbers::kTypeStyleAttribute.
  if (type != attributes.end())
    if (const char* style = PageListNumbers::typeStyle(tag, type->second))
      element->set_attr(PageListNumbers::kTypeStyleAttribute, style);
  return element;
}

void PageContainer::get_media_features(litehtml::media_features& media) const {
  // A fixed screen: the viewport's size for the window and the device, 8 bits per colour, 96 dots
  // per inch.
  media.type = litehtml::media_type_screen;
  media.width = media.device_width = viewportWidth_;
  media.height = media.device_height = viewportHeight_;
  media.color = 8;
  media.monochrome = 0;
  media.color_index = 256;
  media.resolution = 96;
}

void PageContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
  // The language the engine reports to the page is fixed to Chinese as used in China.
  language = "zh";
  culture = "zh-CN";
}

void PageContainer::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                               const std::function<void(const litehtml::tchar_t*)>& on_space) {
  // Walks the text one UTF-8 character at a time, gathering characters into a word and handing
  // each whitespace character to on_space on its own; a word ends at a space, around each CJK unit
  // and after a hyphen a line may break at.
  const std::string_view all(text ? text : "");
  std::string word;
  auto flushWord = [&] {
    if (!word.empty()) on_word(word.c_str());
    word.clear();
  };
  for (std::size_t pos = 0; pos < all.size();) {
    const utf8::Character c = utf8::decode(all, pos);
    const std::string_view bytes = all.substr(pos, c.size);
    pos += c.size;
    if (pageIsSpace(c.codePoint)) {
      flushWord();
      on_space(std::string(bytes).c_str());
    } else if (pageIsCjkUnit(c.codePoint) && !pageIsClosingPunctuation(c.codePoint)) {
      // A CJK unit starts a new word unless the word so far ends in opening punctuation. "(中文"
      // gives "(中" and then "文": the "(" holds to the character after it.
      if (!pageEndsWithOpeningPunctuation(word)) flushWord();
      word.append(bytes);
      // Closing punctuation right after stays on the character's line; an ASCII stop or a closing
      // quote holds the Latin after it too ("文件.GBL", "”->"), and what opens holds the character
      // after it.
      bool latinAfter = false;
      while (pos < all.size()) {
        const utf8::Character next = utf8::decode(all, pos);
        if (!pageIsClosingPunctuation(next.codePoint)) break;
        word.append(all.substr(pos, next.size));
        pos += next.size;
        // Only the last closing mark taken decides whether the Latin after it joins the word.
        latinAfter = next.codePoint < 0x80 || next.codePoint == 0x2019 || next.codePoint == 0x201D;
      }
      if (!latinAfter && !pageIsOpeningPunctuation(c.codePoint)) flushWord();
    } else {
      // Latin characters, and CJK closing punctuation not already taken after a unit, join the
      // current word.
      word.append(bytes);
      // A line may break after a hyphen between letters: the rest is a word of its own
      // (PageDocument::laidOutBoxes reads the two as one). So after an ideographic comma or stop
      // between Latin words ("preinst、postinst、prerm").
      if (c.codePoint == '-' && pageBreaksAfterHyphen(all, pos - 1, pos)) flushWord();
      if (pageIsCjkUnit(c.codePoint) && pos < all.size() && !pageIsClosingPunctuation(utf8::decode(all, pos).codePoint))
        flushWord();
    }
  }
  // The text's last word, if any, is handed on once the walk ends.
  flushWord();
}

}  // namespace pf
