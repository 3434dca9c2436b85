/*
 * Tests PropertyList reading and writing in XML and binary formats. Parameterised tests round-trip
 * one value of each kind, special reals and whole files in both formats, and feed damaged bytes to
 * the reader; the plain tests check malformed input, values no format can hold and file errors.
 * Helpers build the values and hand-made binary lists: binaryList lays out a header, the objects,
 * an offset table and a trailer, and nestedBinary uses it for deep or looping arrays.
 */
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

#include "tests/support/TemporaryFolder.h"

namespace {

using pf::PropertyList;
using Format = PropertyList::Format;

// Gives the type letter of the number held, or '?' when the value is no number, so a wrong kind
// shows as a failed comparison rather than a null dereference.
char numberLetter(const pf::Value& v) {
  return v.number() ? v.number()->typeLetter() : '?';
}

// One of each kind. XML keeps dates to the second, so fractions are only asked of binary lists.
pf::Value everyKind(Format format) {
  // With XML the fraction is 0, so every date stays a whole second and equality after the round
  // trip can hold.
  const double fraction = format == Format::Binary ? 0.25 : 0;
  return pf::Dictionary{
      {"string", "a<b>&\"c\" 课程"},
      {"empty", ""},
      {"integer", -42LL},
      {"large", LLONG_MAX},
      {"real", 0.1},
      {"yes", true},
      {"no", false},
      {"date", pf::Date{1700000000 + fraction}},
      {"before1970", pf::Date{-1000000000 - fraction}},
      {"justBefore2001", pf::Date{978307198 + fraction}},
      {"data", pf::Data{0, 1, 2, 255}},
      {"emptyData", pf::Data{}},
      {"array", pf::Array{1LL, "two", pf::Array{}, pf::Dictionary{}}},
      {"dict", pf::Dictionary{{"inner", pf::Dictionary{{"x", 1.5}}}}},
  };
}

void putBigEndian(pf::Data& out, std::uint64_t v, int bytes) {
  // Writes the low `bytes` bytes of v, most significant first: v = 0x0102 with bytes = 4 gives 00
  // 00 01 02.
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A binary list of encoded objects, the first being the top; references inside them take 4 bytes.
pf::Data binaryList(const std::vector<pf::Data>& objects) {
  // The eight-byte header means the first object always starts at offset 8.
  pf::Data out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
  std::vector<std::uint64_t> offsets;
  for (const pf::Data& object : objects) {
    offsets.push_back(out.size());
    out.insert(out.end(), object.begin(), object.end());
  }
  // For objects of 9, 4 and 2 bytes, as in the cases below, the offsets are 8, 17 and 21 and the
  // table starts at 23.
  const std::uint64_t table = out.size();
  for (std::uint64_t offset : offsets) putBigEndian(out, offset, 4);
  // The 32-byte trailer: six zero bytes, the two sizes, then object count, top object index and
  // table offset as 8-byte numbers.
  out.insert(out.end(), 6, 0);
  out.push_back(4);  // offset size
  out.push_back(4);  // reference size
  putBigEndian(out, objects.size(), 8);
  putBigEndian(out, 0, 8);  // top object
  putBigEndian(out, table, 8);
  return out;
}

// `count` arrays, each holding the next; with `loop` the last holds the first.
pf::Data nestedBinary(std::uint32_t count, bool loop) {
  std::vector<pf::Data> objects(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const bool last = i + 1 == count;
    // Every array but the last holds one reference, to i + 1; the last holds none, or with loop a
    // reference back to 0, so nestedBinary(3, false) reads back as three nested arrays with the
    // innermost empty.
    objects[i].push_back(last && !loop ? 0xA0 : 0xA1);
    if (!last || loop) putBigEndian(objects[i], last ? 0 : i + 1, 4);
  }
  return binaryList(objects);
}

pf::Data bytesOf(const std::string& text) {
  return pf::Data(text.begin(), text.end());
}

class PropertyListFormatTest : public testing::TestWithParam<Format> {};

TEST_P(PropertyListFormatTest, RoundTripsEveryKind) {
  const pf::Value original = everyKind(GetParam());
  pf::ErrorPtr error;
  std::optional<pf::Data> data = PropertyList::dataWithPropertyList(original, GetParam(), &error);
  ASSERT_TRUE(data) << (error ? error->description() : "");
  Format detected{};
  // detected receives the format the reader recognised, which must match the one written.
  const pf::Value back = PropertyList::propertyListWithData(*data, &detected, &error);
  EXPECT_EQ(detected, GetParam());
  EXPECT_EQ(back, original) << back.description();
  // Besides equality, the number kinds must survive: an integer stays 'q', a real 'd' and a
  // boolean 'c'.
  EXPECT_EQ(numberLetter(back["integer"]), 'q');
  EXPECT_EQ(numberLetter(back["real"]), 'd');
  EXPECT_EQ(numberLetter(back["yes"]), 'c');
}

TEST_P(PropertyListFormatTest, RealsOutsideTheNumbersRoundTrip) {
  // NaN and both infinities must survive each format; NaN is checked with isnan because it never
  // equals itself.
  for (const double real : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    pf::ErrorPtr error;
    const auto data = PropertyList::dataWithPropertyList(pf::Value(pf::Number(real)), GetParam(), &error);
    ASSERT_TRUE(data) << real;
    const pf::Value back = PropertyList::propertyListWithData(*data, nullptr, &error);
    ASSERT_TRUE(back.isNumber()) << real;
    const double read = back.number()->doubleValue();
    if (std::isnan(real)) {
      EXPECT_TRUE(std::isnan(read));
    } else {
      EXPECT_EQ(read, real);
    }
  }
}

TEST_P(PropertyListFormatTest, WritesFilesAtomically) {
  pf_test::TemporaryFolder folder;
  const std::string path = folder.file("list.plist");
  pf::ErrorPtr error;
  // The first write makes the file exist, so the second one has to replace an existing file.
  ASSERT_TRUE(PropertyList::writeToFile(pf::Value(pf::Dictionary{{"v", 1}}), path, GetParam(), &error));
  ASSERT_TRUE(PropertyList::writeToFile(everyKind(GetParam()), path, GetParam(), &error))
      << error->description();
  EXPECT_EQ(PropertyList::propertyListWithContentsOfFile(path, &error), everyKind(GetParam()));

  // A value that cannot be written leaves the file as it was.
  EXPECT_FALSE(
      PropertyList::writeToFile(pf::Value(pf::Dictionary{{"v", pf::Null{}}}), path, GetParam(), &error));
  // The error argument may be left out, as here.
  EXPECT_EQ(PropertyList::propertyListWithContentsOfFile(path), everyKind(GetParam()));
  const auto entries = std::distance(std::filesystem::directory_iterator(folder.path()), {});
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListFormatTest, testing::Values(Format::Xml, Format::Binary),
                         [](const auto& info) { return info.param == Format::Xml ? "Xml" : "Binary"; });

TEST(PropertyListTest, MalformedInputAnswersNilAndAnError) {
  ASSERT_TRUE(PropertyList::dataWithPropertyList(everyKind(Format::Binary), Format::Binary));
  const pf::Data valid = *PropertyList::dataWithPropertyList(everyKind(Format::Binary), Format::Binary);
  // An opening plist tag followed by 100000 unclosed array tags; like the 100000-deep binary list,
  // such depth must be reported as corrupt.
  std::string deepXml = "<plist version=\"1.0\">";
  for (int i = 0; i < 100000; ++i) deepXml += "<array>";
  // The UTF-16 key case differs from the list accepted at the end of this test only in its key
  // object, whose text holds a NUL.
  const std::pair<const char*, pf::Data> cases[] = {
      {"empty", {}},
      {"text", bytesOf("not a property list")},
      {"truncated binary", pf::Data(valid.begin(), valid.begin() + valid.size() / 2)},
      {"unbalanced xml", bytesOf("<plist><dict><key>a</key><string>x</dict></plist>")},
      {"deep xml", bytesOf(deepXml)},
      {"deep binary", nestedBinary(100000, false)},
      {"looping binary", nestedBinary(3, true)},
      {"NUL in a UTF-16 key",
       binaryList({{0xD1, 0, 0, 0, 1, 0, 0, 0, 2}, {0x63, 0, 'a', 0, 0, 0, 'b'}, {0x51, 'x'}})},
  };
  for (const auto& [name, data] : cases) {
    pf::ErrorPtr error;
    // Each malformed input must give nil together with a read-corrupt error in NSCocoaErrorDomain.
    EXPECT_TRUE(PropertyList::propertyListWithData(data, nullptr, &error).isNil()) << name;
    ASSERT_TRUE(error) << name;
    EXPECT_EQ(error->domain(), "NSCocoaErrorDomain");
    EXPECT_EQ(error->code(), PropertyList::kReadCorruptError) << name;
  }
  // The same builders give a readable list when the nesting is shallow and ends, or when the key
  // is ordinary, so each case above fails for the reason it names.
  EXPECT_EQ(PropertyList::propertyListWithData(nestedBinary(3, false)),
            pf::Value(pf::Array{pf::Value(pf::Array{pf::Value(pf::Array{})})}));
  EXPECT_EQ(PropertyList::propertyListWithData(
                binaryList({{0xD1, 0, 0, 0, 1, 0, 0, 0, 2}, {0x53, 'a', '-', 'b'}, {0x51, 'x'}})),
            pf::Value(pf::Dictionary{{"a-b", "x"}}));
}

TEST_P(PropertyListFormatTest, DamagedBytesNeverCrash) {
  ASSERT_TRUE(PropertyList::dataWithPropertyList(everyKind(GetParam()), GetParam()));
  const pf::Data valid = *PropertyList::dataWithPropertyList(everyKind(GetParam()), GetParam());
  // The fixed seed 7 makes the damage the same on every run.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    pf::Data damaged = valid;
    // One to four random bytes change per round, and every third round the data is also cut to a
    // random shorter length, possibly empty.
    for (int hits = 1 + round % 4; hits > 0; --hits) damaged[random() % damaged.size()] = random() & 0xFF;
    if (round % 3 == 0) damaged.resize(random() % damaged.size());
    pf::ErrorPtr error;
    const pf::Value value = PropertyList::propertyListWithData(damaged, nullptr, &error);
    // Any value may come back, but a nil result must carry an error.
    EXPECT_TRUE(!value.isNil() || error) << "round " << round;
  }
}

TEST(PropertyListTest, RefusesValuesTheFormatCannotHold) {
  // An array that holds itself through a shared pointer.
  const auto self = std::make_shared<pf::Array>();
  self->push_back(pf::Value(self));
  const std::pair<const char*, pf::Value> cases[] = {
      {"null marker", pf::Value(pf::Null{})},
      {"object", pf::Value(std::make_shared<pf::Error>("D", 1))},
      {"nil", pf::Value()},
      {"unsigned above signed range", pf::Value(ULLONG_MAX)},
      {"NUL in string", pf::Value(std::string("a\0b", 3))},
      {"broken UTF-8", pf::Value("\xc3\x28")},
      {"date after 2069", pf::Value(pf::Date{1e10})},
      {"container holding itself", pf::Value(self)},
  };
  for (const auto& [name, value] : cases) {
    // Each bad value is wrapped in an array, so it must be refused from inside a container, not
    // only at the top.
    const pf::Value wrapped(pf::Array{value});
    pf::ErrorPtr error;
    EXPECT_FALSE(PropertyList::dataWithPropertyList(wrapped, Format::Binary, &error)) << name;
    ASSERT_TRUE(error) << name;
    EXPECT_EQ(error->code(), PropertyList::kWriteInvalidError) << name;
    EXPECT_FALSE(PropertyList::isValidPropertyList(wrapped)) << name;
  }
  // A key holding a byte that is not valid UTF-8 is refused too.
  EXPECT_FALSE(PropertyList::isValidPropertyList(pf::Value(pf::Dictionary{{"bad\xff", 1}})));
  EXPECT_TRUE(PropertyList::isValidPropertyList(everyKind(Format::Binary)));
  // Emptying the array breaks the shared_ptr cycle, so it can be freed when the last outside
  // pointer goes.
  self->clear();
}

TEST(PropertyListTest, FileErrors) {
  pf_test::TemporaryFolder folder;
  pf::ErrorPtr error;
  // A missing file reads as nil with a no-such-file error; a write into a folder that does not
  // exist fails with a write error whose text names the file.
  EXPECT_TRUE(PropertyList::propertyListWithContentsOfFile(folder.file("missing.plist"), &error).isNil());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), PropertyList::kFileNoSuchFileError);
  EXPECT_FALSE(PropertyList::writeToFile(pf::Value(pf::Array{}), folder.file("no/such/folder.plist"),
                                         Format::Xml, &error));
  EXPECT_EQ(error->code(), PropertyList::kFileWriteUnknownError);
  EXPECT_NE(error->localizedDescription().find("folder.plist"), std::string::npos);
}

}  // namespace
