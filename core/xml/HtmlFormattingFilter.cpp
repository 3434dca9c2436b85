#include "core/xml/HtmlFormattingFilter.h"

#include <libxml/HTMLparser.h>

#include <array>
#include <climits>
#include <memory>

#include "core/util/StringUtil.h"
#include "core/xml/XmlParser.h"
#include "platform/foundation/Utf8.h"

namespace core {

namespace {

constexpr std::array<std::string_view, 11> kKeptElements = {"b", "strong", "i",  "em", "u",   "br",
                                                            "p", "ul",     "ol", "li", "span"};

struct FormattingDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

struct FormattingContextFree {
  void operator()(htmlParserCtxt* context) const { htmlFreeParserCtxt(context); }
};

std::string_view nameOf(const xmlNode* node) {
  return node->name ? reinterpret_cast<const char*>(node->name) : "";
}

bool isKept(std::string_view name) {
  for (std::string_view kept : kKeptElements)
    if (name == kept) return true;
  return false;
}

// Broken sequences and NUL read as U+FFFD: the parser would otherwise take the rest of the text as
// Latin-1.
std::string validUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const pf::utf8::Character c = pf::utf8::decode(bytes, pos);
    pf::utf8::append(text, c.codePoint == 0 ? pf::utf8::kReplacementCharacter : c.codePoint);
    pos += c.size;
  }
  return text;
}

std::string escapedStartTag(const xmlNode* node) {
  std::string tag = "<" + std::string(nameOf(node));
  for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
    tag += " " + std::string(reinterpret_cast<const char*>(attribute->name));
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
    if (value) tag += "=\"" + std::string(reinterpret_cast<const char*>(value)) + "\"";
    xmlFree(value);
  }
  return StringUtil::htmlEscaped(tag + ">");
}

void appendChildren(const xmlNode* parent, std::string& out);

void appendElement(const xmlNode* node, std::string& out) {
  const std::string_view name = nameOf(node);
  // The page's own frame, ours or the server's: its content counts, wherever the parser put it.
  if (name == "html" || name == "head" || name == "body") return appendChildren(node, out);
  if (name == "br") {
    out += "<br>";
    return;
  }
  if (isKept(name)) {
    out += "<" + std::string(name) + ">";
    appendChildren(node, out);
    out += "</" + std::string(name) + ">";
    return;
  }
  out += escapedStartTag(node);
  appendChildren(node, out);
  const htmlElemDesc* known = htmlTagLookup(node->name);
  if (!known || !known->empty) out += StringUtil::htmlEscaped("</" + std::string(name) + ">");
}

// The parser bounds the tree's depth, and with it this recursion.
void appendChildren(const xmlNode* parent, std::string& out) {
  for (const xmlNode* node = parent->children; node; node = node->next) {
    switch (node->type) {
      case XML_ELEMENT_NODE:
        appendElement(node, out);
        break;
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        if (node->content) out += StringUtil::htmlEscaped(reinterpret_cast<const char*>(node->content));
        break;
      default:
        break;
    }
  }
}

}  // namespace

std::string HtmlFormattingFilter::filtered(std::string_view html) {
  XmlParser::initialize();
  // Inside a body of its own, so text at the start is not put into an implied paragraph.
  const std::string text = validUtf8(html);
  const std::string page = "<html><body>" + text;
  if (page.size() > INT_MAX) return StringUtil::htmlEscaped(text);
  std::unique_ptr<htmlParserCtxt, FormattingContextFree> context(htmlNewParserCtxt());
  if (!context) return StringUtil::htmlEscaped(text);
  std::unique_ptr<xmlDoc, FormattingDocFree> doc(
      htmlCtxtReadMemory(context.get(), page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                         HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                             HTML_PARSE_NOIMPLIED));
  // The parser stops for good only past its depth limit: the rest would be lost, so none of it is read
  // as markup.
  if (!doc || context->disableSAX) return StringUtil::htmlEscaped(text);
  std::string out;
  appendChildren(reinterpret_cast<const xmlNode*>(doc.get()), out);
  return out;
}

}  // namespace core
