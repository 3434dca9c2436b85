/*
 * Derives the paging figures from pageNo, pageSize and total, and publishes them to the runtime as
 * computed properties beside the stored ones. Each derived value is wrapped in a pf::Number, with
 * the type code "c" for the yes/no answers and "I" for the counts.
 */
#include "app/model/cmn/Page.h"

namespace app {

std::uint32_t Page::totalPages() const {
  if (pageSize == 0 || total <= 0) return 0;
  const long long size = pageSize;
  // Rounds up in signed 64 bits: a total of 45 with pageSize 20 gives 2 + 1 = 3 pages, and a total
  // of 40 gives exactly 2.
  return static_cast<std::uint32_t>(total / size + (total % size > 0 ? 1 : 0));
}

bool Page::hasNextPage() const {
  // Both sides are widened so pageNo + 1 cannot wrap; with 3 pages, page 2 has a next page and
  // page 3 does not (3 >= 4 fails).
  return std::uint64_t{totalPages()} >= std::uint64_t{pageNo} + 1;
}

bool Page::hasPrePage() const {
  // Page 0 also answers true, so prePage checks pageNo > 0 and keeps it at 0 rather than wrapping.
  return pageNo != 1;
}

std::uint32_t Page::nextPage() const {
  return hasNextPage() ? pageNo + 1 : pageNo;
}

std::uint32_t Page::prePage() const {
  return hasPrePage() && pageNo > 0 ? pageNo - 1 : pageNo;
}

std::uint32_t Page::firstInCurrPage() const {
  // Page 3 of size 20 starts at row (3 - 1) * 20 + 1 = 41; page 0 is treated like page 1.
  return pageNo == 0 ? 1 : (pageNo - 1) * pageSize + 1;
}

void Page::keepCountedTotal(bool askedToCount, long long countedBefore) {
  // A counted answer keeps its own total, even 0.
  if (!askedToCount && total == 0) total = countedBefore;
}

void Page::declareProperties(pf::ClassBuilder<Page>& b) {
  PF_PROPERTY(b, pageNo);
  PF_PROPERTY(b, pageSize);
  PF_PROPERTY(b, autoCount);
  PF_PROPERTY(b, autoPaging);
  PF_PROPERTY(b, rows);
  PF_PROPERTY(b, total);
  b.computed("totalPages", "I", [](const Page& p) { return pf::Value(pf::Number(p.totalPages())); });
  b.computed("hasNextPage", "c", [](const Page& p) { return pf::Value(pf::Number(p.hasNextPage())); });
  b.computed("hasPrePage", "c", [](const Page& p) { return pf::Value(pf::Number(p.hasPrePage())); });
  b.computed("nextPage", "I", [](const Page& p) { return pf::Value(pf::Number(p.nextPage())); });
  b.computed("prePage", "I", [](const Page& p) { return pf::Value(pf::Number(p.prePage())); });
  b.computed("firstInCurrPage", "I",
             [](const Page& p) { return pf::Value(pf::Number(p.firstInCurrPage())); });
}

}  // namespace app
