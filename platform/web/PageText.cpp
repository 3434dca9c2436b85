/*
 * Parses a page with libxml2's forgiving HTML parser and takes three things from the tree: the
 * first <title>'s text, the inner markup of the first <body>, and that body's text.
 * pageTextCollect walks the nodes, leaves out scripts, styles and hidden elements, and marks each
 * block's edges with a break byte. pageTextTidy then turns that raw string into lines, collapsing
 * white space as a browser does. The tree is owned by a unique_ptr that frees it with xmlFreeDoc.
 */
#include "platform/web/PageText.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <cstring>
#include <memory>

namespace pf {

namespace {

struct PageTextDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

constexpr char kPageTextBreak = '\x01';

bool pageTextIsNamed(const xmlNode* node, const char* name) {
  // Names are compared without regard to case.
  return node->type == XML_ELEMENT_NODE && node->name &&
         xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Searches depth first over `node`, its children, and then its following siblings: the first match
// in document order, or nullptr.
const xmlNode* pageTextFind(const xmlNode* node, const char* name) {
  for (; node; node = node->next) {
    if (pageTextIsNamed(node, name)) return node;
    if (const xmlNode* inside = pageTextFind(node->children, name)) return inside;
  }
  return nullptr;
}

bool pageTextIsBlock(const xmlNode* node) {
  static const char* const blocks[] = {"p",  "div", "br", "li", "tr", "h1", "h2",  "h3",      "h4",
                                       "h5", "h6",  "pre", "table", "ul", "ol", "dd", "dt", "blockquote",
                                       "section", "article", "header", "footer", "hr"};
  for (const char* name : blocks)
    if (pageTextIsNamed(node, name)) return true;
  return false;
}

void pageTextCollect(const xmlNode* node, std::string& text) {
  for (; node; node = node->next) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (node->content) text += reinterpret_cast<const char*>(node->content);
      continue;
    }
    if (node->type != XML_ELEMENT_NODE) continue;
    // An element skipped here takes everything it holds with it.
    if (pageTextIsNamed(node, "script") || pageTextIsNamed(node, "style") || pageTextIsNamed(node, "template") ||
        pageTextIsNamed(node, "noscript") || xmlHasProp(node, reinterpret_cast<const xmlChar*>("hidden")))
      continue;
    // A block's edges break the line; the source's own line ends are white space.
    const bool block = pageTextIsBlock(node);
    // The break byte marks a block's edge for pageTextTidy, never text of its own.
    if (block) text += kPageTextBreak;
    pageTextCollect(node->children, text);
    if (block) text += kPageTextBreak;
  }
}

// Runs of white space are one space, and lines are trimmed, as a browser shows text outside <pre>.
std::string pageTextTidy(const std::string& raw) {
  // "<p> a  b </p><p>c</p>" arrives as "\x01 a  b \x01\x01c\x01" and leaves as "a b\nc". A break
  // trims trailing spaces and starts one new line, never an empty one, and white space becomes a
  // single space, and only between words on a line.
  std::string tidy;
  bool space = false;
  for (char c : raw) {
    if (c == kPageTextBreak) {
      while (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
      if (!tidy.empty() && tidy.back() != '\n') tidy += '\n';
      space = false;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\n') {
      space = true;
    } else {
      if (space && !tidy.empty() && tidy.back() != '\n') tidy += ' ';
      space = false;
      tidy += c;
    }
  }
  while (!tidy.empty() && (tidy.back() == '\n' || tidy.back() == ' ')) tidy.pop_back();
  return tidy;
}

std::string pageTextMarkupOf(xmlDoc* doc, const xmlNode* parent) {
  // With no encoder, the dumped bytes are written as they are; on allocation failure the markup is
  // empty.
  xmlOutputBuffer* output = xmlAllocOutputBuffer(nullptr);
  if (!output) return {};
  // Unformatted: the markup as written, no line ends added between elements.
  for (xmlNode* child = parent->children; child; child = child->next)
    htmlNodeDumpFormatOutput(output, doc, child, "UTF-8", 0);
  xmlOutputBufferFlush(output);
  std::string markup(reinterpret_cast<const char*>(xmlOutputBufferGetContent(output)), xmlOutputBufferGetSize(output));
  xmlOutputBufferClose(output);
  return markup;
}

}  // namespace

PageText PageText::read(const std::string& html) {
  PageText page;
  std::unique_ptr<xmlDoc, PageTextDocFree> doc(
      htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                     HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
  if (!doc) return page;
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (const xmlNode* title = pageTextFind(root, "title")) {
    std::string raw;
    pageTextCollect(title->children, raw);
    page.title = pageTextTidy(raw);
  }
  if (const xmlNode* body = pageTextFind(root, "body")) {
    page.bodyHtml = pageTextMarkupOf(doc.get(), body);
    std::string raw;
    pageTextCollect(body->children, raw);
    page.text = pageTextTidy(raw);
  }
  return page;
}

}  // namespace pf
