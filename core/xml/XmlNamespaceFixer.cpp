/*
 * Implements the namespace fix-up after a graft: one Run per call walks the subtree depth first,
 * resolving literal "prefix:local" or "{URI}:local" names and dropping declarations already in
 * scope. All lookups start at the graft point, not at the node being fixed. Each dropped
 * declaration is recorded in a substitution map as the walk goes, so nodes visited later that used
 * it are repointed to the declaration kept in scope. Dropped declarations are handed to the tree
 * owner, or freed, only when the Run is destroyed, after the walk no longer touches them.
 */
#include "core/xml/XmlNamespaceFixer.h"
#include "core/xml/XmlChars.h"

#include <libxml/tree.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/xml/XmlTreeOwner.h"

namespace core {

namespace {

xmlNsPtr namespaceOfNode(xmlNodePtr node) {
  return node->type == XML_ATTRIBUTE_NODE ? reinterpret_cast<xmlAttrPtr>(node)->ns : node->ns;
}

bool samePrefix(const xmlChar* a, const xmlChar* b) {
  return (a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && xmlStrEqual(a, b));
}

// One fix-up run: declarations dropped on the way go to the tree at its end, or are freed then when
// there is no tree.
class Run {
 public:
  Run(xmlNodePtr graftPoint, XmlTreeOwner* tree) : graftPoint_(graftPoint), tree_(tree) {}
  // Runs after the walk, so no node still points at a declaration when it is freed.
  ~Run() {
    for (xmlNsPtr ns : dropped_) {
      if (tree_ != nullptr)
        tree_->keepDetached(ns);
      else
        xmlFreeNs(ns);
    }
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  void fixUp(xmlNodePtr node) {
    if (node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE) return;
    fixQualifiedName(node);
    // Declarations are dropped before followSubstitution so the element itself is repointed if it
    // used one of its own.
    if (node->type == XML_ELEMENT_NODE) dropDuplicateDeclarations(node);
    followSubstitution(node);
    if (node->type != XML_ELEMENT_NODE) return;
    // Children are visited before the element's attributes; both see the substitutions recorded on
    // this element.
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next) fixUp(child);
    for (xmlAttrPtr attr = node->properties; attr != nullptr; attr = attr->next) {
      fixUp(reinterpret_cast<xmlNodePtr>(attr));
    }
  }

 private:
  xmlNsPtr findByPrefixOrURI(const std::optional<std::string>& prefix) const {
    // "{}" is excluded by the size check; a "{URI}" prefix whose URI is not in scope falls back to
    // a prefix lookup with that whole text.
    if (prefix && prefix->size() > 2 && prefix->front() == '{' && prefix->back() == '}') {
      const std::string uri = prefix->substr(1, prefix->size() - 2);
      if (xmlNsPtr ns = xmlSearchNsByHref(graftPoint_->doc, graftPoint_, xmlChars(uri))) return ns;
    }
    // A null prefix looks up the default namespace.
    return xmlSearchNs(graftPoint_->doc, graftPoint_, prefix ? xmlChars(*prefix) : nullptr);
  }

  void fixQualifiedName(xmlNodePtr node) const {
    // Only names without a namespace are resolved; bound nodes keep theirs.
    if (namespaceOfNode(node) != nullptr || node->name == nullptr) return;
    const std::string name(reinterpret_cast<const char*>(node->name));
    // The last colon splits, so "{urn:a}:x" gives prefix "{urn:a}" and local "x"; ":x" has no
    // prefix and uses the default namespace.
    const auto colon = name.rfind(':');
    if (colon != std::string::npos && colon + 1 == name.size()) return;  // "prefix:" names nothing
    std::optional<std::string> prefix;
    if (colon != std::string::npos && colon > 0) prefix = name.substr(0, colon);
    const std::string local = colon == std::string::npos ? name : name.substr(colon + 1);
    // A name whose namespace is not in scope stays as written.
    if (xmlNsPtr ns = findByPrefixOrURI(prefix)) {
      xmlSetNs(node, ns);
      xmlNodeSetName(node, xmlChars(local));
    }
  }

  // The XML namespace is left alone: it is bound by definition, and searching for it from an element
  // without a document makes libxml2 declare it on that element, inside the very list walked here.
  void dropDuplicateDeclarations(xmlNodePtr element) {
    xmlNsPtr* link = &element->nsDef;
    while (xmlNsPtr ns = *link) {
      if (xmlStrEqual(ns->href, XML_XML_NAMESPACE)) {
        link = &ns->next;
        continue;
      }
      // A declaration is dropped only when the graft point's scope binds the same URI under the
      // same prefix through another declaration.
      xmlNsPtr existing = xmlSearchNsByHref(graftPoint_->doc, graftPoint_, ns->href);
      if (existing != nullptr && existing != ns && samePrefix(existing->prefix, ns->prefix)) {
        *link = ns->next;
        ns->next = nullptr;
        substitutions_[ns] = existing;
        dropped_.push_back(ns);
      } else {
        link = &ns->next;
      }
    }
  }

  void followSubstitution(xmlNodePtr node) const {
    xmlNsPtr ns = namespaceOfNode(node);
    if (ns == nullptr) return;
    const auto found = substitutions_.find(ns);
    if (found != substitutions_.end()) xmlSetNs(node, found->second);
  }

  xmlNodePtr graftPoint_;
  XmlTreeOwner* tree_;
  std::map<xmlNsPtr, xmlNsPtr> substitutions_;
  std::vector<xmlNsPtr> dropped_;
};

}  // namespace

// A null node or graft point does nothing.
void XmlNamespaceFixer::fixUpNamespacesForNode(_xmlNode* node, _xmlNode* graftPoint, XmlTreeOwner* tree) {
  if (node == nullptr || graftPoint == nullptr) return;
  Run run(graftPoint, tree);
  run.fixUp(node);
}

}  // namespace core
