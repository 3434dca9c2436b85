#include "platform/foundation/Utf8.h"

#include <gtest/gtest.h>

#include <string>

// Broken bytes read as U+FFFD, so only a replacement character that was not written as one is broken.
TEST(Utf8ValidityTest, OnlyWellFormedSequencesAreValid) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain 中文 😀", true},
      {"written \xEF\xBF\xBD replacement", true},
      {"lone \x80 continuation", false},
      {"cut \xE4\xB8", false},
      {"overlong \xC0\xAF", false},
      {"surrogate \xED\xA0\x80", false},
      {std::string("nul \0 inside", 12), true},
  };
  for (const auto& c : cases) EXPECT_EQ(pf::utf8::isValid(c.text), c.valid) << c.text;
}
