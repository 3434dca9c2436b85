/*
 * Wraps one libxml2 document and hands out element and node wrappers that share its tree owner.
 * The parsing factories pass the bytes to XmlParser and return null when it gives no document,
 * leaving the error to it; their options argument is ignored. The setters replace the document's
 * own version and encoding strings, freeing the previous copy first.
 */
#include "core/xml/XmlDocument.h"

#include <libxml/tree.h>

#include <cstdio>

#include "core/xml/XmlParser.h"
#include "core/xml/XmlTreeOwner.h"

namespace core {

namespace {

xmlChar* copyOrNull(const std::optional<std::string>& text) {
  return text ? xmlStrdup(reinterpret_cast<const xmlChar*>(text->c_str())) : nullptr;
}

}  // namespace

std::shared_ptr<XmlDocument> XmlDocument::initWithData(const pf::Data& data, int /*options*/,
                                                       pf::ErrorPtr* error) {
  xmlDocPtr doc = XmlParser::parse(reinterpret_cast<const char*>(data.data()), data.size(), error);
  if (doc == nullptr) return nullptr;
  return std::shared_ptr<XmlDocument>(new XmlDocument(doc));
}

std::shared_ptr<XmlDocument> XmlDocument::initWithXMLString(const std::string& text, int /*options*/,
                                                            pf::ErrorPtr* error) {
  xmlDocPtr doc = XmlParser::parse(text.data(), text.size(), error);
  if (doc == nullptr) return nullptr;
  return std::shared_ptr<XmlDocument>(new XmlDocument(doc));
}

std::shared_ptr<XmlDocument> XmlDocument::initWithRootElement(const XmlElement& element) {
  xmlDocPtr doc = xmlNewDoc(nullptr);
  if (doc == nullptr) return nullptr;
  std::shared_ptr<XmlDocument> document(new XmlDocument(doc));
  // The element's subtree is copied recursively (last argument 1) into the new document, leaving
  // the source tree untouched; if the copy fails, the document is returned without a root.
  if (xmlNodePtr root = xmlDocCopyNode(element.XMLNode(), doc, 1)) xmlDocSetRootElement(doc, root);
  return document;
}

XmlDocument::XmlDocument(_xmlDoc* doc) : xmlDoc_(doc), tree_(XmlTreeOwner::ofDocument(doc)) {}

XmlElementPtr XmlDocument::rootElement() const {
  xmlNodePtr root = xmlDocGetRootElement(xmlDoc_);
  if (root == nullptr) return nullptr;
  return std::make_shared<XmlElement>(root, tree_, false);
}

std::optional<pf::Data> XmlDocument::XMLData() const {
  xmlChar* bytes = nullptr;
  int size = 0;
  // libxml2 allocates the dump; it is copied into Data and then freed, and a failed dump leaves
  // bytes null, which gives nullopt.
  xmlDocDumpMemory(xmlDoc_, &bytes, &size);
  if (bytes == nullptr) return std::nullopt;
  pf::Data data(bytes, bytes + size);
  xmlFree(bytes);
  return data;
}

void XmlDocument::setVersion(const std::optional<std::string>& version) {
  xmlFree(const_cast<xmlChar*>(xmlDoc_->version));
  // copyOrNull makes a libxml2-allocated copy, so xmlFree can release it on the next call; nullopt
  // stores a null pointer.
  xmlDoc_->version = copyOrNull(version);
}

void XmlDocument::setCharacterEncoding(const std::optional<std::string>& encoding) {
  xmlFree(const_cast<xmlChar*>(xmlDoc_->encoding));
  xmlDoc_->encoding = copyOrNull(encoding);
}

std::optional<std::vector<XmlNodePtr>> XmlDocument::nodesForXPath(const std::string& xpath,
                                                                  pf::ErrorPtr* error) const {
  return documentNode()->nodesForXPath(xpath, error);
}

std::optional<std::vector<XmlNodePtr>> XmlDocument::nodesForXPath(
    const std::string& xpath, const std::map<std::string, std::string>& namespaces,
    pf::ErrorPtr* error) const {
  return documentNode()->nodesForXPath(xpath, namespaces, error);
}

std::string XmlDocument::description() const {
  char text[64];
  std::snprintf(text, sizeof text, "XmlDocument %p", static_cast<const void*>(this));
  return text;
}

// The document pointer is reinterpreted as a node, so XPath queries run from above the root
// element.
XmlNodePtr XmlDocument::documentNode() const {
  return std::make_shared<XmlNode>(reinterpret_cast<xmlNodePtr>(xmlDoc_), tree_, false);
}

}  // namespace core
