// The demo's paged answers: the asked page's share of the rows, and the total only when the call
// asked to count it, as the platform's server does.

#include "tools/devserver/demo/DemoPage.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace app {

namespace {

// Catches: a stand-in that always sends the total, so no test can see a list lose it on a load-more.
TEST(DemoPage, TheTotalIsSentOnlyWhenTheCallAskedToCount) {
  struct Case {
    const char* page;
    bool total;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {R"({"pageNo": 1, "pageSize": 2, "autoCount": true})", true, {1, 2}},
      {R"({"pageNo": 2, "pageSize": 2, "autoCount": false})", false, {3, 4}},
      {R"({"pageNo": 3, "pageSize": 2})", true, {5}},
  };
  const nlohmann::json all = {1, 2, 3, 4, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    devserver::OpenCall call;
    call.parameters["page"] = c.page;
    const auto answer = nlohmann::json::parse(devserver::DemoPage::fromCall(call).answer(all).body);
    EXPECT_EQ(answer.contains("total"), c.total);
    if (c.total) EXPECT_EQ(answer["total"], 5);
    EXPECT_EQ(answer["rows"], nlohmann::json(c.rows));
  }
}

}  // namespace

}  // namespace app
