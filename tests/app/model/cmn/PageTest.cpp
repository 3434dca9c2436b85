/*
 * Checks the paging model and a small companion type. It covers a fresh Page's defaults, the
 * paging arithmetic at the default size of 20, the degenerate zero size and page zero, and a JSON
 * round trip in which the request carries the settings and the answer fills rows and total. The
 * app classes and the array type of rows are registered before parsing, because the reflection
 * lookup needs them.
 */
#include <gtest/gtest.h>

#include "app/model/AppClasses.h"
#include "app/model/cmn/Page.h"
#include "app/model/cmn/SelectedObject.h"
#include "core/json/JsonUtil.h"
#include "core/reflect/ReflectionUtil.h"
#include "platform/foundation/JsonSerialization.h"

namespace app {

namespace {

TEST(Page, NewPageHasTheDefaults) {
  Page page;
  EXPECT_EQ(page.pageNo, 1u);
  EXPECT_EQ(page.pageSize, 20u);
  EXPECT_TRUE(page.autoCount);
  EXPECT_TRUE(page.autoPaging);
  EXPECT_EQ(page.rows, nullptr);
  EXPECT_EQ(page.total, 0);
  EXPECT_EQ(page.totalPages(), 0u);
  EXPECT_FALSE(page.hasNextPage());
  EXPECT_FALSE(page.hasPrePage());
  EXPECT_EQ(page.nextPage(), 1u);
  EXPECT_EQ(page.prePage(), 1u);
  EXPECT_EQ(page.firstInCurrPage(), 1u);
}

// One row of the paging table: the inputs total and pageNo, then each value expected from them at
// the default page size of 20.
struct PagingCase {
  long long total;
  std::uint32_t pageNo;
  std::uint32_t totalPages;
  bool hasNext;
  bool hasPre;
  std::uint32_t nextPage;
  std::uint32_t prePage;
  std::uint32_t firstInCurrPage;
};

TEST(Page, PagingArithmetic) {
  // A page past the end keeps its number: at total 40, page 3 reports two pages, nextPage 3 and
  // prePage 2. Page p starts at row (p - 1) * 20 + 1, so page 2 starts at 21, and total 41 needs a
  // third page.
  const PagingCase cases[] = {
      {0, 1, 0, false, false, 1, 1, 1},  {40, 1, 2, true, false, 2, 1, 1}, {40, 2, 2, false, true, 2, 1, 21},
      {40, 3, 2, false, true, 3, 2, 41}, {41, 1, 3, true, false, 2, 1, 1}, {41, 2, 3, true, true, 3, 1, 21},
      {41, 3, 3, false, true, 3, 2, 41}, {1, 1, 1, false, false, 1, 1, 1}, {20, 1, 1, false, false, 1, 1, 1},
      {21, 1, 2, true, false, 2, 1, 1},
  };
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "total " << c.total << ", page " << c.pageNo);
    Page page;
    page.total = c.total;
    page.pageNo = c.pageNo;
    EXPECT_EQ(page.totalPages(), c.totalPages);
    EXPECT_EQ(page.hasNextPage(), c.hasNext);
    EXPECT_EQ(page.hasPrePage(), c.hasPre);
    EXPECT_EQ(page.nextPage(), c.nextPage);
    EXPECT_EQ(page.prePage(), c.prePage);
    EXPECT_EQ(page.firstInCurrPage(), c.firstInCurrPage);
  }
}

// Page zero gives prePage 0 rather than a wrapped unsigned value, and its first row stays 1.
TEST(Page, DegeneratePagesDoNotDivideByZeroOrWrap) {
  Page noSize;
  noSize.pageSize = 0;
  noSize.total = 10;
  EXPECT_EQ(noSize.totalPages(), 0u);
  EXPECT_FALSE(noSize.hasNextPage());

  Page pageZero;
  pageZero.pageNo = 0;
  pageZero.total = 10;
  EXPECT_EQ(pageZero.prePage(), 0u);
  EXPECT_EQ(pageZero.firstInCurrPage(), 1u);
}

TEST(Page, TravelsAsJsonWithItsSettingsAndComesBackWithRowsAndTotal) {
  registerAppClasses();
  auto page = std::make_shared<Page>();
  page->pageNo = 2;
  page->autoCount = false;
  const std::string json = JsonUtil::jsonStringWithObject(pf::Value(pf::ObjectPtr(page))).value_or("");
  const pf::Value sent = pf::JsonSerialization::JSONObjectWithString(json);
  EXPECT_EQ(sent["pageNo"].intValue(), 2) << json;
  EXPECT_EQ(sent["pageSize"].intValue(), 20) << json;
  EXPECT_FALSE(sent["autoCount"].boolValue()) << json;
  EXPECT_TRUE(sent["autoPaging"].boolValue()) << json;
  // Computed values are the client's own and stay out of the request.
  EXPECT_TRUE(sent["totalPages"].isNil()) << json;

  // The arguments run element class, property, owning class, so the rows of a parsed Page become
  // Page objects, as the nested pageNo 7 shows.
  ReflectionUtil::setArrayType("Page", "rows", "Page");
  auto answer =
      JsonUtil::objectFromJsonString(R"({"total": 41, "pageNo": 3, "rows": [{"pageNo": 7}]})", "Page")
          .objectAs<Page>();
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->total, 41);
  // Total 41 at the default size of 20 makes three pages, so page 3 is the last.
  EXPECT_FALSE(answer->hasNextPage());
  ASSERT_NE(answer->rows, nullptr);
  ASSERT_EQ(answer->rows->size(), 1u);
  EXPECT_EQ(answer->rows->front().objectAs<Page>()->pageNo, 7u);
}

TEST(SelectedObject, StartsUnselectedAroundItsValue) {
  SelectedObject item(pf::Value(std::string("course-1")));
  EXPECT_FALSE(item.selected);
  EXPECT_EQ(item.value, pf::Value("course-1"));
}

}  // namespace

}  // namespace app
