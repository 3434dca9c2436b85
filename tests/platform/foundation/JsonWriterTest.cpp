// Writing JSON piece by piece: the same text as the value tree written whole, and a failure that sticks.

#include "platform/foundation/JsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/JsonSerialization.h"

namespace {

using pf::JsonSerialization;

// {"a" : [1, {"b" : "x\ny", "c" : []}, null], "d" : {}} in pieces.
void writePieces(pf::JsonWriter& writer) {
  // Calls follow document order: a key, then its value, with end closing the innermost open array
  // or object.
  writer.beginObject();
  writer.key("a");
  writer.beginArray();
  writer.value(pf::Value(1));
  writer.beginObject();
  writer.key("b");
  writer.string("x\ny");
  writer.key("c");
  // A whole Value, here an empty array, can be written as one piece among the others.
  writer.value(pf::Value(pf::Array{}));
  writer.end();
  writer.value(pf::Value(pf::Null{}));
  writer.end();
  writer.key("d");
  writer.beginObject();
  writer.end();
  writer.end();
}

TEST(JsonWriterTest, PiecesWriteWhatTheWholeValueWrites) {
  const pf::Value whole(pf::Dictionary{
      {"a", pf::Array{1, pf::Dictionary{{"b", "x\ny"}, {"c", pf::Array{}}}, pf::Null{}}},
      {"d", pf::Dictionary{}}});
  for (const unsigned options : {0u, unsigned(JsonSerialization::WritingPrettyPrinted)}) {
    SCOPED_TRACE(options);
    pf::JsonWriter writer(options);
    writePieces(writer);
    // finish with nullptr gives the text as an optional, compared with the whole-value writer's
    // output for the same options.
    EXPECT_EQ(writer.finish(nullptr), JsonSerialization::stringWithJSONObject(whole, options));
  }
}

TEST(JsonWriterTest, TheFirstFailureSticksAndIsReported) {
  struct Case {
    const char* name;
    void (*write)(pf::JsonWriter&);
    const char* message;
  };
  const Case cases[] = {
      {"NaN amid an array, more pieces after",
       [](pf::JsonWriter& w) {
         w.beginArray();
         // After the NaN, the later bad string must not replace the first error.
         w.value(pf::Value(std::nan("")));
         w.string("bad \xff");
         w.value(pf::Value(2));
         w.end();
       },
       "Invalid number value (NaN) in JSON write"},
      {"broken UTF-8 in a key",
       [](pf::JsonWriter& w) {
         w.beginObject();
         w.key("k\xc3");
         w.value(pf::Value(1));
         w.end();
       },
       "Invalid UTF-8 in string in JSON write"},
      {"a bare value at the top", [](pf::JsonWriter& w) { w.string("x"); }, "Invalid top-level type in JSON write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pf::JsonWriter writer(0);
    c.write(writer);
    // failed reports the error before finish is called; finish then answers nothing and gives the
    // first error, with code 3851.
    EXPECT_TRUE(writer.failed());
    pf::ErrorPtr error;
    EXPECT_FALSE(writer.finish(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 3851);
    EXPECT_EQ(error->localizedDescription(), c.message);
  }
}

}  // namespace
