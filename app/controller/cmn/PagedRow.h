#pragma once
// One row of a paged list whose window (PagedRowWindow) keeps the data of the rows near the screen
// only: the row's data, or nothing while the row waits for its page to come back. The data is reached
// through visit alone, which takes what to do in both cases, so a reader cannot take a dropped row
// for one holding its data.

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/Namespace.h"

namespace app {

template <class Row>
class PagedRow {
 public:
  using element_type = Row;

  // A dropped row.
  PagedRow() = default;
  // A row holding this data; a null one is dropped.
  template <class Kind>
    requires std::convertible_to<std::shared_ptr<Kind>, std::shared_ptr<Row>>
  PagedRow(std::shared_ptr<Kind> row) : row_(std::move(row)) {}

  // Each of these rows, holding its data.
  template <class Kind>
  static std::vector<PagedRow> all(const std::vector<std::shared_ptr<Kind>>& rows) {
    return std::vector<PagedRow>(rows.begin(), rows.end());
  }

  bool isHeld() const { return row_ != nullptr; }

  // `held(data)` (never null) for a row holding its data, `dropped()` for one that does not; both
  // answer the same type.
  template <class Held, class Dropped>
  auto visit(Held&& held, Dropped&& dropped) const {
    using Answer = std::invoke_result_t<Held, const std::shared_ptr<Row>&>;
    if (row_) return static_cast<Answer>(std::forward<Held>(held)(row_));
    return static_cast<Answer>(std::forward<Dropped>(dropped)());
  }

 private:
  std::shared_ptr<Row> row_;
};

}  // namespace app
