/*
 * Tests XmlElement's attribute and child lookups by name and by namespace, building and editing
 * elements, and how namespace declarations stay consistent as nodes are added or removed and
 * declarations are replaced. Most cases parse a string into a root element through rootOf, change
 * it, then compare the written XMLString or reparse it. Several check that nodes taken out of the
 * tree earlier, and wrappers around declarations, still read correctly after their tree has
 * changed.
 */
#include "core/xml/XmlElement.h"

#include <gtest/gtest.h>

#include "core/xml/XmlDocument.h"
#include "tests/core/xml/XmlTestRoot.h"

namespace core {

namespace {

using xmltest::rootOf;

std::vector<std::string> names(const std::vector<XmlElementPtr>& elements) {
  std::vector<std::string> result;
  // Compares elements by their written XML, not only by name, so prefixes and contents are checked
  // too.
  for (const XmlElementPtr& element : elements) result.push_back(element->XMLString());
  return result;
}

TEST(XmlElementTest, InitWithXMLStringFailsOnMalformedText) {
  pf::ErrorPtr error;
  EXPECT_EQ(XmlElement::initWithXMLString("<a><b></a>", &error), nullptr);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), kXmlErrorDomain);
  EXPECT_EQ(error->code(), -1);
}

TEST(XmlElementTest, AttributeLookups) {
  // id appears both unprefixed and in urn:p, so the lookups below show which one each spelling of
  // the name picks.
  XmlElementPtr root = rootOf("<a xmlns:p='urn:p' id='1' p:id='2' p:rank='3' other='4'/>");
  struct Case {
    std::string name;
    std::optional<std::string> value;
  };
  const std::vector<Case> cases = {
      {"id", "1"},
      {"rank", "3"},              // exact name, whatever the namespace
      {"p:rank", "3"},            // resolved prefix
      {"q:other", "4"},           // unresolved prefix: local name in no namespace
      {"p:other", std::nullopt},  // other is in no namespace
      {"missing", std::nullopt},
  };
  for (const Case& c : cases) {
    XmlNodePtr attribute = root->attributeForName(c.name);
    EXPECT_EQ(attribute ? attribute->stringValue() : std::nullopt, c.value) << c.name;
  }
  // Lookup by local name and URI picks p:id, value 2, over the unprefixed id.
  ASSERT_TRUE(root->attributeForLocalName("id", "urn:p"));
  EXPECT_EQ(root->attributeForLocalName("id", "urn:p")->stringValue(), "2");
  EXPECT_EQ(root->attributeForLocalName("id", "urn:none"), nullptr);
}

TEST(XmlElementTest, ElementsForName) {
  // p and q bind the same URI. A plain name b matches only the unprefixed b, and the unbound
  // prefix x matches nothing.
  XmlElementPtr root = rootOf("<a xmlns:p='urn:p' xmlns:q='urn:p'><p:b>1</p:b><b>2</b><q:b>3</q:b><c/></a>");
  EXPECT_EQ(names(root->elementsForName("b")), (std::vector<std::string>{"<b>2</b>"}));
  EXPECT_EQ(root->elementsForName("p:b").size(), 1u);  // the prefix resolves, so the search is by URI
  EXPECT_EQ(names(root->elementsForLocalName("b", "urn:p")), (std::vector<std::string>{"<p:b>1</p:b>"}));
  EXPECT_TRUE(root->elementsForName("d").empty());
  EXPECT_TRUE(root->elementsForName("x:b").empty());
}

TEST(XmlElementTest, NamespacesLeaveOutTheXmlPrefixAndResolveInScope) {
  XmlElementPtr root = rootOf("<a xmlns='urn:d' xmlns:p='urn:p'><b xmlns:q='urn:q'/></a>");
  XmlElementPtr b = std::static_pointer_cast<XmlElement>(root->childAtIndex(0));
  ASSERT_TRUE(b);
  // b declares only q itself, so its own list has one entry even though p and the default are also
  // in scope.
  EXPECT_EQ(b->namespaces().size(), 1u);
  EXPECT_EQ(b->resolvePrefixForNamespaceURI("urn:p"), "p");
  // The default namespace resolves to the empty prefix, while an unknown URI gives no value.
  EXPECT_EQ(b->resolvePrefixForNamespaceURI("urn:d"), "");
  EXPECT_EQ(b->resolvePrefixForNamespaceURI("urn:x"), std::nullopt);
}

TEST(XmlElementTest, AddChildAppendsACopy) {
  XmlElementPtr root = rootOf("<list><item>1</item></list>");
  XmlElementPtr item = XmlNode::elementWithName("item", "2");
  root->addChild(*item);
  // Changing the original after adding it leaves the tree unchanged, which shows the tree holds a
  // copy.
  item->setStringValue("changed later");
  EXPECT_EQ(root->XMLString(), "<list><item>1</item><item>2</item></list>");
  EXPECT_EQ(root->childCount(), 2u);
}

TEST(XmlElementTest, AddedTextMayMergeWithTheLastText) {
  XmlElementPtr root = XmlNode::elementWithName("a", "one");
  root->addChild(*XmlNode::textWithStringValue("two"));
  // Only the combined string value is checked, so this holds whether the two texts merge into one
  // node or stay separate.
  EXPECT_EQ(root->stringValue(), "onetwo");
}

TEST(XmlElementTest, GraftedNamesTakeTheNamespaceInScope) {
  XmlElementPtr root = rootOf("<feed xmlns='urn:feed' xmlns:m='urn:meta'/>");
  // x is not bound on the root, so the grafted element takes m, the prefix bound to its URI there;
  // the unprefixed plain element takes the default namespace.
  root->addChild(*XmlNode::elementWithNameURI("x:entry", "urn:meta"));
  root->addChild(*XmlNode::elementWithName("m:note"));
  root->addChild(*XmlNode::elementWithName("plain"));
  std::vector<XmlNodePtr> children = root->children();
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0]->name(), "m:entry");
  EXPECT_EQ(children[0]->URI(), "urn:meta");
  EXPECT_EQ(children[1]->name(), "m:note");
  EXPECT_EQ(children[2]->URI(), "urn:feed");
}

TEST(XmlElementTest, GraftedDuplicateDeclarationsAreDropped) {
  XmlElementPtr root = rootOf("<a xmlns:p='urn:p'/>");
  XmlElementPtr child = rootOf("<p:b xmlns:p='urn:p' p:x='1'><p:c/></p:b>");
  root->addChild(*child);
  // The child's own p declaration repeats the root's, so it is dropped on grafting, and the XPath
  // still finds p:c under the root's binding.
  EXPECT_EQ(root->XMLString(), "<a xmlns:p=\"urn:p\"><p:b p:x=\"1\"><p:c/></p:b></a>");
  auto found = root->nodesForXPath("/a/p:b/p:c", {{"p", "urn:p"}}, nullptr);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 1u);
}

TEST(XmlElementTest, AddAttributeKeepsAnExistingOne) {
  XmlElementPtr root = rootOf("<a id='1'/>");
  // The existing id keeps value 1, and an attribute passed to addChild is added as an attribute.
  root->addAttribute(*XmlNode::attributeWithName("id", "2"));
  root->addChild(*XmlNode::attributeWithName("name", "n"));
  EXPECT_EQ(root->XMLString(), "<a id=\"1\" name=\"n\"/>");
  root->addAttribute(*XmlNode::attributeWithName("rank", "urn:r", "3"));
  ASSERT_TRUE(root->attributeForLocalName("rank", "urn:r"));
  EXPECT_EQ(root->attributeForLocalName("rank", "urn:r")->stringValue(), "3");
}

TEST(XmlElementTest, RemovedChildStaysUsable) {
  XmlElementPtr root = rootOf("<a x='1'><b><c>deep</c></b><d/></a>");
  XmlNodePtr b = root->childAtIndex(0);
  ASSERT_TRUE(b);
  XmlNodePtr c = b->childAtIndex(0);
  ASSERT_TRUE(c);
  root->removeChild(*b);
  ASSERT_TRUE(root->attributeForName("x"));
  root->removeChild(*root->attributeForName("x"));
  EXPECT_EQ(root->XMLString(), "<a><d/></a>");
  EXPECT_EQ(b->XMLString(), "<b><c>deep</c></b>");
  EXPECT_EQ(c->stringValue(), "deep");
  // c belongs to b, not to root, so removeChild leaves b unchanged.
  root->removeChild(*c);  // not a child of root: nothing happens
  EXPECT_EQ(b->childCount(), 1u);
}

TEST(XmlElementTest, AddNamespaceResolvesThePlaceholderName) {
  XmlElementPtr element = XmlNode::elementWithNameURI("entry", "urn:e");
  element->addNamespace(*XmlNode::namespaceWithName("e", "urn:e"));
  // An element created with a URI and no prefix takes the prefix e once a declaration binds that
  // URI.
  EXPECT_EQ(element->name(), "e:entry");
  EXPECT_EQ(element->XMLString(), "<e:entry xmlns:e=\"urn:e\"/>");
}

TEST(XmlElementTest, SetNamespacesKeepsNodesThatUsedDroppedDeclarations) {
  XmlElementPtr root = rootOf("<p:a xmlns:p='urn:p' xmlns:q='urn:q'><q:b q:x='1'/></p:a>");
  XmlNodePtr b = root->childAtIndex(0);
  ASSERT_TRUE(b);
  // Dropping the q declaration must not unbind b and its q:x attribute; the reparse shows the
  // written text still declares q where it is used.
  root->setNamespaces({XmlNode::namespaceWithName("p", "urn:p")});
  EXPECT_EQ(root->URI(), "urn:p");
  EXPECT_EQ(b->URI(), "urn:q");
  auto reparsed = rootOf(root->XMLString());
  ASSERT_TRUE(reparsed);
  auto found = reparsed->nodesForXPath("/p:a/q:b/@q:x", {{"p", "urn:p"}, {"q", "urn:q"}}, nullptr);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 1u);
}

TEST(XmlElementTest, SetNamespacesKeepsRemovedChildrenAndNamespaceWrappersValid) {
  XmlElementPtr root = rootOf("<a xmlns:p=\"urn:p\"><p:b/></a>");
  XmlNodePtr b = root->childAtIndex(0);
  ASSERT_TRUE(b);
  XmlNodePtr declaration = root->namespaces().at(0);
  root->removeChild(*b);
  // Clearing the declarations after b was removed must leave b's namespace and the earlier
  // declaration wrapper readable.
  root->setNamespaces({});
  EXPECT_EQ(b->XMLString(), "<p:b/>");
  EXPECT_EQ(b->URI(), "urn:p");
  EXPECT_EQ(declaration->name(), "p");
  EXPECT_EQ(declaration->stringValue(), "urn:p");
  EXPECT_EQ(root->XMLString(), "<a/>");
}

// A copy outside any document declares the XML namespace itself (libxml2 does so for xml:lang and
// the like). Replacing or fixing up the declarations must neither lose track of that declaration
// (a leak) nor bind the XML namespace to another prefix, which no parser would take back.
TEST(XmlElementTest, DetachedCopiesKeepTheXmlNamespace) {
  XmlElementPtr root = rootOf("<a xmlns:p='urn:p' xml:lang='en'><p:b xml:space='preserve'/></a>");
  auto copy = std::dynamic_pointer_cast<XmlElement>(root->copy());
  ASSERT_TRUE(copy);
  // Three rounds of replacing and adding declarations; afterwards the written text must still use
  // xml:lang and xml:space with no extra declaration.
  copy->setNamespaces(copy->namespaces());
  copy->addNamespace(*XmlNode::namespaceWithName("q", "urn:q"));
  copy->setNamespaces({XmlNode::namespaceWithName("p", "urn:p")});
  const std::string expected = "<a xmlns:p=\"urn:p\" xml:lang=\"en\"><p:b xml:space=\"preserve\"/></a>";
  EXPECT_EQ(copy->XMLString(), expected);
  auto document = XmlDocument::initWithRootElement(*copy);
  auto data = document->XMLData();
  ASSERT_TRUE(data);
  pf::ErrorPtr error;
  // Reparsing the written document shows the output is still well-formed and keeps the same
  // prefixes.
  auto reparsed = XmlDocument::initWithData(*data, 0, &error);
  ASSERT_TRUE(reparsed) << (error ? error->description() : "");
  EXPECT_EQ(reparsed->rootElement()->XMLString(), expected);
}

TEST(XmlElementTest, GraftingKeepsDeclarationsThatRemovedNodesStillUse) {
  XmlElementPtr root = rootOf("<a><x xmlns:p=\"urn:p\"><p:y/></x></a>");
  XmlElementPtr x = std::static_pointer_cast<XmlElement>(root->childAtIndex(0));
  ASSERT_TRUE(x);
  XmlNodePtr y = x->childAtIndex(0);
  ASSERT_TRUE(y);
  XmlNodePtr declaration = x->namespaces().at(0);
  // y is removed first, so it still relies on the declaration on x that the fix-up below drops.
  x->removeChild(*y);
  // The same declaration on the root makes the one on x a duplicate, which the fix-up drops.
  root->addNamespace(*XmlNode::namespaceWithName("p", "urn:p"));
  EXPECT_EQ(y->XMLString(), "<p:y/>");
  EXPECT_EQ(y->URI(), "urn:p");
  EXPECT_EQ(declaration->stringValue(), "urn:p");
}

}  // namespace

}  // namespace core
