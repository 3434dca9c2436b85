/*
 * Implements the element wrapper over libxml2 nodes: lookups of attributes and child elements by
 * plain, prefixed or namespace-qualified names, listing and resolving namespace declarations, and
 * grafting copies of other nodes in. A name whose namespace was not bound when it was built may
 * still be stored literally as "{URI}:local", so lookups by URI also try that spelling. Each
 * mutating method first calls releaseCachedValues so cached children and attributes are rebuilt,
 * then runs XmlNamespaceFixer with this element as graft point and the tree owner. When a tree
 * owner exists, nodes and declarations taken out of the tree are handed to keepDetached rather
 * than freed.
 */
#include "core/xml/XmlElement.h"
#include "core/xml/XmlChars.h"

#include <libxml/tree.h>

#include <set>
#include <string>

#include "core/xml/XmlNamespaceFixer.h"
#include "core/xml/XmlParser.h"
#include "core/xml/XmlTreeOwner.h"

namespace core {

namespace {

// A null libxml2 name never matches, not even an empty text.
bool equals(const xmlChar* chars, const std::string& text) {
  return chars != nullptr && xmlStrEqual(chars, xmlChars(text));
}

xmlNodePtr asNode(xmlAttrPtr attr) {
  return reinterpret_cast<xmlNodePtr>(attr);
}
// The literal name form used for a namespace not yet bound, e.g. ("urn:a", "x") gives "{urn:a}:x".
std::string fakeQName(const std::string& uri, const std::string& localName) {
  return "{" + uri + "}:" + localName;
}

// The attribute named so, in any namespace.
xmlAttrPtr propertyNamed(xmlNodePtr element, const std::string& name) {
  // Compares names only, so the first attribute of that name in document order wins whatever its
  // namespace.
  for (xmlAttrPtr attr = element->properties; attr != nullptr; attr = attr->next) {
    if (equals(attr->name, name)) return attr;
  }
  return nullptr;
}

// The attribute named so in the namespace of that URI, or in no namespace when uri is null.
xmlAttrPtr propertyNamed(xmlNodePtr element, const std::string& name, const xmlChar* uri) {
  for (xmlAttrPtr attr = element->properties; attr != nullptr; attr = attr->next) {
    if (!equals(attr->name, name)) continue;
    // A null uri accepts only attributes with no namespace; otherwise the declaration's href must
    // equal uri.
    if (uri == nullptr ? attr->ns == nullptr : attr->ns != nullptr && xmlStrEqual(attr->ns->href, uri)) {
      return attr;
    }
  }
  return nullptr;
}

// Returns a reference so the caller can rewrite the namespace in place; attributes keep theirs in
// the xmlAttr struct.
xmlNsPtr& namespaceSlot(xmlNodePtr node) {
  return node->type == XML_ATTRIBUTE_NODE ? reinterpret_cast<xmlAttrPtr>(node)->ns : node->ns;
}

// Declares a dropped namespace again on owner, under its old prefix when that is free in scope.
xmlNsPtr redeclare(xmlNodePtr owner, xmlNsPtr dropped) {
  // The old prefix is reused only when nothing in scope binds it; a null prefix checks the default
  // namespace.
  if (xmlSearchNs(owner->doc, owner, dropped->prefix) == nullptr) {
    if (xmlNsPtr ns = xmlNewNs(owner, dropped->href, dropped->prefix)) return ns;
  }
  // Ends at the first free generated prefix, e.g. "ns0", or "ns1" when "ns0" is bound.
  for (int i = 0;; ++i) {
    const std::string prefix = "ns" + std::to_string(i);
    if (xmlSearchNs(owner->doc, owner, xmlChars(prefix)) == nullptr)
      return xmlNewNs(owner, dropped->href, xmlChars(prefix));
  }
}

// Moves every use of a dropped declaration, top down, to an equal one in scope, or declares it again
// on the element whose declarations were replaced.
void repointNamespaces(xmlNodePtr owner, xmlNodePtr node, const std::set<xmlNsPtr>& dropped) {
  // Only elements and attributes carry a namespace pointer.
  if (node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE) return;
  xmlNsPtr& slot = namespaceSlot(node);
  if (slot != nullptr && dropped.count(slot) != 0) {
    // Searching from the node itself prefers the nearest equal declaration, including those just
    // added on owner; only if none is in scope is it declared again.
    xmlNsPtr replacement = xmlSearchNsByHref(owner->doc, node, slot->href);
    slot = replacement != nullptr ? replacement : redeclare(owner, slot);
  }
  // Attributes are repointed but their text children are not walked.
  if (node->type != XML_ELEMENT_NODE) return;
  for (xmlAttrPtr attr = node->properties; attr != nullptr; attr = attr->next) {
    repointNamespaces(owner, asNode(attr), dropped);
  }
  for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
    repointNamespaces(owner, child, dropped);
  }
}

}  // namespace

// The root is deep-copied before the parsed document is freed, so the returned element's tree does
// not depend on that document.
XmlElementPtr XmlElement::initWithXMLString(const std::string& text, pf::ErrorPtr* error) {
  xmlDocPtr doc = XmlParser::parse(text.data(), text.size(), error);
  if (doc == nullptr) return nullptr;
  xmlNodePtr root = xmlDocGetRootElement(doc);
  xmlNodePtr copy = root != nullptr ? xmlCopyNode(root, 1) : nullptr;
  xmlFreeDoc(doc);
  // A well-formed document with no root, or a failed copy, reports the same code -1 error as a
  // parse failure.
  if (copy == nullptr) {
    if (error != nullptr) *error = std::make_shared<pf::Error>(kXmlErrorDomain, -1);
    return nullptr;
  }
  return std::dynamic_pointer_cast<XmlElement>(nodeConsumingXMLNode(copy));
}

std::vector<XmlNodePtr> XmlElement::attributes() const {
  // Built once until releaseCachedValues; the wrappers are borrowed and share this element's tree
  // owner, and attributeForXMLNode relies on getting these same objects back.
  if (!cachedAttributes_) {
    std::vector<XmlNodePtr> nodes;
    if (XMLNode() != nullptr) {
      for (xmlAttrPtr attr = XMLNode()->properties; attr != nullptr; attr = attr->next) {
        nodes.push_back(wrap(asNode(attr)));
      }
    }
    cachedAttributes_ = std::move(nodes);
  }
  return *cachedAttributes_;
}

XmlNodePtr XmlElement::attributeForName(const std::string& name) const {
  if (XMLNode() == nullptr) return nullptr;
  // An exact match on the stored name comes first, which also finds unresolved names kept
  // literally, such as "p:x".
  xmlAttrPtr found = propertyNamed(XMLNode(), name);
  if (found == nullptr) {
    // E.g. "p:x" with p bound to "urn:a" looks for x in "urn:a"; with p unbound it looks for "x"
    // in no namespace, and a name without a colon is looked up again in no namespace.
    const std::optional<std::string> prefix = prefixForName(name);
    xmlNsPtr ns = prefix ? xmlSearchNs(XMLNode()->doc, XMLNode(), xmlChars(*prefix)) : nullptr;
    const std::string local = prefix ? localNameForName(name) : name;
    found = propertyNamed(XMLNode(), local, ns != nullptr ? ns->href : nullptr);
  }
  return attributeForXMLNode(found);
}

XmlNodePtr XmlElement::attributeForLocalName(const std::string& localName, const std::string& URI) const {
  if (XMLNode() == nullptr) return nullptr;
  // Falls back to the literal "{URI}:local" spelling for attributes whose namespace was never
  // resolved.
  xmlAttrPtr found = propertyNamed(XMLNode(), localName, xmlChars(URI));
  if (found == nullptr) found = propertyNamed(XMLNode(), fakeQName(URI, localName));
  return attributeForXMLNode(found);
}

XmlNodePtr XmlElement::attributeForXMLNode(_xmlAttr* attribute) const {
  if (attribute == nullptr) return nullptr;
  // Hands back the cached wrapper rather than a new one; nullptr when the attribute is not on this
  // element.
  for (const XmlNodePtr& node : attributes()) {
    if (node->XMLNode() == asNode(attribute)) return node;
  }
  return nullptr;
}

std::vector<XmlElementPtr> XmlElement::elementsForName(const std::string& name) const {
  std::vector<XmlElementPtr> elements;
  if (XMLNode() == nullptr) return elements;
  // A prefix that resolves switches to a namespace search; otherwise children are compared by
  // qualified name, e.g. "p:x" matches a child with prefix p or one literally named "p:x".
  if (const std::optional<std::string> prefix = prefixForName(name)) {
    if (xmlNsPtr ns = xmlSearchNs(XMLNode()->doc, XMLNode(), xmlChars(*prefix))) {
      return elementsForLocalName(localNameForName(name),
                                  std::string(reinterpret_cast<const char*>(ns->href)));
    }
  }
  for (const XmlNodePtr& child : children()) {
    if (child->kind() == XmlNodeKind::Element && child->name() == name) {
      elements.push_back(std::static_pointer_cast<XmlElement>(child));
    }
  }
  return elements;
}

std::vector<XmlElementPtr> XmlElement::elementsForLocalName(const std::string& localName,
                                                            const std::string& URI) const {
  std::vector<XmlElementPtr> elements;
  const std::string fake = fakeQName(URI, localName);
  for (const XmlNodePtr& child : children()) {
    xmlNodePtr node = child->XMLNode();
    if (node->type != XML_ELEMENT_NODE) continue;
    bool matches = false;
    if (node->ns != nullptr) {
      // Compares declaration pointers: the child's namespace must be the one found for the URI
      // from the child itself, so a child bound to that URI through another declaration does not
      // match.
      matches = equals(node->name, localName) && node->ns == xmlSearchNsByHref(node->doc, node, xmlChars(URI));
    } else {
      // A child without a namespace matches only by its literal "{URI}:local" name.
      matches = equals(node->name, fake);
    }
    if (matches) elements.push_back(std::static_pointer_cast<XmlElement>(child));
  }
  return elements;
}

std::vector<XmlNodePtr> XmlElement::namespaces() const {
  std::vector<XmlNodePtr> nodes;
  if (XMLNode() == nullptr) return nodes;
  for (xmlNsPtr ns = XMLNode()->nsDef; ns != nullptr; ns = ns->next) {
    // Declarations with the "xml" prefix are never listed.
    if (ns->prefix != nullptr && xmlStrEqual(ns->prefix, BAD_CAST "xml")) continue;
    nodes.push_back(wrap(reinterpret_cast<xmlNodePtr>(ns)));
  }
  return nodes;
}

std::optional<std::string> XmlElement::resolvePrefixForNamespaceURI(const std::string& URI) const {
  if (XMLNode() == nullptr) return std::nullopt;
  xmlNsPtr ns = xmlSearchNsByHref(XMLNode()->doc, XMLNode(), xmlChars(URI));
  if (ns == nullptr) return std::nullopt;
  // A default namespace has a null prefix and reports "".
  return ns->prefix != nullptr ? std::string(reinterpret_cast<const char*>(ns->prefix)) : std::string();
}

void XmlElement::addChild(const XmlNode& child) {
  // Attributes and namespaces are routed to their own methods; document and invalid nodes are
  // ignored.
  switch (child.kind()) {
    case XmlNodeKind::Attribute:
      return addAttribute(child);
    case XmlNodeKind::Namespace:
      return addNamespace(child);
    case XmlNodeKind::Document:
    case XmlNodeKind::Invalid:
      return;
    default:
      break;
  }
  if (XMLNode() == nullptr) return;
  releaseCachedValues();
  // A deep copy made in this element's document; the given child is left untouched.
  xmlNodePtr copy = xmlDocCopyNode(child.XMLNode(), XMLNode()->doc, 1);
  if (copy == nullptr) return;
  // A text copy may be merged into the last text child: only the answer is still valid.
  xmlNodePtr added = xmlAddChild(XMLNode(), copy);
  // A null answer means nothing was linked, so the copy is still owned here.
  if (added == nullptr) {
    xmlFreeNode(copy);
    return;
  }
  // Only the added subtree is walked, resolving its names against the declarations in scope at
  // this element.
  XmlNamespaceFixer::fixUpNamespacesForNode(added, XMLNode(), tree().get());
}

void XmlElement::removeChild(const XmlNode& child) {
  xmlNodePtr node = child.XMLNode();
  // Namespace declarations are not children, so they cannot be removed here.
  if (XMLNode() == nullptr || node == nullptr || node->type == XML_NAMESPACE_DECL) return;
  if (node->parent != XMLNode()) return;  // not ours to unlink
  releaseCachedValues();
  xmlUnlinkNode(node);
  if (child.shouldFreeXMLNode()) return;  // its wrapper frees it
  // With a tree owner the unlinked subtree stays alive for borrowed wrappers; without one it is
  // freed at once.
  if (tree())
    tree()->keepDetached(node);
  else
    xmlFreeNode(node);
}

void XmlElement::addAttribute(const XmlNode& attribute) {
  if (XMLNode() == nullptr || attribute.kind() != XmlNodeKind::Attribute) return;
  xmlAttrPtr attr = reinterpret_cast<xmlAttrPtr>(attribute.XMLNode());
  // Duplicates are found by name for attributes without a namespace, and by name and URI
  // otherwise.
  xmlAttrPtr existing = attr->ns == nullptr ? xmlHasProp(XMLNode(), attr->name)
                                            : xmlHasNsProp(XMLNode(), attr->name, attr->ns->href);
  if (existing != nullptr) return;
  releaseCachedValues();
  xmlNsPtr ns = nullptr;
  if (attr->ns != nullptr) {
    // An in-scope declaration for the URI is reused; otherwise one is declared on this element
    // under the attribute's prefix.
    ns = xmlSearchNsByHref(XMLNode()->doc, XMLNode(), attr->ns->href);
    if (ns == nullptr) ns = xmlNewNs(XMLNode(), attr->ns->href, attr->ns->prefix);
  }
  // Only the name, value and namespace are copied across; the source attribute stays as it was.
  xmlChar* value = xmlNodeGetContent(asNode(attr));
  xmlAttrPtr added = xmlNewNsProp(XMLNode(), ns, attr->name, value);
  xmlFree(value);
  if (added != nullptr) XmlNamespaceFixer::fixUpNamespacesForNode(asNode(added), XMLNode(), tree().get());
}

void XmlElement::addNamespace(const XmlNode& aNamespace) {
  if (XMLNode() == nullptr || aNamespace.kind() != XmlNodeKind::Namespace) return;
  releaseCachedValues();
  xmlNsPtr ns = xmlNamespaceNode(aNamespace.XMLNode());
  // Declares a copy on this element; the fix-up below walks the whole element so names still
  // written with a prefix can bind to it.
  xmlNewNs(XMLNode(), ns->href, ns->prefix);
  XmlNamespaceFixer::fixUpNamespacesForNode(XMLNode(), XMLNode(), tree().get());
}

void XmlElement::setNamespaces(const std::vector<XmlNodePtr>& namespaces) {
  if (XMLNode() == nullptr) return;
  releaseCachedValues();
  // The "xml" declarations libxml2 makes on elements without a document stay: namespaces() never
  // lists them, and what uses them could not be bound to that namespace under another prefix.
  xmlNsPtr old = nullptr;
  // Splits the declaration list in order: "xml" declarations relink into nsDef, all others into
  // the old list.
  xmlNsPtr* keptLink = &XMLNode()->nsDef;
  xmlNsPtr* oldLink = &old;
  for (xmlNsPtr ns = XMLNode()->nsDef, next = nullptr; ns != nullptr; ns = next) {
    next = ns->next;
    ns->next = nullptr;
    // A reference to one of the two tail pointers, so the write and the advance go to the same
    // list.
    xmlNsPtr*& link = xmlStrEqual(ns->href, XML_XML_NAMESPACE) ? keptLink : oldLink;
    *link = ns;
    link = &ns->next;
  }
  *keptLink = nullptr;
  for (const XmlNodePtr& node : namespaces) {
    if (!node || node->kind() != XmlNodeKind::Namespace) continue;
    xmlNsPtr ns = xmlNamespaceNode(node->XMLNode());
    // New declarations are appended after the kept "xml" ones.
    xmlNewNs(XMLNode(), ns->href, ns->prefix);
  }
  std::set<xmlNsPtr> dropped;
  for (xmlNsPtr ns = old; ns != nullptr; ns = ns->next) dropped.insert(ns);
  // Runs after the new declarations are in place so equal ones among them can replace the dropped
  // ones.
  repointNamespaces(XMLNode(), XMLNode(), dropped);
  // Removed children and namespace wrappers may still use the old declarations.
  if (tree())
    tree()->keepDetached(old);
  else
    xmlFreeNsList(old);
  // A final pass resolves names still written "prefix:local" or "{URI}:local" against the new
  // declarations.
  XmlNamespaceFixer::fixUpNamespacesForNode(XMLNode(), XMLNode(), tree().get());
}

void XmlElement::releaseCachedValues() {
  // The base clears the cached name and children; this adds the attributes.
  XmlNode::releaseCachedValues();
  cachedAttributes_.reset();
}

}  // namespace core
