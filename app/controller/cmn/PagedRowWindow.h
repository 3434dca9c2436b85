#pragma once
// Keeps a paged list's memory in step with what is shown. Rows far from the visible ones give up their
// data (the list's PagedRow is dropped); each keeps only its id, the page it came in and the height the
// table gave it, so the scroll position and the scroll bar stay as they were. When the learner
// scrolls back, the window asks for the page again, as loading more does, and puts each answered row
// back where the row of the same id stood: pages may have moved on the server meanwhile (new posts on
// top push every row down), so a row missing from its page is looked for on the neighbouring one,
// and one whose neighbours came back without it has gone and leaves the list (what is shown does not
// move). Until its page arrives a row shows a plain placeholder of its height: the learner keeps
// scrolling freely, as a list that stopped him would feel broken. A failed ask leaves the placeholders
// and is tried again, later and later, while the rows are near the screen.
//
// Main thread only; a page is asked for on a global queue.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Namespace.h"
#include "app/controller/cmn/PagedRow.h"
#include "platform/foundation/SharedFromThis.h"
#include "platform/runtime/Object.h"

namespace pf {
class TableView;
class TableViewCell;
}  // namespace pf

namespace app {

class Page;

class PagedRowWindow : public pf::SharedFromThis<PagedRowWindow> {
 public:
  using Fetch = std::function<std::shared_ptr<Page>(const std::shared_ptr<Page>& page)>;
  // How the window reaches a list's rows, whatever their class; a null row is one dropped.
  struct Rows {
    std::function<std::size_t()> count;
    std::function<std::shared_ptr<pf::Object>(std::size_t)> at;
    std::function<void(std::size_t, std::shared_ptr<pf::Object>)> put;
    std::function<void(std::size_t)> erase;
    std::function<std::optional<std::string>(const pf::Object&)> idOf;
  };

  // Rows kept with their data on either side of the visible ones, rounded out to whole pages.
  static constexpr long kMarginRows = 40;
  // Rows on either side of the visible ones whose data is asked back.
  static constexpr long kNearRows = 20;
  // Pages tried on either side before a row not found is taken as gone.
  static constexpr int kShiftTries = 3;
  static constexpr double kFirstRetry = 2;
  static constexpr double kLastRetry = 30;
  static constexpr char kPlaceholderIdentifier[] = "PagedRowPlaceholder";

  // The rows of a list that keeps them as optional vector of PagedRow, found by the id member.
  template <class Row>
  static Rows rowsOf(std::optional<std::vector<PagedRow<Row>>>& list, std::optional<std::string> Row::*id) {
    Rows rows;
    rows.count = [&list] { return list ? list->size() : 0; };
    rows.at = [&list](std::size_t row) {
      return (*list)[row].visit([](const std::shared_ptr<Row>& held) { return std::shared_ptr<pf::Object>(held); },
                                [] { return std::shared_ptr<pf::Object>(); });
    };
    rows.put = [&list](std::size_t row, std::shared_ptr<pf::Object> value) {
      (*list)[row] = std::dynamic_pointer_cast<Row>(std::move(value));
    };
    rows.erase = [&list](std::size_t row) { list->erase(list->begin() + static_cast<long>(row)); };
    rows.idOf = [id](const pf::Object& value) -> std::optional<std::string> {
      const auto* row = dynamic_cast<const Row*>(&value);
      return row ? row->*id : std::nullopt;
    };
    return rows;
  }

  // `fetch` answers the list's page call with its filters of now; none (or a null one) keeps every row.
  PagedRowWindow(Rows rows, std::weak_ptr<pf::TableView> table, std::function<Fetch()> fetch);

  // After a refresh: every row is the answer's, of that page.
  void restart(std::uint32_t pageNo, std::uint32_t pageSize);
  // After a load-more: the rows past those known came in that page.
  void appended(std::uint32_t pageNo, std::uint32_t pageSize);
  // After a scroll or a change of rows: drops the data of rows far from the visible ones and asks
  // back the page of a dropped row near them.
  void follow();

  // The height a dropped row had, which it keeps when its data comes back.
  std::optional<double> keptHeight(long row) const;
  // The plain cell a dropped row shows until its data is back.
  static std::shared_ptr<pf::TableViewCell> placeholderCell(pf::TableView& table);
  // Rows holding their data.
  std::size_t heldRows() const { return held_.size(); }
  // Whether a page is being asked back.
  bool isFetching() const { return fetching_; }

 private:
  struct Slot {
    std::string id;
    std::uint32_t page = 1;
    double height = -1;  // unknown until the row is dropped
  };
  struct Shown {
    long first = 0;
    long last = 0;
  };

  bool inStep() const;
  std::optional<Shown> shownRows(const pf::TableView& table) const;
  void dropFarRows(pf::TableView& table, const Shown& shown);
  std::optional<std::size_t> missingNear(const Shown& shown) const;
  void ask(std::size_t row);
  void answered(unsigned generation, std::size_t row, std::uint32_t pageNo, const std::shared_ptr<Page>& page);
  void place(std::size_t row, std::uint32_t pageNo, const Page& page);
  void moveOn(std::size_t row, std::uint32_t from, std::optional<std::uint32_t> to);
  void remove(std::size_t row);
  void retryLater();

  Rows rows_;
  std::weak_ptr<pf::TableView> table_;
  std::function<Fetch()> fetch_;
  std::vector<Slot> slots_;
  std::set<std::size_t> held_;
  std::uint32_t pageSize_ = 20;
  // False once the list's rows changed without the window: it then keeps every row until a refresh.
  bool inStep_ = false;
  bool fetching_ = false;
  bool retryPending_ = false;
  int failures_ = 0;
  int shiftTries_ = 0;
  // Counts refreshes: an answer asked for before the latest one is dropped.
  unsigned generation_ = 0;
};

}  // namespace app
