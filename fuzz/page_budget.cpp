// Pages and style sheets against the page's one budget: any bytes read as a page (after a line
// "--sheet--", a sheet it links), laid out at two widths and drawn, must end within the CPU time
// the budget gives its reading and its layouts, with a margin for the sanitizers and for what is
// bounded by the page's size alone (parsing, drawing); its memory is held by the fuzzer's limits
// (scripts/fuzz). A pass that does not ask the budget, fed a page that makes it work, fails here.

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/web/PageDocument.h"

namespace {

// The budget of each reading and layout, and what the sanitizers and size-bounded work add to it.
constexpr double kPageBudgetSeconds = 0.25;
constexpr double kPageBudgetSanitizerFactor = 3;
constexpr double kPageBudgetSizeBoundSeconds = 1.5;
// One reading and two layouts.
constexpr int kPageBudgetParts = 3;
// What the page's reading may make: a few times a page of the web view's bound.
constexpr std::size_t kPageBudgetReadingBytes = 8 << 20;

double pageBudgetThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void pageBudgetDraw(const pf::PageDocument& page) {
  static const auto bitmap = pf::Bitmap::create(160, 240);
  pf::GraphicsContext context(bitmap, 0.5);
  page.draw(context, pf::Rect(0, 0, 320, 480));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string kSheetMark = "\n--sheet--\n";
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> sheets;
  if (const auto at = bytes.find(kSheetMark); at != std::string::npos) {
    sheets.emplace("http://127.0.0.1/lecture/s.css", bytes.substr(at + kSheetMark.size()));
    bytes = "<link rel=stylesheet href=s.css>" + bytes.substr(0, at);
  }
  pf::PageLimits limits;
  limits.layoutSeconds = kPageBudgetSeconds;
  limits.maxReadingBytes = kPageBudgetReadingBytes;
  const double start = pageBudgetThreadSeconds();
  {
    pf::PageDocument page(pf::PageSource::read(bytes, limits), "http://127.0.0.1/lecture/page.html",
                          std::move(sheets), limits);
    page.layOut(320, 480);
    pageBudgetDraw(page);
    page.layOut(980, 480);
    (void)page.text();
  }
  const double spent = pageBudgetThreadSeconds() - start;
  const double allowed =
      kPageBudgetParts * kPageBudgetSeconds * kPageBudgetSanitizerFactor + kPageBudgetSizeBoundSeconds;
  if (spent > allowed) {
    std::fprintf(stderr, "a page took %.2f s of CPU, past its budget's %.2f s: a pass that does not ask the budget\n",
                 spent, allowed);
    std::abort();
  }
  return 0;
}
