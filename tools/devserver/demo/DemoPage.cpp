/*
 * Reads paging from the call's JSON "page" parameter and cuts the rows into the page shape the
 * methods answer with. fromCall comes first, because answer slices by the pageNo, pageSize and
 * autoCount it sets.
 */
#include "tools/devserver/demo/DemoPage.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace devserver {

DemoPage DemoPage::fromCall(const OpenCall& call) {
  DemoPage page;
  const auto it = call.parameters.find("page");
  if (it == call.parameters.end()) return page;
  // Parsed without exceptions: text that is no JSON gives a discarded value, which is not an
  // object, so the defaults hold.
  const nlohmann::json asked = nlohmann::json::parse(it->second, nullptr, false);
  if (!asked.is_object()) return page;
  const nlohmann::json& number = asked.value("pageNo", nlohmann::json());
  const nlohmann::json& size = asked.value("pageSize", nlohmann::json());
  // Bounded so that the first row's index cannot overflow.
  if (number.is_number_integer() && number.get<long long>() >= 1) {
    page.pageNo = std::min(number.get<long long>(), kMaxPageNo);
  }
  if (size.is_number_integer() && size.get<long long>() >= 1) {
    page.pageSize = std::min(size.get<long long>(), kMaxPageSize);
  }
  const nlohmann::json& autoCount = asked.value("autoCount", nlohmann::json());
  if (autoCount.is_boolean()) page.autoCount = autoCount.get<bool>();
  return page;
}

OpenAnswer DemoPage::answer(const nlohmann::json& allRows) const {
  return answer(static_cast<long long>(allRows.size()), [&allRows](long long i) { return allRows[static_cast<std::size_t>(i)]; });
}

OpenAnswer DemoPage::answer(long long total, const std::function<nlohmann::json(long long)>& row) const {
  nlohmann::json rows = nlohmann::json::array();
  // Example: pageNo 3 with pageSize 20 gives rows 40 to 59, and a first at or past total gives an
  // empty rows array. The bounds keep first below 999999 × 500.
  const long long first = (pageNo - 1) * pageSize;
  for (long long i = first; i < total && i < first + pageSize; ++i) rows.push_back(row(i));
  nlohmann::json page = {{"pageNo", pageNo},   {"pageSize", pageSize}, {"autoCount", autoCount},
                         {"autoPaging", true}, {"rows", rows}};
  // As the platform's server: it counts only when asked to.
  if (autoCount) page["total"] = total;
  // Invalid UTF-8 in the rows is replaced rather than making dump throw.
  return OpenAnswer::json(page.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace devserver
