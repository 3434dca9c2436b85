#include "platform/web/PageSource.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/foundation/Utf8.h"
#include "platform/web/PageSelectorNames.h"
#include "platform/web/PageStartTags.h"
#include "platform/web/PageSvg.h"

namespace pf {

namespace {

constexpr char kPageLineHolder[] = "\u200B";

struct PageDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using PageXmlDoc = std::unique_ptr<xmlDoc, PageDocFree>;

// DEL and the C1 controls: browsers draw them as nothing and give them no room, where the
// renderer's own parser would make each a U+FFFD box (text encoded twice has them between letters).
bool pageIsDroppedControl(char32_t c) {
  return c >= 0x7F && c <= 0x9F;
}

// Broken sequences and NUL read as U+FFFD, so the parser and everything after it see valid UTF-8;
// the controls no browser draws are left out (the parser drops the C0 ones).
std::string validPageText(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const unsigned char byte = static_cast<unsigned char>(bytes[pos]);
    if (byte != 0 && byte < 0x7F) {
      text += static_cast<char>(byte);
      ++pos;
      continue;
    }
    const utf8::Character c = utf8::decode(bytes, pos);
    if (!pageIsDroppedControl(c.codePoint))
      utf8::append(text, c.codePoint == 0 ? utf8::kReplacementCharacter : c.codePoint);
    pos += c.size;
  }
  return text;
}

// Windows-1252's character for each code point from 0x80 to 0x9F, as UTF-8; empty for the five it
// leaves unassigned, which stay controls and are drawn as nothing.
const std::array<std::string, 0x20>& pageWindows1252High() {
  static constexpr std::array<char32_t, 0x20> kCodePoints = {  // 0: unassigned
      0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000,
      0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,
  };
  static const std::array<std::string, 0x20> table = [] {
    std::array<std::string, 0x20> high;
    for (std::size_t i = 0; i < high.size(); ++i)
      if (kCodePoints[i] != 0) utf8::append(high[i], kCodePoints[i]);
    return high;
  }();
  return table;
}

bool pageIsC1At(std::string_view text, std::size_t pos) {
  return static_cast<unsigned char>(text[pos]) == 0xC2 && pos + 1 < text.size() &&
         static_cast<unsigned char>(text[pos + 1]) >= 0x80 &&
         static_cast<unsigned char>(text[pos + 1]) <= 0x9F;
}

// The parser's text with each C1 code point read as browsers read a numeric reference to it, as
// windows-1252's character: validPageText dropped every one written as itself, so those left came from
// references. One step a byte, bounded by the text's size.
std::string pageWithC1ReferencesRead(std::string_view text) {
  std::string read;
  read.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if (!pageIsC1At(text, pos)) {
      read += text[pos];
      continue;
    }
    read += pageWindows1252High()[static_cast<unsigned char>(text[pos + 1]) - 0x80];
    ++pos;
  }
  return read;
}

bool pageHoldsC1(std::string_view text) {
  for (auto pos = text.find('\xC2'); pos != std::string_view::npos; pos = text.find('\xC2', pos + 1))
    if (pageIsC1At(text, pos)) return true;
  return false;
}

void pageReadC1ReferencesIn(xmlNode* text) {
  if (!text->content) return;
  const std::string_view content(reinterpret_cast<const char*>(text->content));
  if (!pageHoldsC1(content)) return;
  const std::string read = pageWithC1ReferencesRead(content);
  xmlNodeSetContentLen(text, BAD_CAST read.data(), static_cast<int>(read.size()));
}

// Every text and attribute value in the tree, its C1 references read (pageWithC1ReferencesRead).
// Walked without recursion (the tree may be deep), once over nodes the page's bytes bound.
void pageReadC1References(xmlNode* top) {
  for (xmlNode* node = top; node;) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) pageReadC1ReferencesIn(node);
    if (node->type == XML_ELEMENT_NODE)
      for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next)
        for (xmlNode* value = attribute->children; value; value = value->next)
          if (value->type == XML_TEXT_NODE) pageReadC1ReferencesIn(value);
    const bool parent = node->type == XML_ELEMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE ||
                        node->type == XML_DOCUMENT_NODE;
    if (parent && node->children) {
      node = node->children;
      continue;
    }
    while (node != top && !node->next) node = node->parent;
    if (node == top) break;
    node = node->next;
  }
}

// "</br>" is a line break to browsers (and the course brief ends its sections with it); the parser
// would drop it as an end tag without a start. Text of the same spelling inside an attribute value
// changes too, which no page depends on.
std::string pageBreakEndTagsAsBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (auto at = text.find("</"); at != std::string::npos; at = text.find("</", at + 1)) {
    if (at + 4 >= text.size() || (text[at + 2] | 0x20) != 'b' || (text[at + 3] | 0x20) != 'r') continue;
    if (std::string_view(" \t\n\r\f/>").find(text[at + 4]) == std::string_view::npos) continue;
    out.append(text, from, at + 1 - from);
    from = at + 2;
  }
  return out.append(text, from);
}

PageXmlDoc parsePageBytes(const std::string& bytes) {
  if (bytes.size() > INT_MAX) return nullptr;
  // No network, no noise: broken markup recovered. The parser ends the document at an element 256
  // deep, losing all that follows; its larger depth (2048) lets the bounds cut what is too deep and
  // keep what follows. Its other limits are on text larger than a page may be.
  return PageXmlDoc(htmlReadMemory(
      bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
      HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | XML_PARSE_HUGE));
}

std::string pageNodeName(const xmlNode* node) {
  return node->name ? reinterpret_cast<const char*>(node->name) : "";
}

std::string pageAttribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, BAD_CAST name);
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

std::string pageLowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

xmlNode* findPageElement(xmlNode* node, const std::string& name) {
  for (; node; node = node->next) {
    if (node->type == XML_ELEMENT_NODE && pageNodeName(node) == name) return node;
    if (auto found = findPageElement(node->children, name)) return found;
  }
  return nullptr;
}

std::string pageTextOf(xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

// A style element's text, in place of what it held.
void pageReplaceText(xmlNode* node, const std::string& text) {
  for (xmlNode* child = node->children; child;) {
    xmlNode* next = child->next;
    xmlUnlinkNode(child);
    xmlFreeNode(child);
    child = next;
  }
  xmlAddChild(node, xmlNewText(BAD_CAST text.c_str()));
}

std::string pageDumpChildren(xmlDoc* doc, xmlNode* parent) {
  // Unformatted, so the markup reads back as it was written.
  std::unique_ptr<xmlOutputBuffer, int (*)(xmlOutputBuffer*)> out(xmlAllocOutputBuffer(nullptr),
                                                                  xmlOutputBufferClose);
  for (xmlNode* child = parent->children; child; child = child->next)
    htmlNodeDumpFormatOutput(out.get(), doc, child, "UTF-8", 0);
  xmlOutputBufferFlush(out.get());
  return std::string(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out.get())),
                     xmlOutputBufferGetSize(out.get()));
}

// "width=device-width, initial-scale=1" or "width=640".
int pageViewportWidthOf(const std::string& content) {
  const std::string text = pageLowerAscii(content);
  auto at = text.find("width");
  while (at != std::string::npos && at > 0 && text[at - 1] == '-') at = text.find("width", at + 1);
  if (at == std::string::npos) return 0;
  at = text.find_first_not_of(" \t", at + 5);
  if (at == std::string::npos || text[at] != '=') return 0;
  at = text.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos) return 0;
  if (text.compare(at, 12, "device-width") == 0) return -1;
  int width = 0;
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), width);
  (void)end;
  if (error != std::errc() || width <= 0) return 0;
  // As phones do: a viewport between 200 and 10000 pixels wide.
  return std::clamp(width, 200, 10000);
}

bool pageIsSpaceByte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Where the text ends after `most` words (its size when it has no more), adding those counted to
// `counted`. A character from U+2E80 up is a word of its own, as the container splits CJK text.
std::size_t pageEndAfterWords(const std::string& text, std::size_t most, std::size_t& counted) {
  std::size_t words = 0;
  bool inWord = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    const utf8::Character c =
        byte < 0x80 ? utf8::Character{static_cast<char32_t>(byte), 1} : utf8::decode(text, pos);
    const bool space = byte < 0x80 && pageIsSpaceByte(text[pos]);
    const bool unit = c.codePoint >= 0x2E80;
    if (!space && (unit || !inWord)) {
      if (words == most) {
        counted += words;
        return pos;
      }
      ++words;
    }
    inWord = !space && !unit;
    pos += c.size;
  }
  counted += words;
  return text.size();
}

// A colspan or rowspan as browsers read it: the digits after any white space and a "+", as many as
// there are (a larger number than a long holds stays the largest); 1 where there are none, or where
// they read as 0 or follow a "-". Bounded by the value's length.
long pageSpanOf(const std::string& value) {
  std::size_t at = 0;
  while (at < value.size() && pageIsSpaceByte(value[at])) ++at;
  if (at < value.size() && value[at] == '+') ++at;
  long span = 0;
  for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at)
    span = span > (LONG_MAX - 9) / 10 ? LONG_MAX : span * 10 + (value[at] - '0');
  return std::max(span, 1L);
}

// The text with each word past `most` bytes cut there, at a character; `cut` is set when one was. A
// word is as pageEndAfterWords counts it. One pass, bounded by the text's size.
std::string pageWithWordsBounded(std::string_view text, std::size_t most, bool& cut) {
  std::string kept;
  kept.reserve(text.size());
  std::size_t inWord = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    const utf8::Character c =
        byte < 0x80 ? utf8::Character{static_cast<char32_t>(byte), 1} : utf8::decode(text, pos);
    const bool space = byte < 0x80 && pageIsSpaceByte(text[pos]);
    inWord = space || c.codePoint >= 0x2E80 ? 0 : inWord + c.size;
    if (inWord > most) cut = true;
    else kept.append(text, pos, c.size);
    pos += c.size;
  }
  return kept;
}

// A number and the unit after it, white space around them left out.
struct PageSvgNumber {
  double value = 0;
  std::string_view unit;
};

std::optional<PageSvgNumber> pageSvgNumberOf(std::string_view text) {
  while (!text.empty() && pageIsSpaceByte(text.front())) text.remove_prefix(1);
  while (!text.empty() && pageIsSpaceByte(text.back())) text.remove_suffix(1);
  PageSvgNumber number;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number.value);
  if (error != std::errc() || !std::isfinite(number.value)) return std::nullopt;
  number.unit = text.substr(static_cast<std::size_t>(end - text.data()));
  return number;
}

int pageSvgPixels(double length) {
  return static_cast<int>(std::lround(std::clamp(length, 1.0, 10000.0)));
}

// A width or height attribute of an inline <svg>: a CSS length in pixels, or in em or rem (ex as half
// an em), which the layout engine reads against the element's font; nullopt when it names none.
struct PageSvgLength {
  double value = 0;
  std::string unit = "px";

  PageSvgLength scaled(double by) const { return {value * by, unit}; }
  // The size it is drawn at, before it is scaled to its box: a font of 16 px.
  double pixels() const { return unit == "px" ? value : value * 16; }
  // As the picture element's attribute.
  std::string text() const {
    if (unit == "px") return std::to_string(pageSvgPixels(value));
    char number[32];
    std::snprintf(number, sizeof number, "%g", std::clamp(value, 0.01, 1000.0));
    return number + unit;
  }
};

std::optional<PageSvgLength> pageSvgLength(const std::string& text) {
  const auto number = pageSvgNumberOf(text);
  if (!number || number->value <= 0) return std::nullopt;
  const std::string unit = pageLowerAscii(std::string(number->unit));
  constexpr struct {
    std::string_view unit;
    double pixels;
  } kAbsolute[] = {{"", 1}, {"px", 1}, {"pt", 96.0 / 72}, {"pc", 16}, {"in", 96}, {"cm", 96 / 2.54}, {"mm", 96 / 25.4}, {"q", 96 / 101.6}};
  for (const auto& absolute : kAbsolute)
    if (unit == absolute.unit) return PageSvgLength{number->value * absolute.pixels, "px"};
  if (unit == "em" || unit == "rem") return PageSvgLength{number->value, unit};
  // The layout engine reads no ex here: half an em, as CSS takes it without the font's x-height.
  if (unit == "ex") return PageSvgLength{number->value / 2, "em"};
  return std::nullopt;
}

bool pageSvgIsPercent(const std::string& text) {
  const auto number = pageSvgNumberOf(text);
  return number && number->value > 0 && number->unit == "%";
}

// The width and height a view box names ("min-x min-y width height", apart by spaces or a comma).
std::optional<Size> pageSvgViewBox(const std::string& text) {
  double numbers[4] = {};
  const char* at = text.data();
  const char* const end = at + text.size();
  for (double& number : numbers) {
    while (at < end && (pageIsSpaceByte(*at) || *at == ',')) ++at;
    const auto [next, error] = std::from_chars(at, end, number);
    if (error != std::errc()) return std::nullopt;
    at = next;
  }
  if (!(numbers[2] > 0 && numbers[3] > 0 && std::isfinite(numbers[2]) && std::isfinite(numbers[3])))
    return std::nullopt;
  return Size(numbers[2], numbers[3]);
}

// An inline <svg>'s box as browsers size it, in CSS pixels: a width or height it leaves out follows
// its view box's proportions (300 by 150 without one). With only a view box (or a width in percent
// beside it) it takes its container's width (or that share of it), `fill`, at the view box's
// proportions: it is drawn kPageSvgFillWidth wide and scaled to the box.
struct PageSvgBox {
  int width = 300;
  int height = 150;
  // The picture element's width and height: its box's, in pixels or in the font's units.
  std::string widthText = "300";
  std::string heightText = "150";
  std::string fill;
  bool sizedByFont = false;
};

// The width a picture that takes its container's width is drawn at, then scaled to its box: a
// phone's screen in its own pixels (320 points at scale 2), sharp there, a little soft on a wider page.
constexpr double kPageSvgFillWidth = 640;

PageSvgBox pageSvgBoxOf(xmlNode* node) {
  const std::string widthText = pageAttribute(node, "width");
  auto width = pageSvgLength(widthText);
  auto height = pageSvgLength(pageAttribute(node, "height"));
  const auto viewBox = pageSvgViewBox(pageAttribute(node, "viewbox"));
  PageSvgBox box;
  if (viewBox && !(width && height)) {
    const double ratio = viewBox->width / viewBox->height;
    if (width) {
      height = width->scaled(1 / ratio);
    } else if (height) {
      width = height->scaled(ratio);
    } else {
      const double scale = std::min(kPageSvgFillWidth, 10000 * ratio) / viewBox->width;
      box.width = pageSvgPixels(viewBox->width * scale);
      box.height = pageSvgPixels(viewBox->height * scale);
      box.fill = pageSvgIsPercent(widthText) ? widthText : "100%";
      return box;
    }
  }
  if (width) {
    box.width = pageSvgPixels(width->pixels());
    box.widthText = width->text();
  }
  if (height) {
    box.height = pageSvgPixels(height->pixels());
    box.heightText = height->text();
  }
  box.sizedByFont = (width && width->unit != "px") || (height && height->unit != "px");
  return box;
}

void pageSvgNames(xmlNode* node) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    xmlNodeSetName(node, BAD_CAST PageSvg::svgName(pageNodeName(node)).c_str());
    for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next)
      xmlNodeSetName(reinterpret_cast<xmlNode*>(attribute),
                     BAD_CAST PageSvg::svgName(reinterpret_cast<const char*>(attribute->name)).c_str());
    pageSvgNames(node->children);
  }
}

// The element as an SVG document of its own, in XML.
std::string pageSvgDocument(xmlNode* node) {
  std::unique_ptr<xmlDoc, PageDocFree> doc(xmlNewDoc(BAD_CAST "1.0"));
  xmlNode* root = xmlDocCopyNode(node, doc.get(), 1);
  if (!root) return {};
  xmlDocSetRootElement(doc.get(), root);
  pageSvgNames(root);
  xmlSetProp(root, BAD_CAST "xmlns", BAD_CAST "http://www.w3.org/2000/svg");
  xmlSetProp(root, BAD_CAST "xmlns:xlink", BAD_CAST "http://www.w3.org/1999/xlink");
  xmlChar* text = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc.get(), &text, &size, "UTF-8");
  std::string svg =
      text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : "";
  xmlFree(text);
  return svg;
}

// The <details> elements in a subtree, counted without recursion (the subtree may be deep).
std::size_t pageCountDetails(xmlNode* top) {
  std::size_t count = 0;
  for (xmlNode* node = top; node;) {
    if (node->type == XML_ELEMENT_NODE && pageNodeName(node) == "details") ++count;
    if (node->children) {
      node = node->children;
      continue;
    }
    while (node != top && !node->next) node = node->parent;
    if (node == top) break;
    node = node->next;
  }
  return count;
}

class PageBounder {
 public:
  PageBounder(const PageLimits& limits, PageSource& source, const std::set<std::size_t>& flippedDetails,
              PageLayoutBudget& budget)
      : limits_(limits), source_(source), flippedDetails_(flippedDetails), budget_(budget) {}

  // `tables`: the tables around `parent` laid out as tables; `flat`: one around it is laid out as
  // a block, and so is every part of a table inside it.
  void walk(xmlNode* parent, int depth, int tables = 0, bool flat = false) {
    for (xmlNode* node = parent->children; node;) {
      xmlNode* next = node->next;
      if (node->type == XML_ELEMENT_NODE && pageNodeName(node) == "svg") node = pictureOfSvg(node);
      const bool table = node->type == XML_ELEMENT_NODE && pageNodeName(node) == "table";
      const bool flatHere = flat || (table && tables >= limits_.maxTableDepth);
      if (flatHere) flattenTablePart(node);
      if (!keep(node, depth)) {
        xmlUnlinkNode(node);
        xmlFreeNode(node);
      } else if (node->type == XML_ELEMENT_NODE) {
        walk(node, depth + 1, tables + (table && !flatHere ? 1 : 0), flatHere);
      }
      node = next;
    }
  }

 private:
  bool keep(xmlNode* node, int depth) {
    if (node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE) return false;
    // Past the page's budget the rest of the markup is left out.
    if (!budget_.spend(1)) return cutContent();
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) return keepText(node);
    if (node->type != XML_ELEMENT_NODE) return true;
    if (words_ >= limits_.maxWords) return cutContent();
    const std::string name = pageNodeName(node);
    // No script runs, and nothing else may start one.
    if (name == "script" || name == "iframe" || name == "object" || name == "embed" || name == "frame" ||
        name == "frameset" || name == "template")
      return false;
    if (depth > limits_.maxDepth || ++elements_ > limits_.maxElements) return cutContent();
    // Sheets are looked up against it when it comes before them, as the layout engine asks for them.
    if (name == "base" && !baseSeen_) {
      baseSeen_ = true;
      if (source_.styleSheetLinks.empty() && source_.styleSheetTexts.empty()) source_.baseHref = pageAttribute(node, "href");
    }
    std::string text = name == "style" ? pageTextOf(node) : std::string();
    // An empty <style> is no sheet: it leaves nothing out.
    const bool blank = text.find_first_not_of(" \t\n\r\f") == std::string::npos;
    if ((name == "style" && !blank) || (name == "link" && isStyleSheetLink(node))) {
      // A sheet left out changes what the page shows: the page says it is cut short.
      if (++styleSheets_ > limits_.maxStyleSheets) return cutContent();
      if (name == "link") {
        source_.styleSheetLinks.push_back(pageAttribute(node, "href"));
        // The layout engine knows the keyword in lower case only ("Stylesheet" in the office suite's help).
        xmlSetProp(node, BAD_CAST "rel", BAD_CAST pageLowerAscii(pageAttribute(node, "rel")).c_str());
      }
      if (name == "style") {
        // Only what does not fit is left out: a small sheet after a large one still applies.
        if (text.size() > limits_.maxStyleBytes - styleBytes_) return cutContent();
        styleBytes_ += text.size();
        const std::string media = pageAttribute(node, "media");
        const bool wrap = !media.empty() && text.find("@import") == std::string::npos;
        pageReplaceText(node, PageStyleText::sheet(text, source_.customProperties, wrap ? media : ""));
        source_.styleSheetTexts.push_back(std::move(text));
      }
    }
    if (name == "details") markDetails(node);
    if (name == "meta" && pageLowerAscii(pageAttribute(node, "name")) == "viewport" &&
        source_.viewportWidth == 0)
      source_.viewportWidth = pageViewportWidthOf(pageAttribute(node, "content"));
    boundAttributes(node);
    // The layout engine makes no line of a break that starts one (after a block, another break or at
    // the start of a block), where browsers leave an empty line: a zero-width space gives it its line.
    if (name == "br") xmlAddPrevSibling(node, xmlNewText(BAD_CAST kPageLineHolder));
    return true;
  }

  // A closed <details> shows only its summary (a default one when it has none), behind the triangle
  // that says whether it is open; the summary carries the element's number in the page, which a tap
  // on it flips. Numbers follow the markup, the content of a closed one counted, so they stay put
  // whichever are open.
  void markDetails(xmlNode* node) {
    const std::size_t number = details_++;
    const bool open = (xmlHasProp(node, BAD_CAST "open") != nullptr) != (flippedDetails_.count(number) > 0);
    xmlNode* summary = nullptr;
    for (xmlNode* child = node->children; child;) {
      xmlNode* next = child->next;
      if (!summary && child->type == XML_ELEMENT_NODE && pageNodeName(child) == "summary") {
        summary = child;
      } else if (!open) {
        details_ += pageCountDetails(child);
        xmlUnlinkNode(child);
        xmlFreeNode(child);
      }
      child = next;
    }
    if (!summary) {
      summary = xmlNewNode(nullptr, BAD_CAST "summary");
      xmlAddChild(summary, xmlNewText(BAD_CAST "Details"));
      summary = node->children ? xmlAddPrevSibling(node->children, summary) : xmlAddChild(node, summary);
    }
    xmlSetProp(summary, BAD_CAST PageSource::kDetailsAttribute, BAD_CAST std::to_string(number).c_str());
    xmlNode* marker = xmlNewText(BAD_CAST(open ? "\u25BE\u00A0" : "\u25B8\u00A0"));
    if (summary->children)
      xmlAddPrevSibling(summary->children, marker);
    else
      xmlAddChild(summary, marker);
  }

  // An inline <svg> becomes a picture of its own, drawn apart from the page: the element is taken
  // out as an SVG document (names spelt as SVG spells them) and a picture element of its size, with
  // its id, class and style, takes its place. Past the bounds its document is left out and its box
  // stays unfilled.
  xmlNode* pictureOfSvg(xmlNode* node) {
    const PageSvgBox box = pageSvgBoxOf(node);
    PageSource::InlinePicture picture;
    picture.width = box.width;
    picture.height = box.height;
    picture.sizedByFont = box.sizedByFont;
    picture.svg = pageSvgDocument(node);
    xmlNode* image = xmlNewNode(nullptr, BAD_CAST "img");
    for (const char* name : {"id", "class", "style"})
      if (xmlHasProp(node, BAD_CAST name))
        xmlSetProp(image, BAD_CAST name, BAD_CAST pageAttribute(node, name).c_str());
    if (box.fill.empty()) {
      xmlSetProp(image, BAD_CAST "width", BAD_CAST box.widthText.c_str());
      xmlSetProp(image, BAD_CAST "height", BAD_CAST box.heightText.c_str());
    } else {
      // Its height follows from the picture's proportions.
      xmlSetProp(image, BAD_CAST "width", BAD_CAST box.fill.c_str());
    }
    if (picture.svg.size() > limits_.maxResourceBytes ||
        source_.inlinePictures.size() >= limits_.maxPictures) {
      picture.svg.clear();
      source_.bounded = true;
    }
    xmlSetProp(image, BAD_CAST "src",
               BAD_CAST PageSource::inlinePictureAddress(source_.inlinePictures.size()).c_str());
    source_.inlinePictures.push_back(std::move(picture));
    xmlReplaceNode(node, image);
    xmlFreeNode(node);
    return image;
  }

  // A part of a table too deep (PageLimits::maxTableDepth) becomes a block.
  void flattenTablePart(xmlNode* node) {
    if (node->type != XML_ELEMENT_NODE) return;
    static const std::string_view kParts[] = {"table", "caption", "colgroup", "col", "thead",
                                              "tbody", "tfoot", "tr", "td", "th"};
    const std::string name = pageNodeName(node);
    if (std::find(std::begin(kParts), std::end(kParts), name) == std::end(kParts)) return;
    xmlNodeSetName(node, BAD_CAST "div");
    source_.bounded = true;
  }

  bool cut() {
    source_.bounded = true;
    return false;
  }

  bool cutContent() {
    source_.cutShort = true;
    return cut();
  }

  // Text counts in words as the layout engine splits it; what passes the bound is cut at a word.
  bool keepText(xmlNode* node) {
    const std::string parent = node->parent ? pageNodeName(node->parent) : "";
    if (parent == "style" || parent == "title") return true;
    std::size_t& inParent = wordsIn_[node->parent];
    if (words_ >= limits_.maxWords || inParent >= limits_.maxWordsPerElement || textBytes_ >= limits_.maxTextBytes)
      return cutContent();
    const std::string text = reinterpret_cast<const char*>(node->content ? node->content : BAD_CAST "");
    std::size_t counted = 0;
    const std::size_t most = std::min(limits_.maxWords - words_, limits_.maxWordsPerElement - inParent);
    const std::size_t end = pageEndAfterWords(text, most, counted);
    words_ += counted;
    inParent += counted;
    bool wordCut = false;
    std::string kept = pageWithWordsBounded(std::string_view(text).substr(0, end), limits_.maxWordBytes, wordCut);
    if (kept.size() > limits_.maxTextBytes - textBytes_) {
      std::size_t fits = limits_.maxTextBytes - textBytes_;
      while (fits > 0 && (static_cast<unsigned char>(kept[fits]) & 0xC0) == 0x80) --fits;
      kept.resize(fits);
      wordCut = true;
    }
    textBytes_ += kept.size();
    if (end == text.size() && !wordCut) return true;
    xmlNodeSetContentLen(node, BAD_CAST kept.data(), static_cast<int>(kept.size()));
    cutContent();
    return true;
  }

  static bool isStyleSheetLink(xmlNode* node) {
    return pageLowerAscii(pageAttribute(node, "rel")).find("stylesheet") != std::string::npos;
  }

  void boundAttributes(xmlNode* node) {
    for (xmlAttr* attribute = node->properties; attribute;) {
      xmlAttr* next = attribute->next;
      const std::string name = pageLowerAscii(reinterpret_cast<const char*>(attribute->name));
      const std::string value = pageAttribute(node, reinterpret_cast<const char*>(attribute->name));
      // Event handlers never run; they are dropped with anything oversized.
      if (value.size() > limits_.maxAttributeBytes) {
        xmlRemoveProp(attribute);
        source_.bounded = true;
      } else if (name.rfind("on", 0) == 0) {
        xmlRemoveProp(attribute);
      } else if (name == "colspan" || name == "rowspan") {
        boundSpan(node, attribute, value);
      } else if (name == "style") {
        const std::string css = PageStyleText::declarations(value, source_.customProperties);
        xmlSetProp(node, attribute->name, BAD_CAST css.c_str());
      } else if (name == "media") {
        xmlSetProp(node, attribute->name, BAD_CAST PageStyleText::mediaList(value).c_str());
      } else if (name == "id" || name == "class") {
        const std::string names = name == "id" ? PageSelectorNames::id(value) : PageSelectorNames::classList(value);
        if (names != value) xmlSetProp(node, attribute->name, BAD_CAST names.c_str());
        if (name == "class") xmlSetProp(node, BAD_CAST PageSelectorNames::kClassAttribute, BAD_CAST names.c_str());
      }
      attribute = next;
    }
  }

  // A table's grid is as large as its spans: each is cut to the bound. The engine reads an empty,
  // blank or non-numeric span as 0, and a cell of span 0 is 2 px wide and reads its grid out of
  // bounds: each span reaches it as the number browsers read.
  void boundSpan(xmlNode* node, xmlAttr* attribute, const std::string& value) {
    const long span = pageSpanOf(value);
    const std::string bounded = std::to_string(std::min<long>(span, limits_.maxSpan));
    if (bounded == value) return;
    xmlSetProp(node, attribute->name, BAD_CAST bounded.c_str());
    if (span > limits_.maxSpan) source_.bounded = true;
  }

  const PageLimits& limits_;
  PageSource& source_;
  const std::set<std::size_t>& flippedDetails_;
  PageLayoutBudget& budget_;
  std::size_t details_ = 0;
  std::size_t elements_ = 0;
  std::size_t words_ = 0;
  std::size_t textBytes_ = 0;
  std::map<const xmlNode*, std::size_t> wordsIn_;
  std::size_t styleSheets_ = 0;
  bool baseSeen_ = false;
  std::size_t styleBytes_ = 0;
};

void pageReadInto(PageSource& source, const std::string& bytes, const PageLimits& limits,
                  const std::set<std::size_t>& flippedDetails, PageLayoutBudget& budget) {
  PageXmlDoc doc = parsePageBytes(PageStartTags::withAttributesBounded(
      pageBreakEndTagsAsBreaks(validPageText(bytes)), limits.maxAttributes, source.bounded));
  if (!doc) return;
  pageReadC1References(reinterpret_cast<xmlNode*>(doc.get()));
  xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root) return;
  if (xmlNode* title = findPageElement(root, "title")) source.title = pageTextOf(title);
  if (xmlNode* body = findPageElement(root, "body")) source.bodyHtml = pageDumpChildren(doc.get(), body);
  PageBounder(limits, source, flippedDetails, budget).walk(reinterpret_cast<xmlNode*>(doc.get()), 0);
  source.html = pageDumpChildren(doc.get(), reinterpret_cast<xmlNode*>(doc.get()));
}

}  // namespace

std::string PageSource::inlinePictureAddress(std::size_t index) {
  return "about:inline-picture-" + std::to_string(index);
}

PageSource PageSource::read(const std::string& bytes, const PageLimits& limits,
                            const std::set<std::size_t>& flippedDetails) {
  PageSource source;
  if (bytes.empty()) return source;
  // The reading's budget, which every pass over the text asks; its document carries on from it.
  PageLayoutBudget budget;
  budget.allow(limits.maxWork, limits.maxReadingBytes);
  budget.startReading(limits.layoutSeconds, limits.maxWords, limits.maxWordsPerElement);
  source.customProperties.budget = &budget;
  pageReadInto(source, bytes, limits, flippedDetails, budget);
  source.customProperties.budget = nullptr;
  source.textSpent = budget.textSpent();
  if (source.textSpent.cut) source.cutShort = source.bounded = true;
  return source;
}

std::size_t PageSource::wordsOf(const std::string& text) {
  std::size_t counted = 0;
  pageEndAfterWords(text, text.size(), counted);
  return counted;
}

PageSource PageSource::readFirstPart(const std::string& text, std::size_t bodyBytes,
                                     const PageLimits& limits) {
  const auto body = pageLowerAscii(text).find("<body");
  std::size_t end = std::min(text.size(), (body == std::string::npos ? 0 : body) + bodyBytes);
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  PageSource part = read(text.substr(0, end), limits);
  part.bounded = part.cutShort = false;
  return part;
}

}  // namespace pf
