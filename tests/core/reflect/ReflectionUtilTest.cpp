/*
 * Tests the reflection helpers and a few string helpers. The reflection helpers map declared type
 * names to numeric type codes and build a property dictionary for a class by walking it and its
 * superclasses. They also read text into typed values, assign those values through property
 * accessors, and keep a per-thread registry of array element types. The string helpers turn
 * property names into column names and detect null, empty or blank text. Two fixture classes
 * declare their properties through the class builder, and the fixture registers the subclass
 * before each test so that lookups by class name can find it.
 */
#include "core/reflect/ReflectionUtil.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/util/StringUtil.h"
#include "platform/foundation/Error.h"
#include "platform/runtime/ClassBuilder.h"

namespace core {

namespace {

// Base fixture class with one property of each basic kind the reading tests need: an optional
// string, an int, a bool and a read-only string. The read-only string's default value lets a test
// see that text assignment leaves it untouched.
class ReflectedItem : public pf::Object {
  PF_OBJECT(ReflectedItem, pf::Object)
  std::optional<std::string> title;
  int count = 0;
  bool active = false;
  std::string code = "fixed";

  // Each macro registers one member under its own name; PF_READONLY registers code so that its
  // dictionary entry reports readonly.
  static void declareProperties(pf::ClassBuilder<ReflectedItem>& b) {
    PF_PROPERTY(b, title);
    PF_PROPERTY(b, count);
    PF_PROPERTY(b, active);
    PF_READONLY(b, code);
  }
};

// Subclass that covers the remaining type names: wider integers, two containers, an object
// reference, a Value member, an optional date and number, a dictionary and narrow numeric types.
// It also reuses the base property name count for a double member, so tests can see which
// declaration the merged dictionary keeps.
class ReflectedGroup : public ReflectedItem {
  PF_OBJECT(ReflectedGroup, ReflectedItem)
  double countAsReal = 0;
  long long total = 0;
  std::vector<std::shared_ptr<ReflectedItem>> items;
  std::vector<std::string> tags;
  std::shared_ptr<ReflectedItem> parent;
  pf::Value anything;
  std::optional<pf::Date> created;
  std::optional<pf::Number> score;
  pf::DictionaryPtr extra;
  float rate = 0;
  char letter = 0;
  unsigned char level = 0;

  static void declareProperties(pf::ClassBuilder<ReflectedGroup>& b) {
    // PropertyDictionaryWalksTheClassChain expects the count entry to stay the base's int (i, code
    // 6). SetValuesFromText shows that text read that way lands in countAsReal.
    b.property("count", &ReflectedGroup::countAsReal);  // redeclared with another type
    PF_PROPERTY(b, total);
    // The third argument names the type explicitly, so this vector reports NSMutableArray (code
    // 201), while tags, declared by macro, reports NSArray.
    b.property("items", &ReflectedGroup::items, "NSMutableArray");
    PF_PROPERTY(b, tags);
    PF_PROPERTY(b, parent);
    PF_PROPERTY(b, anything);
    PF_PROPERTY(b, created);
    PF_PROPERTY(b, score);
    PF_PROPERTY(b, extra);
    PF_PROPERTY(b, rate);
    PF_PROPERTY(b, letter);
    PF_PROPERTY(b, level);
  }
};

class ReflectionUtilTest : public testing::Test {
 protected:
  // Runs before each test, so the lookups by the name ReflectedGroup find a registered class.
  void SetUp() override { pf::registerClass<ReflectedGroup>(); }
};

// The table shows that c and B share code 1, mutable and immutable dictionaries share 200, and
// arrays share 201. Any other name, whether @, a plain class name, an underscore-prefixed string
// class or a struct encoding, gets 202.
TEST_F(ReflectionUtilTest, TypeCodeTable) {
  const std::pair<const char*, unsigned> cases[] = {
      {"c", 1},       {"B", 1},         {"C", 3},          {"s", 4},        {"S", 5},
      {"i", 6},       {"I", 7},         {"l", 8},          {"L", 9},        {"q", 10},
      {"Q", 11},      {"f", 12},        {"d", 13},         {"NSDate", 100}, {"NSNumber", 101},
      {"NSString", 102}, {"NSDictionary", 200}, {"NSMutableDictionary", 200}, {"NSArray", 201},
      {"NSMutableArray", 201}, {"@", 202}, {"ReflectedItem", 202}, {"__NSCFString", 202}, {"{CGRect=dddd}", 202},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(ReflectionUtil::typeCodeForTypeName(name), code) << name;
  // Only these two codes are checked: 13, the code for d, is primitive, and 100, the code for
  // NSDate, is not.
  EXPECT_TRUE(ReflectionUtil::isPrimitiveTypeCode(13));
  EXPECT_FALSE(ReflectionUtil::isPrimitiveTypeCode(100));
}

// The subclass dictionary must hold the properties of both classes, with one entry per name and
// each entry keeping its type name, code and readonly flag.
TEST_F(ReflectionUtilTest, PropertyDictionaryWalksTheClassChain) {
  PropertyDictionaryPtr dic = ReflectionUtil::propertyDictionaryForClassName("ReflectedGroup");
  ASSERT_TRUE(dic);
  const std::tuple<const char*, const char*, unsigned> cases[] = {
      {"title", "NSString", 102}, {"count", "i", 6},          {"active", "c", 1},     {"code", "NSString", 102},
      {"total", "q", 10},         {"items", "NSMutableArray", 201}, {"tags", "NSArray", 201},
      {"parent", "ReflectedItem", 202}, {"anything", "@", 202}, {"created", "NSDate", 100},
      {"score", "NSNumber", 101}, {"extra", "NSDictionary", 200}, {"rate", "f", 12},
      {"letter", "c", 1},         {"level", "C", 3},
  };
  // The size proves that the redeclared count added no second entry. The base has 4 names, and the
  // subclass declares 12 of which count is a duplicate, so 4 + 11 gives 15.
  EXPECT_EQ(dic->size(), std::size(cases));
  for (const auto& [name, typeName, code] : cases) {
    auto it = dic->find(name);
    ASSERT_NE(it, dic->end()) << name;
    EXPECT_EQ(it->second.typeName, typeName) << name;
    EXPECT_EQ(it->second.typeCode, code) << name;
  }
  EXPECT_TRUE(dic->at("code").readonly);
  EXPECT_FALSE(dic->at("title").readonly);
  // An unknown class gives a null pointer rather than an empty dictionary.
  EXPECT_EQ(ReflectionUtil::propertyDictionaryForClassName("NoSuchClass"), nullptr);
  // Comparing the shared pointers checks identity, so a second lookup must return the same
  // dictionary object.
  EXPECT_EQ(dic, ReflectionUtil::propertyDictionaryForClassName("ReflectedGroup")) << "cached";
}

TEST_F(ReflectionUtilTest, ValueFromString) {
  struct Case {
    const char* text;
    unsigned code;
    pf::Value expected;
  };
  // Numeric readings take the leading number and ignore the rest, so 12abc reads 12 and abc reads
  // 0. 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so the expected value
  // requires a whole 64-bit parse for code 10. Codes 100, 101 and 0 give an empty Value.
  const Case cases[] = {
      {"12abc", 6, pf::Value(12)},
      {"abc", 6, pf::Value(0)},
      {"  -7", 4, pf::Value(-7)},
      {"YES", 1, pf::Value(true)},
      {"true", 1, pf::Value(true)},
      {"0", 1, pf::Value(false)},
      {"no", 1, pf::Value(false)},
      {"9007199254740993", 10, pf::Value(9007199254740993LL)},
      {"2.5x", 13, pf::Value(2.5)},
      {"1.5", 12, pf::Value(1.5f)},
      {"A", 3, pf::Value('A')},
      {"text", 102, pf::Value("text")},
      {"1700000000000", 100, pf::Value()},
      {"1", 101, pf::Value()},
      {"x", 0, pf::Value()},
  };
  for (const Case& c : cases) {
    pf::Value v = ReflectionUtil::valueFromString(c.text, c.code);
    EXPECT_EQ(v, c.expected) << c.text << " as " << c.code;
    // Besides equality, the width of the stored number is checked through its type letter, so 1.5
    // read with code 12 must hold a float rather than a double.
    if (c.expected.isNumber()) {
      ASSERT_TRUE(v.isNumber()) << c.text;
      EXPECT_EQ(v.number()->typeLetter(), c.expected.number()->typeLetter()) << c.text;
    }
  }
}

// Text values go through each property's entry in the merged dictionary. Unknown keys such as
// nothing are passed over, and the remaining keys are still applied.
TEST_F(ReflectionUtilTest, SetValuesFromText) {
  ReflectedGroup group;
  ReflectionUtil::setValuesForKeysWithTextDictionary(
      group, {{"title", "Algebra"}, {"count", "3.75"}, {"total", "12abc"}, {"active", "Y"}, {"nothing", "1"},
              {"code", "changed"}, {"created", "1000"}});
  EXPECT_EQ(group.title, "Algebra");
  // The superclass entry decides the reading (an int); the subclass's accessor stores it.
  EXPECT_EQ(group.countAsReal, 3.0);
  EXPECT_EQ(group.total, 12);
  EXPECT_TRUE(group.active);
  EXPECT_EQ(group.code, "fixed") << "read-only";
  EXPECT_FALSE(group.created) << "dates have no text reading";
}

// setArrayType records the element class for items on this thread. The pair looked up afterwards
// carries that class name, code 202 as for any class name, and a key joining class and property
// with a dot.
TEST_F(ReflectionUtilTest, ElementTypeRegistryIsPerThread) {
  ReflectionUtil::setArrayType("ReflectedItem", "items", "ReflectedGroup");
  EXPECT_EQ(ReflectionUtil::propPairWithPropName("items", "ReflectedGroup").typeName(), "ReflectedItem");
  EXPECT_EQ(ReflectionUtil::propPairWithPropName("items", "ReflectedGroup").typeCode(), 202u);
  EXPECT_EQ(ReflectionUtil::propPairWithPropName("items", "ReflectedGroup").propKey(), "ReflectedGroup.items");

  std::string otherThreadMessage;
  // A fresh thread sees no registration, so the same lookup throws ContractViolation there. The
  // message is captured and checked after join.
  std::thread([&] {
    try {
      ReflectionUtil::propPairWithPropName("items", "ReflectedGroup");
    } catch (const pf::ContractViolation& e) {
      otherThreadMessage = e.what();
    }
  }).join();
  EXPECT_EQ(otherThreadMessage, "You must set array type name for prop named items of class ReflectedGroup!");
}

// setArrayType refuses three inputs: a class with no dictionary, a property that is not an array
// (title) and a property that does not exist. The last two share one message, and all three use
// the same exception name.
TEST_F(ReflectionUtilTest, ElementTypeRegistryMessages) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"items", "Missing", "Can not found prop dic for className: Missing."},
      {"title", "ReflectedGroup", "Can not found array prop named title of class ReflectedGroup."},
      {"absent", "ReflectedGroup", "Can not found array prop named absent of class ReflectedGroup."},
  };
  for (const auto& [prop, cls, message] : cases) {
    try {
      ReflectionUtil::setArrayType("ReflectedItem", prop, cls);
      ADD_FAILURE() << "no exception for " << prop;
    } catch (const pf::ContractViolation& e) {
      EXPECT_STREQ(e.what(), message);
      EXPECT_EQ(e.name(), "NSInternalInconsistencyException");
    }
  }
}

// getPropTypeWithName gives the declared type name and falls back to @ for a name the class lacks.
// getIvarTypeWithName gives the encoding form, in which an object type is @ followed by its quoted
// class name.
TEST_F(ReflectionUtilTest, TypeNamesOfMembers) {
  const pf::Class& cls = ReflectedGroup::staticClass();
  EXPECT_EQ(ReflectionUtil::getPropTypeWithName("tags", cls), "NSArray");
  EXPECT_EQ(ReflectionUtil::getPropTypeWithName("anything", cls), "@");
  EXPECT_EQ(ReflectionUtil::getPropTypeWithName("none", cls), "@");
  EXPECT_EQ(ReflectionUtil::getIvarTypeWithName("total", cls), "q");
  EXPECT_EQ(ReflectionUtil::getIvarTypeWithName("title", cls), "@\"NSString\"");
  // For a struct encoding, the name is the text between the opening brace and the first =, so
  // nested members are dropped. A plain name comes back unchanged.
  EXPECT_EQ(ReflectionUtil::classNameForEncodingType("{CGRect={CGPoint=dd}{CGSize=dd}}"), "CGRect");
  EXPECT_EQ(ReflectionUtil::classNameForEncodingType("NSString"), "NSString");
  // Class equality is exact: a subclass does not equal its superclass.
  EXPECT_TRUE(ReflectionUtil::areEqualsWithClasses(cls, ReflectedGroup::staticClass()));
  EXPECT_FALSE(ReflectionUtil::areEqualsWithClasses(cls, ReflectedItem::staticClass()));
}

// Each uppercase letter becomes an underscore plus its lowercase form, except at the start where
// it is only lowercased, so URL gives u_r_l and Name gives name. Digits and existing underscores
// pass through unchanged.
TEST(StringUtilTest, ColumnNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"courseId", "course_id"}, {"URL", "u_r_l"}, {"Name", "name"},
      {"lastModifyTime", "last_modify_time"}, {"sco2_id", "sco2_id"}, {"a", "a"},
  };
  for (const auto& [prop, column] : cases) EXPECT_EQ(StringUtil::dbColumnNameWithString(prop), column);
  // The block checks the message and then rethrows, so EXPECT_THROW verifies the exception type as
  // well as its text.
  EXPECT_THROW(
      {
        try {
          StringUtil::dbColumnNameWithString("");
        } catch (const pf::ContractViolation& e) {
          EXPECT_STREQ(e.what(), "Parse propName can not be null or empty.");
          throw;
        }
      },
      pf::ContractViolation);
}

// isNullOrEmpty is true only for no value or zero length. isBlank also accepts spaces and tabs,
// but a newline counts as content.
TEST(StringUtilTest, NullEmptyAndBlank) {
  EXPECT_TRUE(StringUtil::isNullOrEmpty(std::nullopt));
  EXPECT_TRUE(StringUtil::isNullOrEmpty(""));
  EXPECT_FALSE(StringUtil::isNullOrEmpty(" "));
  EXPECT_TRUE(StringUtil::isBlank(std::nullopt));
  EXPECT_TRUE(StringUtil::isBlank(" \t "));
  EXPECT_FALSE(StringUtil::isBlank(" \n "));
  EXPECT_FALSE(StringUtil::isBlank(" x "));
}

}  // namespace

}  // namespace core
