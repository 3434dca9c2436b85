/*
 * A table built on the scroll view: it stacks sections (header, rows, footer) in one column whose
 * tops and heights are all worked out up front from the data source and delegate, and it holds
 * cells only for rows that meet the bounds. Cells come from per-identifier reuse queues and go
 * back to them when they scroll out. Inserts, deletes and reloads gather between beginUpdates and
 * endUpdates, are checked against the data source's new counts before anything changes, and then
 * either append to the last section or rebuild the geometry while keeping known heights.
 * Selection, highlight, editing and delete confirmation are kept by index path and put back on
 * each cell as it is shown. The first layoutSubviews loads the data if reloadData has not run yet.
 */
#include "platform/ui/views/TableView.h"

#include <algorithm>

#include "platform/foundation/Error.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/RefreshControl.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/views/Label.h"

namespace pf {

namespace {

// Plain tables' title labels sit on this colour; grouped tables fill their background with the
// next one.
const Color kPlainHeaderColor = Color::fromRgba(0.6, 0.66, 0.72, 0.9);
const Color kGroupedBackground = Color::fromRgba(0.77, 0.8, 0.83);

// The text checkUpdate throws when a kept section's rows do not add up. For example, section 2
// with 5 rows before, 1 inserted, 0 deleted and 7 now names all four numbers.
std::string rowsMessage(long section, long now, long before, long inserted, long deleted) {
  return "Invalid update: invalid number of rows in section " + std::to_string(section) +
         ". The number of rows after the update (" + std::to_string(now) +
         ") must equal the number before the update (" + std::to_string(before) +
         "), plus or minus the rows inserted (" + std::to_string(inserted) + ") or deleted (" +
         std::to_string(deleted) + ").";
}

}  // namespace

// The y where the section's footer ends. With no rows, the rows end right under the header.
// Example: top 100, header 22, rows at 122 and 166 each 44 high give rowsEnd 210, and a footer of
// 10 gives 220. This needs rowTops and rowHeights to be the same length.
double TableView::Section::end() const {
  const double rowsEnd = rowTops.empty() ? top + headerHeight : rowTops.back() + rowHeights.back();
  return rowsEnd + footerHeight;
}

TableView::TableView() : TableView(Rect()) {}

// Always bouncing vertically lets even a table shorter than its bounds be dragged. Grouped tables
// default to 10-point section headers and footers, while plain ones keep the fields' own defaults.
TableView::TableView(const Rect& frame, Style style) : ScrollView(frame), style_(style) {
  setAlwaysBounceVertical(true);
  setBackgroundColor(style == Style::Grouped ? kGroupedBackground : Color::white());
  if (style == Style::Grouped) sectionHeaderHeight_ = sectionFooterHeight_ = 10;
}

TableView::~TableView() = default;

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  // The scroll view keeps its own weak pointer typed as ScrollViewDelegate, so the table delegate
  // is handed on as well. If it has already expired, the scroll view gets an empty pointer. Both
  // pointers are weak, so neither keeps the delegate alive.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
  tableDelegate_ = std::move(delegate);
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
  // Only cells on screen are changed here; showCell gives each later cell the same colour, or none
  // when the style is None.
  separatorStyle_ = style;
  for (auto& [path, cell] : visible_) {
    cell->setSeparatorColor(style == SeparatorStyle::None ? std::nullopt : std::optional(separatorColor_));
  }
}

void TableView::setSeparatorColor(const Color& color) {
  separatorColor_ = color;
  // Going through setSeparatorStyle pushes the new colour to the visible cells.
  setSeparatorStyle(separatorStyle_);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  // The header view's height moves every section's top, so a loaded table reloads fully. That
  // reload also clears the selection, highlight and delete confirmation.
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  if (loaded_) reloadData();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  // The footer view is placed after the last section, so a loaded table reloads to put it there
  // and resize the content.
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(view);
  if (tableFooterView_) addSubview(tableFooterView_);
  if (loaded_) reloadData();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // Index 0 keeps the background under the refresh control, decorations and cells. layoutRows then
  // sets its frame to the bounds, which is why a layout is requested.
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void TableView::setRefreshControl(std::shared_ptr<RefreshControl> control) {
  if (refreshControl_) refreshControl_->removeFromSuperview();
  refreshControl_ = std::move(control);
  // The refresh control goes just above the background view when there is one, so it stays below
  // cells and decorations.
  if (refreshControl_) insertSubview(refreshControl_, backgroundView_ ? 1 : 0);
}

void TableView::registerNib(std::shared_ptr<Nib> nib, const std::string& identifier) {
  // A second registration for the same identifier replaces the first. A nib for an identifier wins
  // over a factory for it in dequeueReusableCellWithIdentifier.
  nibs_[identifier] = std::move(nib);
}

void TableView::registerCellFactory(CellFactory factory, const std::string& identifier) {
  factories_[identifier] = std::move(factory);
}

// Takes the most recently queued cell for the identifier and readies it with prepareForReuse.
// Otherwise it makes a new cell from a registered nib, then from a factory, and answers nullptr
// when neither is registered. Only newly made cells count in cellsMade_.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto queue = reuseQueues_.find(identifier);
  if (queue != reuseQueues_.end() && !queue->second.empty()) {
    auto cell = std::move(queue->second.back());
    queue->second.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  std::shared_ptr<TableViewCell> cell;
  if (auto nib = nibs_.find(identifier); nib != nibs_.end()) {
    auto view = nib->second->instantiateCell(identifier);
    cell = std::dynamic_pointer_cast<TableViewCell>(view);
    // A nib that makes a view which is not a table cell breaks the registration's contract, so
    // this throws instead of answering null.
    if (!cell) throw ContractViolation("the interface file " + nib->second->path() + " holds no table cell");
  } else if (auto factory = factories_.find(identifier); factory != factories_.end()) {
    cell = factory->second(identifier);
  }
  if (!cell) return nullptr;
  ++cellsMade_;
  // A cell that arrives with another identifier keeps it and goes back to that identifier's queue
  // when recycled. Without an identifier, recycle would not keep the cell at all.
  if (!cell->reuseIdentifier()) cell->setReuseIdentifier(identifier);
  return cell;
}

void TableView::reloadData() {
  // Selection, highlight and confirmation refer to index paths that may no longer exist, so they
  // are dropped. Cells are recycled before rebuilding because visible_ is keyed by the old paths.
  selected_.clear();
  highlighted_.reset();
  confirmingDelete_.reset();
  recycleAll();
  rebuildSections();
  layoutRows();
}

long TableView::numberOfRowsInSection(long section) const {
  // An out-of-range section counts as having zero rows instead of failing.
  if (section < 0 || section >= numberOfSections()) return 0;
  return sections_[static_cast<size_t>(section)].rows;
}

std::shared_ptr<View> TableView::sectionLabel(const std::optional<std::string>& title, bool header) const {
  // With no title there is no view, so rebuildSections gives the section no height in a plain
  // table unless the delegate sets one.
  if (!title) return nullptr;
  auto label = std::make_shared<Label>();
  label->setText(title);
  // Plain tables get white bold text on the tinted band (18 points for headers, 15 for footers).
  // Grouped tables get dark text on clear (17 and 15 points).
  if (style_ == Style::Plain) {
    label->setFont(Font::boldSystemFont(header ? 18 : 15));
    label->setTextColor(Color::white());
    label->setBackgroundColor(kPlainHeaderColor);
  } else {
    label->setFont(Font::boldSystemFont(header ? 17 : 15));
    label->setTextColor(Color::fromRgba(0.3, 0.34, 0.42));
    label->setBackgroundColor(Color::clear());
  }
  return label;
}

// Every count and height first, section by section, before any cell is asked for.
void TableView::rebuildSections(const KnownHeights* known) {
  // The old decorations leave the view first, because the delegate may hand back new views for the
  // rebuilt sections.
  for (auto& section : sections_) {
    if (section.header) section.header->removeFromSuperview();
    if (section.footer) section.footer->removeFromSuperview();
  }
  sections_.clear();
  // This is set even without a data source, so layoutSubviews does not load again on every pass.
  loaded_ = true;
  auto source = dataSource();
  if (!source) return;
  auto d = delegate();
  // Negative counts from the data source are treated as zero, here and for rows.
  const long count = std::max(0L, source->numberOfSectionsInTableView(*this));
  sections_.resize(static_cast<size_t>(count));
  for (long s = 0; s < count; ++s) sections_[s].rows = std::max(0L, source->numberOfRowsInSection(*this, s));
  // Sections start right under the table header view's height.
  double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
  for (long s = 0; s < count; ++s) {
    Section& section = sections_[s];
    section.top = y;
    // A view from the delegate wins; otherwise the data source's header title becomes a label.
    section.header = d ? d->viewForHeaderInSection(*this, s) : nullptr;
    if (!section.header) section.header = sectionLabel(source->titleForHeaderInSection(*this, s), true);
    const auto headerHeight = d ? d->heightForHeaderInSection(*this, s) : std::nullopt;
    // A height from the delegate wins. Otherwise a section with a header view, or any grouped
    // section, gets sectionHeaderHeight_, and the rest get 0. Example: a plain section with no
    // title and no delegate height takes no space.
    section.headerHeight =
        headerHeight.value_or(section.header || style_ == Style::Grouped ? sectionHeaderHeight_ : 0);
    y += section.headerHeight;
    section.rowTops.reserve(section.rows);
    section.rowHeights.reserve(section.rows);
    // Known heights come in per section, indexed by the new row numbers. A missing entry or a
    // nullopt asks the delegate, and no answer falls back to rowHeight_. Negative heights become
    // 0, so tops never go backwards and the binary searches stay valid.
    const auto* knownRows = known && s < static_cast<long>(known->size()) ? &(*known)[s] : nullptr;
    for (long r = 0; r < section.rows; ++r) {
      std::optional<double> height;
      if (knownRows && r < static_cast<long>(knownRows->size())) height = (*knownRows)[r];
      if (!height && d) height = d->heightForRowAtIndexPath(*this, {s, r});
      section.rowTops.push_back(y);
      section.rowHeights.push_back(std::max(0.0, height.value_or(rowHeight_)));
      y += section.rowHeights.back();
    }
    section.footer = d ? d->viewForFooterInSection(*this, s) : nullptr;
    if (!section.footer) section.footer = sectionLabel(source->titleForFooterInSection(*this, s), false);
    const auto footerHeight = d ? d->heightForFooterInSection(*this, s) : std::nullopt;
    section.footerHeight =
        footerHeight.value_or(section.footer || style_ == Style::Grouped ? sectionFooterHeight_ : 0);
    y += section.footerHeight;
  }
  if (tableFooterView_) y += tableFooterView_->frame().height();
  // The content is as wide as the bounds and as tall as the whole column, footer view included.
  setContentSize({bounds().width(), y});
  placeDecorations();
  // Content that shrank under the offset (also mid-deceleration) is brought back in range.
  const Point offset = contentOffset();
  const Point high = maximumContentOffset();
  // Only the vertical axis is clamped. A drag or deceleration already in progress is left to
  // spring back by itself.
  if (offset.y > high.y && !isDragging() && !isDecelerating()) setContentOffset({offset.x, high.y});
}

void TableView::placeDecorations() {
  // The table header view spans the width at the top and keeps its own height.
  const double width = bounds().width();
  if (tableHeaderView_) tableHeaderView_->setFrame(Rect(0, 0, width, tableHeaderView_->frame().height()));
  for (const auto& section : sections_) {
    // Decorations with zero height are not added to the view, and the pinning pass skips them as
    // well.
    if (section.header && section.headerHeight > 0) addSubview(section.header);
    if (section.footer && section.footerHeight > 0) addSubview(section.footer);
  }
  if (tableFooterView_) {
    // With no sections, the footer view sits right under the header view; otherwise it sits under
    // the last section's footer.
    const double top = sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().height() : 0)
                                         : sections_.back().end();
    tableFooterView_->setFrame(Rect(0, top, width, tableFooterView_->frame().height()));
  }
  pinSectionDecorations();
}

// In a plain table the header of the section at the top stays there while its rows scroll under
// it, until the section's end pushes it up; the footer of the section at the bottom stays there
// until its rows have all come up.
void TableView::pinSectionDecorations() {
  const double width = bounds().width();
  // The visible top and bottom edges in content coordinates, inside the content inset.
  const double top = contentOffset().y + contentInset().top;
  const double bottom = contentOffset().y + bounds().height() - contentInset().bottom;
  const bool plain = style_ == Style::Plain;
  for (const auto& section : sections_) {
    if (section.header && section.headerHeight > 0) {
      // The lowest y the header may take while staying above the footer. Example: a section from 0
      // to 300 with a 22-point header and no footer gives 278. With the visible top at 100 the
      // header sits at 100; at 290 it is pushed up to 278.
      const double last = section.end() - section.footerHeight - section.headerHeight;
      const double y = plain ? std::max(section.top, std::min(top, last)) : section.top;
      section.header->setFrame(Rect(0, y, width, section.headerHeight));
    }
    if (section.footer && section.footerHeight > 0) {
      const double natural = section.end() - section.footerHeight;
      const double first = section.top + section.headerHeight;
      // The footer sticks to the visible bottom but never rises above the first row or sinks below
      // its natural place. Example: a section from 0 to 500 with a 22-point header and a 20-point
      // footer, with the visible bottom at 300, puts the footer at 280.
      const double y = plain ? std::min(natural, std::max(first, bottom - section.footerHeight)) : natural;
      section.footer->setFrame(Rect(0, y, width, section.footerHeight));
    }
  }
}

void TableView::layoutRows() {
  // Nothing is shown before the first load, because there are no sections yet.
  if (!loaded_) return;
  const Rect visible = bounds();
  std::set<IndexPath> wanted;
  for (long s = 0; s < numberOfSections(); ++s) {
    const Section& section = sections_[s];
    // Sections with no rows, or that end above or start below the bounds, are skipped before any
    // search.
    if (section.rows == 0 || section.end() <= visible.minY() || section.top >= visible.maxY()) continue;
    // upper_bound finds the first row starting below the top edge, and stepping back one brings in
    // the row that straddles it. Example: tops 0, 44, 88 (each 44 high) with bounds 50 to 100 step
    // back to row 1, then take row 2, while row 0 stays out.
    auto first = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), visible.minY());
    if (first != section.rowTops.begin()) --first;
    for (auto it = first; it != section.rowTops.end() && *it < visible.maxY(); ++it) {
      const long r = it - section.rowTops.begin();
      // A row that ends exactly at the top edge (or has zero height there) is not wanted.
      if (*it + section.rowHeights[r] > visible.minY()) wanted.insert({s, r});
    }
  }
  std::vector<IndexPath> gone;
  for (const auto& [path, cell] : visible_) {
    if (!wanted.count(path)) gone.push_back(path);
  }
  // Cells leaving are queued before new rows are shown, so the data source can dequeue them for
  // the incoming rows.
  for (const auto& path : gone) recycle(path);
  for (const auto& path : wanted) {
    if (!visible_.count(path)) showCell(path);
  }
  pinSectionDecorations();
  // The background follows the bounds, so it stays still on screen while the content scrolls.
  if (backgroundView_) backgroundView_->setFrame(visible);
}

void TableView::showCell(const IndexPath& path) {
  auto source = dataSource();
  if (!source) return;
  // The data source usually dequeues a cell here. A null answer breaks its contract and throws.
  auto cell = source->cellForRowAtIndexPath(*this, path);
  if (!cell) {
    throw ContractViolation("the table's data source returned no cell for row " + path.description());
  }
  // Each cell gets the table's current state for its path, since a reused cell may still carry
  // another row's state.
  cell->setFrame(rectForRowAtIndexPath(path));
  cell->setEditing(editing_);
  cell->setShowingDeleteConfirmation(confirmingDelete_ == path);
  cell->setSelected(selected_.count(path) > 0);
  cell->setHighlighted(highlighted_ == path);
  cell->setSeparatorColor(separatorStyle_ == SeparatorStyle::None ? std::nullopt
                                                                  : std::optional(separatorColor_));
  // The cell is entered in visible_ before willDisplayCell, so the delegate can already find it by
  // path.
  visible_[path] = cell;
  if (auto d = delegate()) d->willDisplayCell(*this, *cell, path);
  if (cell->superview().get() != this) {
    // The cell goes under the lowest section header or footer among the subviews, so pinned
    // decorations always cover rows. With none, it goes on top.
    size_t below = subviews().size();
    for (const auto& section : sections_) {
      for (const auto& decoration : {section.header, section.footer}) {
        if (decoration && decoration->superview().get() == this) {
          auto it = std::find(subviews().begin(), subviews().end(), decoration);
          below = std::min(below, static_cast<size_t>(it - subviews().begin()));
        }
      }
    }
    insertSubview(cell, below);
  }
  cell->layoutIfNeeded();
}

void TableView::recycle(const IndexPath& path) {
  auto it = visible_.find(path);
  if (it == visible_.end()) return;
  auto cell = std::move(it->second);
  visible_.erase(it);
  cell->removeFromSuperview();
  // Only a cell with a reuse identifier is queued; a cell without one is let go.
  if (cell->reuseIdentifier()) reuseQueues_[*cell->reuseIdentifier()].push_back(std::move(cell));
}

void TableView::recycleAll() {
  while (!visible_.empty()) recycle(visible_.begin()->first);
}

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  // The first layout loads the data lazily, so the data source is asked only once the table is
  // laid out.
  if (!loaded_) reloadData();
  layoutRows();
}

void TableView::setFrame(const Rect& frame) {
  const double oldWidth = bounds().width();
  ScrollView::setFrame(frame);
  // Rows span the width, so a width change refits the content, decorations and visible cells.
  // Heights are not asked for again.
  if (loaded_ && frame.width() != oldWidth) {
    setContentSize({frame.width(), contentSize().height});
    placeDecorations();
    for (auto& [path, cell] : visible_) cell->setFrame(rectForRowAtIndexPath(path));
  }
  // A new height can bring rows in or push them out.
  if (loaded_) layoutRows();
}

void TableView::didScroll() {
  // Rows are laid out before the delegate hears the scroll, so it sees the cells for the new
  // offset.
  layoutRows();
  ScrollView::didScroll();
  if (refreshControl_) refreshControl_->scrollViewDidScroll(*this);
}

// Updates.

void TableView::beginUpdates() {
  // Batches nest: only the outermost begin starts a fresh update.
  if (updateDepth_++ == 0) pending_ = Update{};
}

// An unmatched end is ignored, and only the outermost end applies the batch. The batch is taken
// out before it is applied, so none is open while the data source is asked.
void TableView::endUpdates() {
  if (updateDepth_ == 0) return;
  if (--updateDepth_ > 0) return;
  Update update = std::move(*pending_);
  pending_.reset();
  applyUpdate(update);
}

// Outside a batch this applies at once; inside one it only joins the batch. Row paths are kept in
// a list, so a path given twice counts twice when checked.
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, RowAnimation) {
  beginUpdates();
  pending_->insertedRows.insert(pending_->insertedRows.end(), paths.begin(), paths.end());
  endUpdates();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, RowAnimation) {
  beginUpdates();
  pending_->deletedRows.insert(pending_->deletedRows.end(), paths.begin(), paths.end());
  endUpdates();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, RowAnimation) {
  beginUpdates();
  pending_->reloadedRows.insert(pending_->reloadedRows.end(), paths.begin(), paths.end());
  endUpdates();
}

// Section indexes are a set, so giving one twice has no further effect.
void TableView::insertSections(const std::set<long>& sections, RowAnimation) {
  beginUpdates();
  pending_->insertedSections.insert(sections.begin(), sections.end());
  endUpdates();
}

void TableView::deleteSections(const std::set<long>& sections, RowAnimation) {
  beginUpdates();
  pending_->deletedSections.insert(sections.begin(), sections.end());
  endUpdates();
}

void TableView::reloadSections(const std::set<long>& sections, RowAnimation) {
  beginUpdates();
  pending_->reloadedSections.insert(sections.begin(), sections.end());
  endUpdates();
}

void TableView::applyUpdate(const Update& update) {
  // Before the first load there is nothing to update, so the table simply loads.
  if (!loaded_) return reloadData();
  std::vector<long> oldRows;
  for (const auto& section : sections_) oldRows.push_back(section.rows);
  // Deleted rows must exist in the old numbering; the height and selection bookkeeping rely on
  // this.
  for (const auto& path : update.deletedRows) {
    if (path.section < 0 || path.section >= static_cast<long>(oldRows.size()) || path.row < 0 ||
        path.row >= oldRows[path.section]) {
      throw ContractViolation("Invalid update: no row " + path.description() + " to delete");
    }
  }
  // Checked before anything changes, so a refused update leaves the table as it was.
  std::vector<long> newRows;
  // With no data source the new state has no sections, so the check expects every section to be
  // deleted.
  if (auto source = dataSource()) {
    const long count = std::max(0L, source->numberOfSectionsInTableView(*this));
    for (long s = 0; s < count; ++s) newRows.push_back(std::max(0L, source->numberOfRowsInSection(*this, s)));
  }
  checkUpdate(update, oldRows, newRows);
  // The selection is remapped from the update alone, so it can be computed before the geometry
  // changes.
  auto selection = shiftedSelection(update);
  if (appendsToLastSection(update)) {
    recycleAll();
    appendRows(update.insertedRows.front().section, update.insertedRows.size());
  } else {
    // Kept heights are read from the old sections, so they must be gathered before rebuildSections
    // clears them.
    const std::optional<KnownHeights> known = heightsKeptThrough(update);
    recycleAll();
    rebuildSections(known ? &*known : nullptr);
  }
  selected_.clear();
  for (const auto& path : selection) {
    // Remapped paths that fall outside the new table are dropped.
    if (isValid(path)) selected_.insert(path);
  }
  confirmingDelete_.reset();
  highlighted_.reset();
  const Point offset = contentOffset();
  const Point high = maximumContentOffset();
  if (offset.y > high.y && !isDragging() && !isDecelerating()) setContentOffset({offset.x, high.y});
  layoutRows();
}

// Sections kept through the update pair up in order; each pair must account for its rows.
void TableView::checkUpdate(const Update& update, const std::vector<long>& oldRows,
                            const std::vector<long>& newRows) const {
  const long oldCount = static_cast<long>(oldRows.size());
  // The new section count must equal the old count minus the deleted sections plus the inserted
  // ones. Example: 3 sections, deleting {1} and inserting {0, 3}, expect 4.
  const long expected = oldCount - static_cast<long>(update.deletedSections.size()) +
                        static_cast<long>(update.insertedSections.size());
  const long newCount = static_cast<long>(newRows.size());
  if (expected != newCount) {
    throw ContractViolation("Invalid update: invalid number of sections. The number after the update (" +
                            std::to_string(newCount) + ") must equal " + std::to_string(expected));
  }
  // Kept sections pair up by position. Example: old sections 0, 1, 2 with 1 deleted, and a new
  // count of 2, pair old 0 with new 0 and old 2 with new 1.
  std::vector<long> keptOld, keptNew;
  for (long s = 0; s < oldCount; ++s) {
    if (!update.deletedSections.count(s)) keptOld.push_back(s);
  }
  for (long s = 0; s < newCount; ++s) {
    if (!update.insertedSections.count(s)) keptNew.push_back(s);
  }
  for (size_t i = 0; i < keptOld.size() && i < keptNew.size(); ++i) {
    // A reloaded section may change its row count freely.
    if (update.reloadedSections.count(keptOld[i])) continue;
    const long inserted = std::count_if(update.insertedRows.begin(), update.insertedRows.end(),
                                        [&](const IndexPath& p) { return p.section == keptNew[i]; });
    const long deleted = std::count_if(update.deletedRows.begin(), update.deletedRows.end(),
                                       [&](const IndexPath& p) { return p.section == keptOld[i]; });
    const long now = newRows[keptNew[i]];
    // Inserted rows are counted in the new section and deleted rows in the old one. Example: old
    // section 2 had 5 rows, with 2 inserted into new section 1 and 1 deleted, so new section 1
    // must have 6.
    if (now != oldRows[keptOld[i]] + inserted - deleted) {
      throw ContractViolation(rowsMessage(keptNew[i], now, oldRows[keptOld[i]], inserted, deleted));
    }
  }
}

// Rows added after the last row of the last section, and nothing else: a list's next page.
bool TableView::appendsToLastSection(const Update& update) const {
  // Any other kind of change, or an empty table, takes the full rebuild.
  if (update.insertedRows.empty() || !update.deletedRows.empty() || !update.reloadedRows.empty() ||
      !update.insertedSections.empty() || !update.deletedSections.empty() || !update.reloadedSections.empty() ||
      sections_.empty())
    return false;
  const long last = numberOfSections() - 1;
  std::vector<long> rows;
  for (const auto& path : update.insertedRows) {
    if (path.section != last) return false;
    rows.push_back(path.row);
  }
  // After sorting, the rows must run on from the current count with no gaps or repeats. Example:
  // with 20 rows, inserts 21 and 20 pass, while 20 and 22 fail.
  std::sort(rows.begin(), rows.end());
  const long first = sections_.back().rows;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i] != first + static_cast<long>(i)) return false;
  return true;
}

// A page appended costs its own rows: only their heights are asked and only they are placed; the
// rows above and the sections before keep their place.
void TableView::appendRows(long sectionIndex, std::size_t count) {
  // The section is held by reference and sections_ is not resized, so the reference stays valid
  // while rows are appended.
  Section& section = sections_[static_cast<size_t>(sectionIndex)];
  auto d = delegate();
  // New rows start where the old rows ended, right above the footer.
  double y = section.end() - section.footerHeight;
  for (std::size_t i = 0; i < count; ++i) {
    const IndexPath path{sectionIndex, section.rows};
    const std::optional<double> height = d ? d->heightForRowAtIndexPath(*this, path) : std::nullopt;
    section.rowTops.push_back(y);
    section.rowHeights.push_back(std::max(0.0, height.value_or(rowHeight_)));
    y += section.rowHeights.back();
    ++section.rows;
  }
  // The footer and footer view move down by the new rows' height. The content offset is left as it
  // is.
  y += section.footerHeight;
  if (tableFooterView_) y += tableFooterView_->frame().height();
  setContentSize({bounds().width(), y});
  placeDecorations();
}

// An update of rows only keeps the heights of the rows it does not name, so a list that grows a page
// at a time asks only for the new rows' heights instead of every row's again. Deletions and reloads
// count in the old numbering, insertions in the new one.
std::optional<TableView::KnownHeights> TableView::heightsKeptThrough(const Update& update) const {
  // Any section change renumbers the sections, so no heights are kept and every row is asked
  // again.
  if (!update.insertedSections.empty() || !update.deletedSections.empty() || !update.reloadedSections.empty())
    return std::nullopt;
  KnownHeights known;
  for (long s = 0; s < numberOfSections(); ++s) {
    const Section& section = sections_[static_cast<size_t>(s)];
    std::vector<bool> dropped(static_cast<size_t>(section.rows), false);
    for (const auto& path : update.deletedRows)
      if (path.section == s) dropped[static_cast<size_t>(path.row)] = true;
    std::vector<bool> reloaded(static_cast<size_t>(section.rows), false);
    for (const auto& path : update.reloadedRows)
      if (path.section == s && path.row >= 0 && path.row < section.rows) reloaded[static_cast<size_t>(path.row)] = true;
    std::vector<std::optional<double>> heights;
    heights.reserve(static_cast<size_t>(section.rows));
    for (long r = 0; r < section.rows; ++r) {
      if (dropped[static_cast<size_t>(r)]) continue;
      // Reloaded rows keep their place but lose their height, so the delegate is asked for it
      // again.
      heights.push_back(reloaded[static_cast<size_t>(r)] ? std::nullopt : std::optional(section.rowHeights[r]));
    }
    std::vector<long> inserted;
    for (const auto& path : update.insertedRows)
      if (path.section == s) inserted.push_back(path.row);
    std::sort(inserted.begin(), inserted.end());
    // Inserted rows are placed in ascending order at their new indexes, clamped to the list.
    // Example: heights 44, 60, 44, deleting row 1 and inserting row 0, give unknown, 44, 44.
    for (const long row : inserted)
      heights.insert(heights.begin() + std::clamp(row, 0L, static_cast<long>(heights.size())), std::nullopt);
    known.push_back(std::move(heights));
  }
  return known;
}

// Maps each selected path from the old numbering to the new one. Paths in deleted sections or
// deleted rows vanish, and reloaded rows stay selected. Example: selected row 5 of section 0,
// deleting row 2 and inserting row 0, ends at row 5.
std::set<IndexPath> TableView::shiftedSelection(const Update& update) const {
  std::set<IndexPath> result;
  for (IndexPath path : selected_) {
    if (update.deletedSections.count(path.section)) continue;
    if (std::find(update.deletedRows.begin(), update.deletedRows.end(), path) != update.deletedRows.end())
      continue;
    const long rowsGone =
        std::count_if(update.deletedRows.begin(), update.deletedRows.end(),
                      [&](const IndexPath& p) { return p.section == path.section && p.row < path.row; });
    // Deletions count in the old numbering, so they are subtracted before the insertions are
    // added.
    path.row -= rowsGone;
    path.section -= std::count_if(update.deletedSections.begin(), update.deletedSections.end(),
                                  [&](long s) { return s < path.section; });
    for (long s : update.insertedSections) {
      if (s <= path.section) ++path.section;
    }
    std::vector<IndexPath> inserted = update.insertedRows;
    std::sort(inserted.begin(), inserted.end());
    // Ascending order lets each insertion see the row already pushed by earlier ones. Example:
    // selected row 3 with inserts at 3 and 4 goes to 4, then 5.
    for (const auto& p : inserted) {
      if (p.section == path.section && p.row <= path.row) ++path.row;
    }
    result.insert(path);
  }
  return result;
}

// Geometry.

bool TableView::isValid(const IndexPath& path) const {
  return path.section >= 0 && path.section < numberOfSections() && path.row >= 0 &&
         path.row < sections_[path.section].rows;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& path) const {
  // An invalid path gives a zero rect instead of failing; rows always span the full bounds width.
  if (!isValid(path)) return Rect::zero();
  const Section& section = sections_[path.section];
  return Rect(0, section.rowTops[path.row], bounds().width(), section.rowHeights[path.row]);
}

std::shared_ptr<View> TableView::headerViewForSection(long section) const {
  if (section < 0 || section >= numberOfSections()) return nullptr;
  return sections_[section].header;
}

std::shared_ptr<View> TableView::footerViewForSection(long section) const {
  if (section < 0 || section >= numberOfSections()) return nullptr;
  return sections_[section].footer;
}

Rect TableView::rectForSection(long section) const {
  if (section < 0 || section >= numberOfSections()) return Rect::zero();
  const Section& s = sections_[section];
  // The section's rect runs from its header's top to its footer's end.
  return Rect(0, s.top, bounds().width(), s.end() - s.top);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const {
  for (long s = 0; s < numberOfSections(); ++s) {
    const Section& section = sections_[s];
    // Only y is used. Points in a header, a footer or a section with no rows find no row.
    if (section.rows == 0 || point.y < section.rowTops.front() || point.y >= section.end()) continue;
    auto it = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), point.y);
    // The row whose top is the last at or above the point. A point in the footer lies below that
    // row's bottom, so it is rejected.
    const long r = (it - section.rowTops.begin()) - 1;
    if (point.y < section.rowTops[r] + section.rowHeights[r]) return IndexPath{s, r};
  }
  return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
  // Only cells on screen are searched, so a recycled cell has no path.
  for (const auto& [path, shown] : visible_) {
    if (shown.get() == cell) return path;
  }
  return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& path) const {
  // Rows off screen have no cell, and the answer is nullptr.
  auto it = visible_.find(path);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> cells;
  for (const auto& [path, cell] : visible_) cells.push_back(cell);
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> paths;
  for (const auto& [path, cell] : visible_) paths.push_back(path);
  return paths;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& path, ScrollPosition position, bool animated) {
  if (!isValid(path)) {
    throw ContractViolation("no row " + path.description() + " to scroll to");
  }
  const Rect row = rectForRowAtIndexPath(path);
  const double height = bounds().height();
  double y = 0;
  // None scrolls the least needed; the other positions align the row's top, middle or bottom with
  // the bounds. Example: a row from 400 to 444 in bounds 480 high, at Middle, gives 422 − 240 =
  // 182.
  switch (position) {
    case ScrollPosition::None:
      return scrollRectToVisible(row, animated);
    case ScrollPosition::Top:
      y = row.minY();
      break;
    case ScrollPosition::Middle:
      y = row.midY() - height / 2;
      break;
    case ScrollPosition::Bottom:
      y = row.maxY() - height;
      break;
  }
  // The target is clamped to the allowed offsets, so rows near the ends cannot scroll past the
  // content. x is kept.
  y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
  setContentOffset({contentOffset().x, y}, animated);
}

// Selection and editing.

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
  return {selected_.begin(), selected_.end()};
}

void TableView::selectRowAtIndexPath(const IndexPath& path, bool animated, ScrollPosition position) {
  // Selecting in code does not tell the delegate, unlike a tap through selectFromTouch.
  if (!isValid(path)) return;
  if (!allowsMultipleSelection_) {
    for (const auto& old : selected_) {
      if (auto cell = cellForRowAtIndexPath(old)) cell->setSelected(false, animated);
    }
    selected_.clear();
  }
  selected_.insert(path);
  if (auto cell = cellForRowAtIndexPath(path)) cell->setSelected(true, animated);
  if (position != ScrollPosition::None) scrollToRowAtIndexPath(path, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated) {
  // The delegate is not told. A row that was not selected is left as it was.
  selected_.erase(path);
  if (auto cell = cellForRowAtIndexPath(path)) cell->setSelected(false, animated);
}

void TableView::setEditing(bool editing, bool animated) {
  // Entering or leaving editing dismisses any delete confirmation. Cells shown later get their
  // editing state from showCell.
  editing_ = editing;
  confirmingDelete_.reset();
  for (auto& [path, cell] : visible_) {
    cell->setEditing(editing, animated);
    cell->setShowingDeleteConfirmation(false);
  }
}

void TableView::clearHighlight() {
  if (highlighted_) {
    if (auto cell = cellForRowAtIndexPath(*highlighted_)) cell->setHighlighted(false);
  }
  highlighted_.reset();
}

void TableView::touchesBegan(const TouchSet& touches, const Event*) {
  // No highlight appears while editing, while a delete is being confirmed, or when selection is
  // off. Only the first touch counts.
  if (touches.empty() || editing_ || confirmingDelete_ || !allowsSelection_) return;
  highlighted_ = indexPathForRowAtPoint(touches.front()->locationInView(this));
  if (highlighted_) {
    if (auto cell = cellForRowAtIndexPath(*highlighted_)) cell->setHighlighted(true);
  }
}

// The highlight stays while the touch moves.
void TableView::touchesMoved(const TouchSet&, const Event*) {}

void TableView::touchesCancelled(const TouchSet&, const Event*) {
  clearHighlight();
}

void TableView::touchesEnded(const TouchSet& touches, const Event*) {
  clearHighlight();
  if (touches.empty()) return;
  const Point point = touches.front()->locationInView(this);
  const auto path = indexPathForRowAtPoint(point);
  if (confirmingDelete_) {
    const auto confirming = *confirmingDelete_;
    // A tap on the confirming row, inside the delete button's width at the right edge, commits the
    // delete through the data source. Any other tap only dismisses the confirmation. Either way
    // the tap selects nothing.
    if (path == confirming && point.x >= bounds().width() - TableViewCell::kDeleteButtonWidth) {
      confirmingDelete_.reset();
      if (auto source = dataSource())
        source->commitEditingStyle(*this, TableViewCell::EditingStyle::Delete, confirming);
    } else {
      confirmingDelete_.reset();
      if (auto cell = cellForRowAtIndexPath(confirming)) cell->setShowingDeleteConfirmation(false);
    }
    return;
  }
  if (!path) return;
  if (editing_) {
    auto source = dataSource();
    auto d = delegate();
    // Without a delegate, every row's editing style counts as Delete.
    const auto style =
        d ? d->editingStyleForRowAtIndexPath(*this, *path) : TableViewCell::EditingStyle::Delete;
    // A tap within the edit control's width at the left edge of an editable Delete row asks for
    // confirmation. Other taps select only when selection during editing is allowed.
    if (point.x < TableViewCell::kEditControlWidth && source && source->canEditRowAtIndexPath(*this, *path) &&
        style == TableViewCell::EditingStyle::Delete) {
      confirmingDelete_ = path;
      if (auto cell = cellForRowAtIndexPath(*path)) cell->setShowingDeleteConfirmation(true);
    } else if (allowsSelectionDuringEditing_) {
      selectFromTouch(*path);
    }
    return;
  }
  if (allowsSelection_) selectFromTouch(*path);
}

void TableView::selectFromTouch(const IndexPath& path) {
  auto d = delegate();
  // With multiple selection, tapping a selected row deselects it and tells the delegate.
  if (allowsMultipleSelection_ && selected_.count(path)) {
    deselectRowAtIndexPath(path, false);
    if (d) d->didDeselectRowAtIndexPath(*this, path);
    return;
  }
  if (!allowsMultipleSelection_) {
    // The set is copied because deselectRowAtIndexPath erases from selected_ while this loop runs.
    // Every other row is deselected, and the delegate hears each one.
    const auto previous = selected_;
    for (const auto& old : previous) {
      if (old == path) continue;
      deselectRowAtIndexPath(old, false);
      if (d) d->didDeselectRowAtIndexPath(*this, old);
    }
  }
  selected_.insert(path);
  if (auto cell = cellForRowAtIndexPath(path)) cell->setSelected(true);
  // The delegate hears didSelect even when the row was already selected.
  if (d) d->didSelectRowAtIndexPath(*this, path);
}

}  // namespace pf
