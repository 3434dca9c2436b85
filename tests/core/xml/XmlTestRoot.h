#pragma once
// The root element of a test document; a document that does not parse fails the test, naming why.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/xml/XmlDocument.h"
#include "core/xml/XmlElement.h"

namespace core {

namespace xmltest {

inline XmlElementPtr rootOf(const std::string& text) {
  pf::ErrorPtr error;
  XmlElementPtr root = XmlElement::initWithXMLString(text, &error);
  EXPECT_TRUE(root) << (error ? error->description() : "");
  // Thrown rather than returned: the caller reads through the root and cannot go on without it.
  if (!root) throw std::runtime_error("the test document does not parse");
  return root;
}

}  // namespace xmltest

}  // namespace core
