#include "app/controller/cmn/PagedRowWindow.h"

#include <algorithm>
#include <unordered_map>

#include "app/model/cmn/Page.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/WorkHop.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/TableViewCell.h"

namespace app {

namespace {

// The row at a height of the table's only section, the nearest end for one above or below the rows.
long pagedWindowRowAtY(const pf::TableView& table, double y, long rows) {
  if (y < table.rectForRowAtIndexPath(pf::IndexPath::forRow(0, 0)).minY()) return 0;
  if (auto path = table.indexPathForRowAtPoint({0, y})) return path->row;
  return rows - 1;
}

}  // namespace

PagedRowWindow::PagedRowWindow(Rows rows, std::weak_ptr<pf::TableView> table, std::function<Fetch()> fetch)
    : rows_(std::move(rows)), table_(std::move(table)), fetch_(std::move(fetch)) {}

void PagedRowWindow::restart(std::uint32_t pageNo, std::uint32_t pageSize) {
  ++generation_;
  slots_.clear();
  held_.clear();
  shiftTries_ = 0;
  failures_ = 0;
  inStep_ = true;
  appended(pageNo, pageSize);
}

void PagedRowWindow::appended(std::uint32_t pageNo, std::uint32_t pageSize) {
  const std::size_t count = rows_.count();
  if (count < slots_.size()) inStep_ = false;
  if (!inStep_) return;
  pageSize_ = std::max<std::uint32_t>(1, pageSize);
  for (std::size_t row = slots_.size(); row < count; ++row) {
    auto value = rows_.at(row);
    Slot slot;
    slot.page = pageNo;
    if (value) slot.id = rows_.idOf(*value).value_or("");
    slots_.push_back(std::move(slot));
    if (value) held_.insert(row);
  }
}

bool PagedRowWindow::inStep() const { return inStep_ && rows_.count() == slots_.size(); }

void PagedRowWindow::follow() {
  auto table = table_.lock();
  if (!table || !inStep() || slots_.empty() || !fetch_ || !fetch_()) return;
  const auto shown = shownRows(*table);
  if (!shown) return;
  dropFarRows(*table, *shown);
  if (fetching_ || retryPending_) return;
  if (auto row = missingNear(*shown)) ask(*row);
}

std::optional<PagedRowWindow::Shown> PagedRowWindow::shownRows(const pf::TableView& table) const {
  if (table.numberOfSections() != 1) return std::nullopt;
  const long rows = table.numberOfRowsInSection(0);
  if (rows <= 0 || static_cast<std::size_t>(rows) != slots_.size()) return std::nullopt;
  const double top = std::max(0.0, table.contentOffset().y);
  const double bottom = top + std::max(1.0, table.bounds().height());
  return Shown{pagedWindowRowAtY(table, top, rows), pagedWindowRowAtY(table, bottom - 0.5, rows)};
}

// Keeps whole pages' worth of rows: those within the margin of the visible ones, rounded out to the
// page size.
void PagedRowWindow::dropFarRows(pf::TableView& table, const Shown& shown) {
  const long size = static_cast<long>(pageSize_);
  const long keepFrom = std::max(0L, shown.first - kMarginRows) / size * size;
  const long keepTo = ((shown.last + kMarginRows) / size + 1) * size - 1;
  for (auto it = held_.begin(); it != held_.end();) {
    const auto row = static_cast<long>(*it);
    if (row >= keepFrom && row <= keepTo) {
      ++it;
      continue;
    }
    Slot& slot = slots_[*it];
    if (slot.id.empty()) {  // a row without an id could never be found again
      ++it;
      continue;
    }
    slot.height = table.rectForRowAtIndexPath(pf::IndexPath::forRow(row, 0)).height();
    rows_.put(*it, nullptr);
    it = held_.erase(it);
  }
}

// The dropped row nearest the visible ones, visible first, then below, then above.
std::optional<std::size_t> PagedRowWindow::missingNear(const Shown& shown) const {
  const long count = static_cast<long>(slots_.size());
  const auto missing = [&](long row) { return row >= 0 && row < count && !held_.count(static_cast<std::size_t>(row)); };
  for (long row = shown.first; row <= shown.last; ++row)
    if (missing(row)) return static_cast<std::size_t>(row);
  for (long step = 1; step <= kNearRows; ++step) {
    if (missing(shown.last + step)) return static_cast<std::size_t>(shown.last + step);
    if (missing(shown.first - step)) return static_cast<std::size_t>(shown.first - step);
  }
  return std::nullopt;
}

void PagedRowWindow::ask(std::size_t row) {
  auto fetch = fetch_();
  if (!fetch) return;
  auto request = std::make_shared<Page>();
  request->pageNo = slots_[row].page;
  request->pageSize = pageSize_;
  request->autoCount = false;
  fetching_ = true;
  const unsigned generation = generation_;
  const std::uint32_t pageNo = request->pageNo;
  // A fetch that throws is a failed ask: tried again later, as one the server refused.
  pf::WorkHop<PagedRowWindow>(shared_from_this())
      .run([request, fetch = std::move(fetch)] { return fetch(request); },
           [generation, row, pageNo](PagedRowWindow& window, const std::shared_ptr<Page>& page) {
             window.answered(generation, row, pageNo, page);
           },
           [generation, row, pageNo](PagedRowWindow& window, const pf::HopFailure&) {
             window.answered(generation, row, pageNo, nullptr);
           });
}

void PagedRowWindow::answered(unsigned generation, std::size_t row, std::uint32_t pageNo,
                              const std::shared_ptr<Page>& page) {
  fetching_ = false;
  // Asked before a refresh: the rows now shown may still wait for theirs.
  if (generation != generation_) return follow();
  if (!inStep()) return;
  if (!page || !page->rows) return retryLater();
  failures_ = 0;
  if (row < slots_.size() && slots_[row].page == pageNo) place(row, pageNo, *page);
  follow();
}

// Puts back each answered row where the row of its id stands, near the row asked for; tells where the
// asked row went when the page did not hold it.
void PagedRowWindow::place(std::size_t row, std::uint32_t pageNo, const Page& page) {
  std::unordered_map<std::string, std::shared_ptr<pf::Object>> answered;
  for (const auto& value : *page.rows) {
    auto object = value.objectAs<pf::Object>();
    if (!object) continue;
    if (auto id = rows_.idOf(*object); id && !id->empty()) answered.emplace(*id, std::move(object));
  }
  const std::size_t reach = 3 * static_cast<std::size_t>(pageSize_);
  const std::size_t from = row > reach ? row - reach : 0;
  const std::size_t to = std::min(slots_.size(), row + reach + 1);
  std::vector<pf::IndexPath> back;
  bool before = false, after = false;
  for (std::size_t i = from; i < to; ++i) {
    auto found = answered.find(slots_[i].id);
    if (found == answered.end()) continue;
    slots_[i].page = pageNo;
    if (i < row) before = true;
    if (i > row) after = true;
    if (held_.count(i)) continue;
    rows_.put(i, found->second);
    held_.insert(i);
    back.push_back(pf::IndexPath::forRow(static_cast<long>(i), 0));
  }
  if (auto table = table_.lock(); table && !back.empty())
    table->reloadRowsAtIndexPaths(back, pf::TableView::RowAnimation::None);
  if (held_.count(row)) {
    shiftTries_ = 0;
    return;
  }
  // Newer rows pushed it to a later page, removed ones to an earlier; with its neighbours on both
  // sides back and itself not, it has gone.
  if (before && after) return remove(row);
  if (before || (!after && !page.rows->empty())) return moveOn(row, pageNo, pageNo + 1);
  return moveOn(row, pageNo, pageNo > 1 ? std::optional<std::uint32_t>(pageNo - 1) : std::nullopt);
}

// The dropped rows that were on the page from the asked row on are looked for on another page.
void PagedRowWindow::moveOn(std::size_t row, std::uint32_t from, std::optional<std::uint32_t> to) {
  if (!to || ++shiftTries_ > kShiftTries) {
    shiftTries_ = 0;
    return remove(row);
  }
  for (std::size_t i = row; i < slots_.size() && slots_[i].page == from; ++i)
    if (!held_.count(i)) slots_[i].page = *to;
}

// A row gone from the server leaves the list; rows above what is shown take their height with them,
// so what is shown stays in place.
void PagedRowWindow::remove(std::size_t row) {
  auto table = table_.lock();
  if (!table) return;
  const pf::Rect place = table->rectForRowAtIndexPath(pf::IndexPath::forRow(static_cast<long>(row), 0));
  const pf::Point offset = table->contentOffset();
  rows_.erase(row);
  slots_.erase(slots_.begin() + static_cast<long>(row));
  std::set<std::size_t> held;
  for (const auto index : held_) held.insert(index > row ? index - 1 : index);
  held_ = std::move(held);
  table->deleteRowsAtIndexPaths({pf::IndexPath::forRow(static_cast<long>(row), 0)}, pf::TableView::RowAnimation::None);
  if (place.maxY() <= offset.y) table->setContentOffset({offset.x, offset.y - place.height()});
}

void PagedRowWindow::retryLater() {
  const double delay = std::min(kLastRetry, kFirstRetry * static_cast<double>(1 << std::min(failures_, 4)));
  ++failures_;
  retryPending_ = true;
  std::weak_ptr<PagedRowWindow> weak = weak_from_this();
  pf::DispatchQueue::main()->after(delay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->retryPending_ = false;
    self->follow();
  });
}

std::optional<double> PagedRowWindow::keptHeight(long row) const {
  if (!inStep() || row < 0 || static_cast<std::size_t>(row) >= slots_.size()) return std::nullopt;
  const double height = slots_[static_cast<std::size_t>(row)].height;
  return height >= 0 ? std::optional<double>(height) : std::nullopt;
}

std::shared_ptr<pf::TableViewCell> PagedRowWindow::placeholderCell(pf::TableView& table) {
  if (auto cell = table.dequeueReusableCellWithIdentifier(kPlaceholderIdentifier)) return cell;
  auto cell = std::make_shared<pf::TableViewCell>(pf::TableViewCell::CellStyle::Default, std::string(kPlaceholderIdentifier));
  cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
  return cell;
}

}  // namespace app
