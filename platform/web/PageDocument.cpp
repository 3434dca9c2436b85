#include "platform/web/PageDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <string_view>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoHandle.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/web/PageBoundedElements.h"
#include "platform/web/PageContainer.h"
#include "platform/web/PageLayoutBudget.h"
#include "platform/web/PageLengths.h"
#include "platform/web/PageListNumbers.h"
#include "platform/web/PageMargins.h"
#include "platform/web/PageOffsets.h"
#include "platform/web/PagePixels.h"
#include "platform/web/PageProportionalPictures.h"
#include "platform/web/PageSelectorNames.h"
#include "platform/web/PageStyleText.h"
#include "platform/web/PageSvg.h"
#include "platform/web/PageVariables.h"
#include "platform/web/PageWordBreaks.h"
#include "platform/web/UserAgentSheet.h"

namespace pf {

struct PageDocument::Impl {
  // The reading starts here, where the source's left off: the user-agent sheet follows once the
  // page's linked sheets are read.
  Impl(const std::string& baseUrl, const PageLimits& limits, const PageLayoutBudget::TextSpent& sourceSpent)
      : container(baseUrl, limits), limits(limits) {
    container.setLayoutBudget(&budget);
    budget.allow(limits.maxWork, limits.maxReadingBytes);
    startReading();
    budget.carry(sourceSpent);
  }
  // Declared before the container and the document, which use it until they go.
  PageLayoutBudget budget;
  litehtml::context context;
  PageContainer container;
  const PageLimits limits;
  bool sourceCut = false;
  // The note's font, made when first drawn.
  litehtml::uint_ptr noteFont = 0;
  litehtml::document::ptr document;
  PageVariables variables{{}, {}};
  PageLengths lengths;
  std::set<std::string> listed;
  int width = 0;
  // Sibling margins are collapsed once the styles are computed, and again whenever they are recomputed.
  bool marginsCollapsed = false;
  // Pictures with only proportions of their own are sized again: the styles were computed again, or
  // such a picture arrived.
  bool proportionalPicturesToSize = false;
  // The layout engine puts var() values in place once, as it first applies the styles, and not
  // again when a media query's answer changes: a page that uses them is read again then. Empty
  // for a page that uses none.
  std::string sourceUsingVars;

  // The page's inline pictures by address, drawn once.
  std::map<std::string, PageContainer::Picture> inlinePictures;
  // Those sized in the font's units by address, with the scale and font they are drawn in.
  struct FontSizedPicture {
    std::string svg;
    double scale = 1;
    PageSvg::InheritedFont font;
    // The size (CSS pixels) it was last drawn at.
    Size drawnAt;
  };
  std::map<std::string, FontSizedPicture> fontSizedPictures;

  // Reading covers matching the page's rules and making its generated content (which gets as
  // many words as the page's text may have).
  void startReading() { budget.startReading(limits.layoutSeconds, limits.maxWords, limits.maxWordsPerElement); }

  // Most pages have none, and are not walked for them.
  bool hasProportionalPictures() {
    for (const auto& [url, picture] : container.pictures())
      if (picture.image && !picture.ownSize) return true;
    return false;
  }

  // The first reading goes on with the budget the sheets' passes began; one again starts anew.
  void read(const std::string& html, bool again) {
    container.startReading();
    if (again) startReading();
    document = litehtml::document::createFromUTF8(html.c_str(), &container, &context);
    for (const auto& [url, picture] : inlinePictures) container.pictures()[url] = picture;
    marginsCollapsed = false;
  }
};

namespace {

// The note at the end of a page cut short: a line of grey text with a line's space above and below.
constexpr int kPageNoteFontPx = 14;
constexpr int kPageNoteInset = 8;
constexpr double kPageNoteHeight = kPageNoteFontPx * 4;
// The pixels of all inline pictures of one page together.
constexpr double kPageInlinePixels = 16'000'000;

// Inline pictures are drawn at twice the page's pixels, for screens of scale 2, or at less, down to
// the page's own pixels, where together they would pass the page's budget: all of them drawn a
// little less sharp rather than the last ones not at all.
double pageInlinePictureScale(const std::vector<PageSource::InlinePicture>& pictures) {
  double area = 0;
  for (const auto& picture : pictures)
    if (!picture.svg.empty()) area += double(picture.width) * picture.height;
  return area > 0 ? std::clamp(std::sqrt(kPageInlinePixels / area), 1.0, 2.0) : 2.0;
}

// The font each inline picture's element has from the page's styles, by its address. Walked
// without recursion: the page may be deep.
std::map<std::string, PageSvg::InheritedFont> pageInheritedFonts(
    const litehtml::document::ptr& document, const std::map<std::string, PageContainer::Picture>& pictures) {
  std::map<std::string, PageSvg::InheritedFont> fonts;
  if (!document || !document->root()) return fonts;
  std::vector<litehtml::element::ptr> pending{document->root()};
  while (!pending.empty()) {
    const auto element = pending.back();
    pending.pop_back();
    const char* tag = element->get_tagName();
    const char* src = tag && std::string_view(tag) == "img" ? element->get_attr("src") : nullptr;
    if (src && pictures.count(src)) {
      const char* family = element->get_style_property("font-family", true);
      PageSvg::InheritedFont font;
      // A family still naming a var() is put in place only at layout: the drawing's own is kept.
      if (family && std::string_view(family).find("var(") == std::string_view::npos) font.family = family;
      font.size = element->get_font_size();
      fonts[src] = font;
    }
    for (std::size_t i = 0; i < element->get_children_count(); ++i)
      pending.push_back(element->get_child(static_cast<int>(i)));
  }
  return fonts;
}

Rect pageRectOf(const litehtml::position& box) {
  return Rect(box.x, box.y, box.width, box.height);
}

bool pageIsTableRowOrGroup(litehtml::style_display display) {
  return display == litehtml::display_table_row || display == litehtml::display_table_row_group ||
         display == litehtml::display_table_header_group || display == litehtml::display_table_footer_group;
}

Rect pageBorderBoxOf(const litehtml::element& element);

// The content box in page space. The engine places a table's cells in the table and draws them so:
// the rows and row groups between hold positions it does not draw by (a caption's height, twice).
// A fixed box's position is the page's own (it stands against the screen's top left, drawn so).
litehtml::position pagePlacementOf(const litehtml::element& element) {
  litehtml::position box = const_cast<litehtml::element&>(element).get_position();
  if (element.get_element_position() == litehtml::element_position_fixed) return box;
  for (auto parent = element.parent(); parent; parent = parent->parent()) {
    if (pageIsTableRowOrGroup(parent->get_display())) continue;
    box.x = PagePixels::sum(box.x, parent->get_position().x);
    box.y = PagePixels::sum(box.y, parent->get_position().y);
    if (parent->get_element_position() == litehtml::element_position_fixed) break;
  }
  return box;
}

// The layout engine places a table's cells but gives its rows and row groups no box: theirs is the
// union of their cells', as a browser reports it.
Rect pageTableRowBoxOf(const litehtml::element& row) {
  std::optional<Rect> all;
  for (std::size_t i = 0; i < row.get_children_count(); ++i) {
    const auto child = row.get_child(static_cast<int>(i));
    const auto display = child->get_display();
    if (display != litehtml::display_table_cell && !pageIsTableRowOrGroup(display)) continue;
    const Rect box = pageBorderBoxOf(*child);
    all = all ? all->unionWith(box) : box;
  }
  return all.value_or(Rect());
}

// The border box, as a browser reports an element's rectangle: an inline element's is the union of
// its line boxes, a block's its content box with padding and borders around it.
Rect pageBorderBoxOf(const litehtml::element& element) {
  if (pageIsTableRowOrGroup(element.get_display())) return pageTableRowBoxOf(element);
  if (element.get_display() == litehtml::display_inline) {
    litehtml::position::vector boxes;
    const_cast<litehtml::element&>(element).get_inline_boxes(boxes);
    if (boxes.empty()) return {};
    Rect all = pageRectOf(boxes.front());
    for (const auto& box : boxes) all = all.unionWith(pageRectOf(box));
    // Line boxes are relative to the element's parent's content box.
    litehtml::position origin;
    if (auto parent = element.parent()) origin = pagePlacementOf(*parent);
    return all.offsetBy(origin.x, origin.y);
  }
  litehtml::position box = pagePlacementOf(element);
  box.x -= element.padding_left() + element.border_left();
  box.y -= element.padding_top() + element.border_top();
  box.width += element.padding_left() + element.border_left() + element.padding_right() + element.border_right();
  box.height += element.padding_top() + element.border_top() + element.padding_bottom() + element.border_bottom();
  return pageRectOf(box);
}

// `id`: the name as the element's id attribute holds it (PageSelectorNames).
const litehtml::element* pageFindFragment(const litehtml::element& element, const std::string& name,
                                          const std::string& id) {
  const char* elementId = element.get_attr("id");
  if (elementId && id == elementId) return &element;
  const char* tag = element.get_tagName();
  const char* anchorName = element.get_attr("name");
  if (tag && std::string_view(tag) == "a" && anchorName && name == anchorName) return &element;
  for (std::size_t i = 0; i < element.get_children_count(); ++i) {
    if (auto found = pageFindFragment(*element.get_child(static_cast<int>(i)), name, id)) return found;
  }
  return nullptr;
}

bool pageIsInlineDisplay(litehtml::style_display display) {
  return display == litehtml::display_inline || display == litehtml::display_inline_text ||
         display == litehtml::display_inline_block;
}

void pageAppendCollapsed(std::string& out, const std::string& text) {
  for (char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
    if (!space) {
      out += c;
    } else if (!out.empty() && out.back() != ' ' && out.back() != '\n') {
      out += ' ';
    }
  }
}

void pageBreakLine(std::string& out) {
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (!out.empty() && out.back() != '\n') out += '\n';
}

// They are invisible, and the source puts them before line breaks.
std::string pageWithoutZeroWidthSpaces(const std::string& text) {
  static const std::string_view kZeroWidthSpace = "\u200B";
  std::string visible;
  visible.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    if (std::string_view(text).substr(pos, kZeroWidthSpace.size()) == kZeroWidthSpace) {
      pos += kZeroWidthSpace.size();
    } else {
      visible += text[pos++];
    }
  }
  return visible;
}

// The text as a reader sees it: spaces collapsed, blocks and breaks on lines of their own, what is
// not drawn (hidden, its text as its element) left out.
void pageCollectText(const litehtml::element& element, std::string& out) {
  if (element.get_display() == litehtml::display_none || PageBoundedElements::leftOut(element)) return;
  if (element.get_children_count() == 0) {
    if (element.is_break()) return pageBreakLine(out);
    const auto parent = element.parent();
    if (parent && parent->get_visibility() != litehtml::visibility_visible) return;
    std::string text;
    const_cast<litehtml::element&>(element).get_text(text);
    return pageAppendCollapsed(out, text);
  }
  const bool block = !pageIsInlineDisplay(element.get_display());
  if (block) pageBreakLine(out);
  for (std::size_t i = 0; i < element.get_children_count(); ++i)
    pageCollectText(*element.get_child(static_cast<int>(i)), out);
  if (block) pageBreakLine(out);
}

std::string_view pageTagOf(const litehtml::element& element) {
  const char* tag = element.get_tagName();
  return tag ? tag : "";
}

// The children a path counts: a <tbody>'s, and those of a box the engine made around some (a table's
// row group), stand in for it.
void pagePathChildren(const litehtml::element& element, std::vector<litehtml::element::ptr>& out) {
  for (std::size_t i = 0; i < element.get_children_count(); ++i) {
    auto child = element.get_child(static_cast<int>(i));
    const std::string_view tag = pageTagOf(*child);
    if (tag == "tbody" || (tag.empty() && child->get_children_count() > 0)) pagePathChildren(*child, out);
    else out.push_back(std::move(child));
  }
}

bool pageIsShown(const litehtml::element& element) {
  return element.get_display() != litehtml::display_none && !PageBoundedElements::leftOut(element);
}

// Text of font size zero is laid out nowhere and drawn nothing (PageLengths marks its family).
bool pageHasZeroSizeFont(const litehtml::element& element) {
  const char* family = element.get_style_property("font-family", true);
  return family && std::string_view(family).starts_with(PageLengths::kZeroSizeFamily);
}

void pageCollectBoxes(const litehtml::element& element, const std::string& path,
                      std::vector<PageDocument::LaidOutBox>& out) {
  std::vector<litehtml::element::ptr> children;
  pagePathChildren(element, children);
  std::map<std::string, int, std::less<>> counts;
  // The word whose first piece was the last word listed.
  const litehtml::element* brokenWord = nullptr;
  // The child before, when a word broken after a hyphen, with where that word's first piece is listed.
  const litehtml::element* hyphenEnded = nullptr;
  const litehtml::element* previous = nullptr;
  std::size_t hyphenWordAt = 0;
  for (const auto& child : children) {
    const bool afterHyphen = hyphenEnded && hyphenEnded == previous;
    previous = child.get();
    const std::string_view tag = pageTagOf(*child);
    const bool text = tag.empty() && child->get_children_count() == 0;
    // Text is as visible as its element.
    const bool visible = (text ? element : *child).get_visibility() == litehtml::visibility_visible;
    if (text) {
      std::string word;
      child->get_text(word);
      // A preformatted line's break is a word of its own to the engine.
      const bool blank = word.find_first_not_of(" \t\r\n\f") == std::string::npos;
      if (!pageIsShown(*child) || !visible || blank || pageHasZeroSizeFont(element)) continue;
      const litehtml::element* whole = PageWordBreaks::wholeWordOf(*child);
      if (whole) const_cast<litehtml::element&>(*whole).get_text(word = {});
      // A further piece of a word too long for its line lists what its first piece listed.
      const bool part = whole && whole == brokenWord;
      brokenWord = whole;
      // The container makes a word of each part of one broken after a hyphen (PageContainer::split_text),
      // and either part may be broken again inside: each lists the whole word, the further ones as its parts.
      const bool hyphenPart = afterHyphen && !part;
      std::string listed;
      if (part) {
        listed = out[hyphenWordAt].word;
      } else if (hyphenPart) {
        listed = out[hyphenWordAt].word + pageWithoutZeroWidthSpaces(word);
        for (std::size_t i = hyphenWordAt; i < out.size(); ++i) out[i].word = listed;
      } else {
        hyphenWordAt = out.size();
        listed = pageWithoutZeroWidthSpaces(word);
      }
      hyphenEnded = word.ends_with('-') ? child.get() : nullptr;
      out.push_back({path, std::move(listed), true, pageRectOf(pagePlacementOf(*child)), part || hyphenPart});
      continue;
    }
    if (tag.empty() || tag == "br" || tag == "wbr") continue;
    // Counted shown or not, so that one shown here and not there leaves its siblings' paths alike.
    const std::string childPath = path + "/" + std::string(tag) + "[" + std::to_string(counts[std::string(tag)]++) + "]";
    if (!pageIsShown(*child)) continue;
    if (visible) out.push_back({childPath, {}, pageIsInlineDisplay(child->get_display()), pageBorderBoxOf(*child)});
    pageCollectBoxes(*child, childPath, out);
  }
}

}  // namespace

PageDocument::PageDocument(const PageSource& source, const std::string& baseUrl,
                           std::map<std::string, std::string> styleSheets, const PageLimits& limits) {
  // Custom properties, the linked sheets' before the page's own, are declared at the user-agent
  // stage, so that every var() finds them.
  impl_ = std::make_unique<Impl>(baseUrl, limits, source.textSpent);
  PageStyleText::CustomProperties custom;
  custom.budget = &impl_->budget;
  custom.fallbacks = source.customProperties.fallbacks;
  custom.declared = source.customProperties.declared;
  custom.lateProperties = source.customProperties.lateProperties;
  custom.lengthProperties = source.customProperties.lengthProperties;
  custom.values = source.customProperties.values;
  custom.valueBytes = source.customProperties.valueBytes;
  custom.substitutedBytes = source.customProperties.substitutedBytes;
  custom.selectorSteps = source.customProperties.selectorSteps;
  custom.names = source.customProperties.names;
  custom.namedBy = source.customProperties.namedBy;
  for (auto& [url, sheet] : styleSheets) sheet = PageStyleText::sheet(sheet, custom);
  custom.rules.insert(custom.rules.end(), source.customProperties.rules.begin(),
                      source.customProperties.rules.end());
  impl_->context.load_master_stylesheet((userAgentSheet() + custom.sheet()).c_str());
  custom.budget = nullptr;
  // Nested rules left out of a sheet cut the page short as elements past the bounds do.
  impl_->sourceCut = source.cutShort || source.customProperties.rulesLeftOut || custom.rulesLeftOut ||
                     impl_->budget.textSpent().cut;
  // A var() may bring a length the engine reads wrong.
  custom.lengthProperties.insert(custom.lateProperties.begin(), custom.lateProperties.end());
  impl_->variables = PageVariables(std::move(custom.declared), std::move(custom.lateProperties));
  impl_->lengths = PageLengths(std::move(custom.lengthProperties));
  const bool usesVars = source.html.find("var(") != std::string::npos ||
                        std::any_of(styleSheets.begin(), styleSheets.end(), [](const auto& sheet) {
                          return sheet.second.find("var(") != std::string::npos;
                        });
  if (usesVars) impl_->sourceUsingVars = source.html;
  impl_->container.setStyleSheets(std::move(styleSheets));
  // Read with the inline pictures' boxes first, then drawn in the font of the place each stands in.
  for (std::size_t i = 0; i < source.inlinePictures.size(); ++i) {
    const auto& picture = source.inlinePictures[i];
    impl_->inlinePictures[PageSource::inlinePictureAddress(i)] = {
        PageContainer::PictureState::Failed, nullptr, Size(picture.width, picture.height)};
  }
  impl_->read(source.html, false);
  drawInlinePictures(source.inlinePictures);
}

void PageDocument::drawInlinePictures(const std::vector<PageSource::InlinePicture>& pictures) {
  if (pictures.empty()) return;
  const auto fonts = pageInheritedFonts(impl_->document, impl_->inlinePictures);
  // Drawn within one budget for the page: past it a picture keeps its box empty.
  const double scale = pageInlinePictureScale(pictures);
  double pixels = 0;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const auto& picture = pictures[i];
    const std::string address = PageSource::inlinePictureAddress(i);
    const auto font = fonts.find(address);
    std::shared_ptr<const Image> image;
    if (!picture.svg.empty() && pixels + double(picture.width) * picture.height <= kPageInlinePixels)
      image = PageSvg::picture(picture.svg, Size(picture.width, picture.height), scale,
                               font == fonts.end() ? PageSvg::InheritedFont() : font->second);
    if (image) pixels += double(image->bitmap()->width()) * image->bitmap()->height();
    auto& entry = impl_->inlinePictures[address];
    entry.state = image ? PageContainer::PictureState::Loaded : PageContainer::PictureState::Failed;
    entry.image = image;
    impl_->container.pictures()[address] = entry;
    if (image && picture.sizedByFont)
      impl_->fontSizedPictures[address] = {picture.svg, scale,
                                           font == fonts.end() ? PageSvg::InheritedFont() : font->second,
                                           Size(picture.width, picture.height)};
  }
}

void PageDocument::drawFontSizedPictures() {
  if (impl_->fontSizedPictures.empty() || !impl_->document) return;
  // Within the page's one budget of pixels, each drawn again in the place of the one it had.
  double pixels = 0;
  for (const auto& [address, picture] : impl_->inlinePictures)
    if (picture.image) pixels += double(picture.image->bitmap()->width()) * picture.image->bitmap()->height();
  for (const auto& element : impl_->document->root()->select_all("img")) {
    const char* src = element->get_attr("src");
    const auto found = src ? impl_->fontSizedPictures.find(src) : impl_->fontSizedPictures.end();
    if (found == impl_->fontSizedPictures.end()) continue;
    auto& entry = impl_->inlinePictures[found->first];
    const litehtml::position box = pagePlacementOf(*element);
    const Size size(box.width, box.height);
    auto& picture = found->second;
    if (!entry.image || box.width <= 0 || box.height <= 0 || picture.drawnAt == size) continue;
    // Its box is whole pixels of the page: drawn at that size, its pixels are the page's own.
    const double had = double(entry.image->bitmap()->width()) * entry.image->bitmap()->height();
    const double wants = std::ceil(size.width * picture.scale) * std::ceil(size.height * picture.scale);
    if (pixels - had + wants > kPageInlinePixels) continue;
    auto image = PageSvg::picture(picture.svg, size, picture.scale, picture.font);
    if (!image) continue;
    pixels += double(image->bitmap()->width()) * image->bitmap()->height() - had;
    picture.drawnAt = size;
    entry.image = image;
    impl_->container.pictures()[found->first] = entry;
  }
}

PageDocument::~PageDocument() = default;

void PageDocument::layOut(int width, int viewportHeight) {
  impl_->width = std::max(1, width);
  impl_->container.setViewport(impl_->width, std::max(1, viewportHeight));
  if (!impl_->document) return;
  const bool mediaChanged = impl_->document->media_changed();
  if (mediaChanged && !impl_->sourceUsingVars.empty()) impl_->read(impl_->sourceUsingVars, true);
  if (!impl_->document) return;
  // The budget covers putting the page's var() in place as well as laying it out.
  impl_->budget.start(impl_->limits.layoutSeconds);
  if (mediaChanged || !impl_->marginsCollapsed) {
    impl_->variables.resolve(*impl_->document->root(), impl_->budget);
    impl_->lengths.resolve(*impl_->document->root(), impl_->width, std::max(1, viewportHeight));
    PageMargins::dropFromTableParts(*impl_->document->root(), impl_->width);
    PageMargins::collapseEmptyBlocks(*impl_->document->root(), impl_->width);
    PageMargins::collapseFirstChildren(*impl_->document->root(), impl_->width);
    PageMargins::collapseSiblings(*impl_->document->root(), impl_->width);
    PageOffsets::settle(*impl_->document->root());
    // Items hidden or shown by a media query leave or join their list's count.
    PageListNumbers::number(*impl_->document->root());
    impl_->marginsCollapsed = true;
    impl_->proportionalPicturesToSize = impl_->hasProportionalPictures();
  }
  if (impl_->proportionalPicturesToSize)
    PageProportionalPictures::size(*impl_->document->root(), impl_->container);
  impl_->proportionalPicturesToSize = false;
  impl_->document->render(impl_->width);
  if (impl_->lengths.resolveAgainstLayout(impl_->width, std::max(1, viewportHeight)))
    impl_->document->render(impl_->width);
  drawFontSizedPictures();
}

bool PageDocument::cutShort() const {
  return impl_->sourceCut || impl_->budget.leftSomethingOut() || impl_->budget.contentCut();
}

int PageDocument::width() const {
  return impl_->width;
}

Size PageDocument::size() const {
  if (!impl_->document) return {};
  const double noteHeight = cutShort() ? kPageNoteHeight : 0;
  return {static_cast<double>(impl_->document->width()), impl_->document->height() + noteHeight};
}

void PageDocument::drawNote(GraphicsContext& context) const {
  if (!impl_->noteFont) {
    impl_->noteFont = impl_->container.create_font("sans-serif", kPageNoteFontPx, 400, litehtml::fontStyleNormal,
                                                   0, nullptr);
  }
  const litehtml::position at(kPageNoteInset, impl_->document->height() + kPageNoteFontPx,
                              std::max(1, impl_->width - 2 * kPageNoteInset), kPageNoteFontPx * 2);
  impl_->container.drawPlainText(cairoHandle(context), kCutShortNote, impl_->noteFont,
                                 litehtml::web_color(0x80, 0x80, 0x80), at);
}

void PageDocument::draw(GraphicsContext& context, const Rect& clip) const {
  if (!impl_->document) return;
  cairo_t* cr = cairoHandle(context);
  cairo_save(cr);
  const int x = static_cast<int>(std::floor(clip.minX())), y = static_cast<int>(std::floor(clip.minY()));
  const litehtml::position box(x, y, static_cast<int>(std::ceil(clip.maxX())) - x,
                               static_cast<int>(std::ceil(clip.maxY())) - y);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_clip(cr);
  impl_->document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &box);
  if (cutShort() && clip.maxY() >= impl_->document->height()) drawNote(context);
  cairo_restore(cr);
}

// The value of `attribute` on the innermost element named `tag` under the point, or none.
std::optional<std::string> PageDocument::attributeAt(Point point, std::string_view tag, const char* attribute) const {
  if (!impl_->document) return std::nullopt;
  const int x = static_cast<int>(std::floor(point.x)), y = static_cast<int>(std::floor(point.y));
  for (auto element = impl_->document->root()->get_element_by_point(x, y, x, y); element;
       element = element->parent()) {
    const char* name = element->get_tagName();
    const char* value = element->get_attr(attribute);
    if (name && std::string_view(name) == tag && value) return std::string(value);
  }
  return std::nullopt;
}

std::optional<std::string> PageDocument::linkAt(Point point) const {
  return attributeAt(point, "a", "href");
}

std::optional<std::size_t> PageDocument::detailsAt(Point point) const {
  const auto number = attributeAt(point, "summary", PageSource::kDetailsAttribute);
  std::size_t value = 0;
  if (!number || std::from_chars(number->data(), number->data() + number->size(), value).ec != std::errc())
    return std::nullopt;
  return value;
}

std::optional<double> PageDocument::fragmentTop(const std::string& fragment) const {
  if (!impl_->document || fragment.empty()) return std::nullopt;
  const litehtml::element* found =
      pageFindFragment(*impl_->document->root(), fragment, PageSelectorNames::id(fragment));
  if (!found) return std::nullopt;
  return pageBorderBoxOf(*found).minY();
}

std::vector<Rect> PageDocument::boxesOf(const std::string& selector) const {
  std::vector<Rect> boxes;
  if (!impl_->document) return boxes;
  for (const auto& element : impl_->document->root()->select_all(PageSelectorNames::selector(selector)))
    boxes.push_back(pageBorderBoxOf(*element));
  return boxes;
}

std::string PageDocument::text() const {
  std::string text;
  if (!impl_->document) return text;
  pageCollectText(*impl_->document->root(), text);
  text = pageWithoutZeroWidthSpaces(text);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (cutShort()) text += std::string(text.empty() ? "" : "\n") + kCutShortNote;
  return text;
}

std::vector<PageDocument::LaidOutBox> PageDocument::laidOutBoxes() const {
  std::vector<LaidOutBox> boxes;
  if (!impl_->document) return boxes;
  const auto& root = *impl_->document->root();
  const std::string path = "html[0]";
  boxes.push_back({path, {}, false, pageBorderBoxOf(root)});
  pageCollectBoxes(root, path, boxes);
  return boxes;
}

std::vector<std::string> PageDocument::takeWantedPictures() {
  std::vector<std::string> wanted;
  for (const auto& [url, picture] : impl_->container.pictures()) {
    if (picture.state == PageContainer::PictureState::Wanted && impl_->listed.insert(url).second)
      wanted.push_back(url);
  }
  return wanted;
}

void PageDocument::setPicture(const std::string& url, std::shared_ptr<const Image> image, bool ownSize) {
  auto& picture = impl_->container.pictures()[url];
  picture.state = image ? PageContainer::PictureState::Loaded : PageContainer::PictureState::Failed;
  picture.ownSize = ownSize;
  if (image && !ownSize) impl_->proportionalPicturesToSize = true;
  picture.image = std::move(image);
}

bool PageDocument::awaitsPictures() const {
  for (const auto& [url, picture] : impl_->container.pictures()) {
    if (picture.state == PageContainer::PictureState::Wanted) return true;
  }
  return false;
}

}  // namespace pf
