/*
 * Checks reading objects from XML by reflection. Attribute values are set on properties of the
 * named class according to each property's type. Child elements either add to the same object or,
 * when they carry elementType, build an array property. Unknown class names raise a contract
 * fault. The test classes are registered before each test, and readCourse parses a string and
 * reads its root as a MappedCourse.
 */
#include "core/db/XmlElementReflection.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/Error.h"
#include "tests/core/db/MappingTestClasses.h"

namespace core {

namespace {

class XmlElementReflectionTest : public testing::Test {
 protected:
  // Registration comes before every test because the reader looks classes up by name.
  void SetUp() override { registerMappingTestClasses(); }

  static std::shared_ptr<MappedCourse> readCourse(const std::string& xml) {
    pf::ErrorPtr error;
    XmlElementPtr root = XmlElement::initWithXMLString(xml, &error);
    EXPECT_TRUE(root);
    // A parse failure is already reported by the EXPECT above; returning nullptr lets the caller's
    // ASSERT stop the test.
    if (!root) return nullptr;
    return std::dynamic_pointer_cast<MappedCourse>(
        XmlElementReflection::readObjectWithClassName(*root, "MappedCourse"));
  }
};

TEST_F(XmlElementReflectionTest, AttributesSetPropertiesByTypeCode) {
  // hours='12abc' is expected to read as 12, its leading digits, and the entity &amp; arrives
  // unescaped in title.
  auto course = readCourse(
      "<c courseId='c1' title='Fire &amp; safety' hours='12abc' required='YES' rate='0.5' "
      "lastModifyTime='3.25'"
      " sid='s1'/>");
  ASSERT_TRUE(course);
  EXPECT_EQ(course->courseId, "c1");
  EXPECT_EQ(course->title, "Fire & safety");
  EXPECT_EQ(course->hours, 12);
  EXPECT_TRUE(course->required);
  EXPECT_FLOAT_EQ(course->rate, 0.5f);
  EXPECT_DOUBLE_EQ(course->lastModifyTime, 3.25);
  EXPECT_EQ(course->sid, "s1");  // inherited
}

TEST_F(XmlElementReflectionTest, BooleanReadings) {
  // YES, true, 1 and ' y' read as true, including the value with a leading space; NO, false, 0 and
  // an empty value read as false.
  const std::vector<std::pair<std::string, bool>> cases = {{"YES", true}, {"true", true}, {"1", true},
                                                           {" y", true},  {"NO", false},  {"false", false},
                                                           {"0", false},  {"", false}};
  for (const auto& [text, expected] : cases) {
    auto course = readCourse("<c required='" + text + "'/>");
    ASSERT_TRUE(course) << "'" << text << "'";
    EXPECT_EQ(course->required, expected) << "'" << text << "'";
  }
}

TEST_F(XmlElementReflectionTest, AttributesNamingNoSettablePropertyAreSkipped) {
  // Neither a misspelled name nor a date, array or object property is set from an attribute, and
  // the one valid attribute after them is still applied.
  auto course = readCourse("<c titel='typo' startDate='2020-01-01' units='x' firstUnit='u' title='kept'/>");
  ASSERT_TRUE(course);
  EXPECT_EQ(course->title, "kept");
  EXPECT_EQ(course->startDate, pf::Date{});
  EXPECT_TRUE(course->units.empty());
  EXPECT_EQ(course->firstUnit, nullptr);
}

TEST_F(XmlElementReflectionTest, WrapperElementsFillTheSameObject) {
  // Child elements without elementType add their attributes to the same course at any depth, and
  // the comment and newline between them are passed over.
  auto course = readCourse(
      "<c courseId='c1'><names title='t'><more sid='s'/></names><!-- a comment -->\n<numbers "
      "hours='3'/></c>");
  ASSERT_TRUE(course);
  EXPECT_EQ(course->courseId, "c1");
  EXPECT_EQ(course->title, "t");
  EXPECT_EQ(course->sid, "s");
  EXPECT_EQ(course->hours, 3);
}

TEST_F(XmlElementReflectionTest, ContainerElementBuildsTheArrayProperty) {
  // elementType names the class of each child, so both a and b become MappedUnit whatever their
  // tags, and the container's own title attribute is not applied to the course.
  auto course = readCourse(
      "<c><units elementType='MappedUnit' title='ignored'><a name='one' seq='1'/><b name='two' "
      "seq='2'/></units></c>");
  ASSERT_TRUE(course);
  ASSERT_EQ(course->units.size(), 2u);
  EXPECT_EQ(course->units[0]->name, "one");
  EXPECT_EQ(course->units[1]->seq, 2);
  EXPECT_EQ(course->title, std::nullopt);
}

TEST_F(XmlElementReflectionTest, ContainerNamedLikeNoArrayPropertyChangesNothing) {
  // firstUnit is a single object, title is a string and lessons is no property at all, so none of
  // these containers may change the course.
  auto course = readCourse(
      "<c title='t'><firstUnit elementType='MappedUnit'><u name='x'/></firstUnit>"
      "<title elementType='MappedUnit'><u title='changed'/></title><lessons elementType='MappedUnit'/></c>");
  ASSERT_TRUE(course);
  EXPECT_EQ(course->title, "t");
  EXPECT_EQ(course->firstUnit, nullptr);
}

TEST_F(XmlElementReflectionTest, UnknownClassIsAContractFault) {
  XmlElementPtr root =
      XmlElement::initWithXMLString("<c><units elementType='NoSuchUnit'><u/></units></c>", nullptr);
  struct Case {
    std::function<void()> read;
    std::string message;
  };
  // The second case finds MappedCourse but fails on the elementType of its units container, so the
  // fault comes from the nested lookup.
  const std::vector<Case> cases = {
      {[&] { XmlElementReflection::readObjectWithClassName(*root, "NoSuchCourse"); },
       "Can not found class named NoSuchCourse !"},
      {[&] { XmlElementReflection::readObjectWithClassName(*root, "MappedCourse"); },
       "Can not found class named NoSuchUnit !"},
  };
  for (const Case& c : cases) {
    try {
      c.read();
      ADD_FAILURE() << "no fault: " << c.message;
    } catch (const pf::ContractViolation& fault) {
      EXPECT_EQ(std::string(fault.what()), c.message);
    }
  }
}

TEST_F(XmlElementReflectionTest, ReadObjectsTakesEveryChildElementInOrder) {
  // The text node between the two elements must not yield an entry.
  XmlElementPtr root = XmlElement::initWithXMLString("<list><u name='a'/>text<u name='b'/></list>", nullptr);
  ASSERT_TRUE(root);
  pf::ArrayPtr units = XmlElementReflection::readObjectsWithClassName(*root, "MappedUnit");
  ASSERT_TRUE(units);
  ASSERT_EQ(units->size(), 2u);
  ASSERT_TRUE((*units)[1].objectAs<MappedUnit>());
  EXPECT_EQ((*units)[1].objectAs<MappedUnit>()->name, "b");
}

}  // namespace

}  // namespace core
