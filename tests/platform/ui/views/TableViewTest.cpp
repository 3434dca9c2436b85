/*
 * Exercises a table view's loading order, cell reuse, selection, editing and deletion, batch
 * updates, header and footer placement, refreshing and selection drawing. Rows serves as both data
 * source and delegate. It serves rows from nested vectors of names, logs each callback as a string
 * such as "rows 1", "height 0-3", "cell 0-3" or "select 0-2", and counts cells made and reused.
 * The fixture installs it on a 320x480 table in the window before each test. Tests change
 * rows->rows first and then tell the table what changed, then check the log, the table's rects,
 * its cells or rendered pixels.
 */
#include "platform/ui/views/TableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/controls/RefreshControl.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using pf::IndexPath;
using pf::Rect;
using pf::TableView;
using pf::TableViewCell;

// Remembers whether it was prepared since the data source last filled it.
class CountingCell : public TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  // The data source clears prepared after filling a cell. A reused cell found still unprepared
  // therefore came back without prepareForReuse.
  void prepareForReuse() override {
    TableViewCell::prepareForReuse();
    prepared = true;
  }
  bool prepared = false;
};

class Rows : public pf::TableViewDataSource, public pf::TableViewDelegate {
 public:
  long numberOfSectionsInTableView(TableView&) override {
    log.push_back("sections");
    return static_cast<long>(rows.size());
  }
  long numberOfRowsInSection(TableView&, long section) override {
    log.push_back("rows " + std::to_string(section));
    return static_cast<long>(rows[section].size());
  }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
    log.push_back("cell " + path.description());
    // Every cell under "Row" is a CountingCell: the data source makes them, and the one registered
    // factory does too.
    auto cell = std::static_pointer_cast<CountingCell>(table.dequeueReusableCellWithIdentifier("Row"));
    if (cell) {
      // unpreparedReuses counts hand-backs that skipped prepareForReuse; the reuse test expects
      // none.
      if (!cell->prepared) ++unpreparedReuses;
      ++reused;
    } else {
      cell = std::make_shared<CountingCell>(TableViewCell::CellStyle::Subtitle, "Row");
      ++made;
    }
    // Cleared after each fill, so the next reuse can show whether the table prepared it.
    cell->prepared = false;
    cell->textLabel()->setText(rows[path.section][path.row]);
    return cell;
  }
  std::optional<double> heightForRowAtIndexPath(TableView& table, const IndexPath& path) override {
    log.push_back("height " + path.description());
    // Builds a whole cell, dequeuing from the table while it is still asking for heights. The
    // height is that cell's frame height, which the test expects to be 44.
    if (heightFromCell) return cellForRowAtIndexPath(table, path)->frame().height();
    const std::string& name = rows[path.section][path.row];
    if (auto found = heights.find(name); found != heights.end()) return found->second;
    // Rows whose names are not in heights default to 44.
    return 44.0;
  }
  void commitEditingStyle(TableView& table, TableViewCell::EditingStyle, const IndexPath& path) override {
    log.push_back("commit " + path.description());
    // The model shrinks before the table is told, so the counts agree when the table compares
    // them.
    rows[path.section].erase(rows[path.section].begin() + path.row);
    table.deleteRowsAtIndexPaths({path});
  }
  void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
    log.push_back("select " + path.description());
  }
  void didDeselectRowAtIndexPath(TableView&, const IndexPath& path) override {
    log.push_back("deselect " + path.description());
  }

  // For example, named("a", 3) gives a0, a1, a2.
  static std::vector<std::string> named(const std::string& prefix, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
    return names;
  }

  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> log;
  int made = 0;
  int reused = 0;
  int unpreparedReuses = 0;
  bool heightFromCell = false;
  std::map<std::string, double> heights;  // by a row's text; 44 for the others
};

class TableViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    table = std::make_shared<TableView>(Rect(0, 0, 320, 480));
    // One Rows object serves both roles, so one log holds data-source and delegate calls in the
    // order they happened.
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
  }
  std::string text(const IndexPath& path) const {
    auto cell = table->cellForRowAtIndexPath(path);
    // "(none)" when the table holds no cell for the path, such as a row out of view; an empty
    // label reads as "".
    return cell ? cell->textLabel()->text().value_or("") : "(none)";
  }
  // rfind(prefix, 0) == 0 tests for a prefix. Returns the log's size when nothing matches.
  size_t firstIndex(const std::string& prefix) const {
    return std::find_if(rows->log.begin(), rows->log.end(),
                        [&](auto& e) { return e.rfind(prefix, 0) == 0; }) -
           rows->log.begin();
  }
  // Returns 0 both when nothing matches and when only the first entry does.
  size_t lastIndex(const std::string& prefix) const {
    size_t last = 0;
    for (size_t i = 0; i < rows->log.size(); ++i) {
      if (rows->log[i].rfind(prefix, 0) == 0) last = i;
    }
    return last;
  }

  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<TableView> table;
};

TEST_F(TableViewTest, ReloadAsksCountsThenEveryHeightThenCellsForTheRowsInView) {
  // 3 + 30 = 33 rows in two sections.
  rows->rows = {Rows::named("a", 3), Rows::named("b", 30)};
  table->reloadData();
  ASSERT_GE(rows->log.size(), 3u);
  EXPECT_EQ(rows->log[0], "sections");
  EXPECT_EQ(rows->log[1], "rows 0");
  EXPECT_EQ(rows->log[2], "rows 1");
  EXPECT_EQ(
      std::count_if(rows->log.begin(), rows->log.end(), [](auto& e) { return e.rfind("height", 0) == 0; }),
      33);
  // Every height is asked before any cell is built.
  EXPECT_LT(lastIndex("height"), firstIndex("cell"));
  // 480 points of 44-point rows: eleven rows in view, not 33.
  EXPECT_EQ(table->visibleCells().size(), 11u);
  // All 33 rows are 44 tall.
  EXPECT_EQ(table->contentSize().height, 33 * 44);
  EXPECT_EQ(text({1, 0}), "b0");
  // Row {1, 2} is preceded by 3 + 2 = 5 rows, so it starts at 5 × 44 = 220.
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 2}), Rect(0, 5 * 44, 320, 44));
  // y 221 lies one point inside that row.
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 5 * 44 + 1}), (IndexPath{1, 2}));
}

TEST_F(TableViewTest, AThousandRowsScrollThroughAScreenfulOfCells) {
  rows->rows = {Rows::named("r", 1000)};
  table->reloadData();
  // Steps 37 points at a time over the whole range, so cells leave and enter constantly.
  for (double y = 0; y <= 1000 * 44 - 480; y += 37) table->setContentOffset({0, y});
  table->scrollToRowAtIndexPath({0, 999}, TableView::ScrollPosition::Bottom, false);
  // 480/44 ≈ 10.9, so a screen overlaps at most 12 rows; 13 made leaves one spare, far under 1000.
  EXPECT_LE(rows->made, 13);
  EXPECT_GT(rows->reused, 900);
  EXPECT_EQ(rows->unpreparedReuses, 0);
  EXPECT_EQ(text({0, 999}), "r999");
  // The last row at the bottom puts the offset at 44000 - 480 = 43520.
  EXPECT_EQ(table->contentOffset().y, 1000 * 44 - 480);
  for (const auto& cell : table->visibleCells()) {
    const auto path = table->indexPathForCell(cell.get());
    ASSERT_TRUE(path);
    // Each visible cell sits at its row's rect and shows that row's text.
    EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(*path));
    EXPECT_EQ(cell->textLabel()->text(), "r" + std::to_string(path->row));
  }
}

TEST_F(TableViewTest, AHeightQueryMayBuildItsRowThroughTheDataSource) {
  rows->rows = {Rows::named("r", 200)};
  rows->heightFromCell = true;
  table->reloadData();
  // 200 rows at 44 each, every height read from a freshly built cell.
  EXPECT_EQ(table->contentSize().height, 200 * 44);
  table->setContentOffset({0, 1000});
  // At offset 1000, row 23 (y 1012) is in view and shows its own text.
  EXPECT_EQ(text({0, 23}), "r23");
}

TEST_F(TableViewTest, TapsSelectReloadClearsAndMultipleSelectionToggles) {
  rows->rows = {Rows::named("r", 20)};
  table->reloadData();
  pf::HeadlessHost host(window);
  // y 98 falls in row 2 (88..132) and y 186 in row 4.
  host.tap({100, 44 * 2 + 10});
  host.tap({100, 44 * 4 + 10});
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 4}));
  ASSERT_TRUE(table->cellForRowAtIndexPath({0, 4}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 4})->isSelected());
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2})->isSelected());
  std::vector<std::string> picks;
  for (const auto& e : rows->log) {
    if (e.rfind("select", 0) == 0 || e.rfind("deselect", 0) == 0) picks.push_back(e);
  }
  // In single selection the second tap first deselects row 2.
  EXPECT_EQ(picks, (std::vector<std::string>{"select 0-2", "deselect 0-2", "select 0-4"}));

  // A reload drops the selection, even for rows that still exist.
  table->reloadData();
  EXPECT_FALSE(table->indexPathForSelectedRow());
  ASSERT_TRUE(table->cellForRowAtIndexPath({0, 4}));
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 4})->isSelected());

  table->setAllowsMultipleSelection(true);
  host.tap({100, 10});
  host.tap({100, 44 + 10});
  // A second tap on row 0 toggles it off, leaving only row 1 selected.
  host.tap({100, 10});
  EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 1}}));
}

TEST_F(TableViewTest, EditingDeletesThroughTheConfirmationButton) {
  // Section a has one row and b has five. Row {1, 1} is third overall, spanning y 88..132.
  rows->rows = {Rows::named("a", 1), Rows::named("b", 5)};
  table->reloadData();
  table->selectRowAtIndexPath({1, 4}, false, TableView::ScrollPosition::None);
  pf::HeadlessHost host(window);
  table->setEditing(true);
  // x 200 is on the row's body, not its editing control.
  host.tap({200, 44 * 2 + 10});  // not on the delete control: nothing
  ASSERT_TRUE(table->cellForRowAtIndexPath({1, 1}));
  EXPECT_FALSE(table->cellForRowAtIndexPath({1, 1})->showingDeleteConfirmation());
  // x 15 is the left edge, where the tap shows the delete confirmation.
  host.tap({15, 44 * 2 + 10});
  ASSERT_TRUE(table->cellForRowAtIndexPath({1, 1}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({1, 1})->showingDeleteConfirmation());
  // x 300, at the right, confirms; the data source's commit then deletes the row.
  host.tap({300, 44 * 2 + 10});
  EXPECT_NE(std::find(rows->log.begin(), rows->log.end(), "commit 1-1"), rows->log.end());
  EXPECT_EQ(table->numberOfRowsInSection(1), 4);
  EXPECT_EQ(text({1, 1}), "b2");
  // The selected b4 moved from {1, 4} to {1, 3} when b1 above it went.
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 3}));  // the selection moved up with its row

  // The only row of a section goes too, leaving the section empty.
  host.tap({15, 10});
  host.tap({300, 10});
  EXPECT_EQ(table->numberOfRowsInSection(0), 0);
  EXPECT_EQ(text({1, 0}), "b0");
  ASSERT_TRUE(table->cellForRowAtIndexPath({1, 0}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({1, 0})->isEditing());

  // A tap elsewhere only hides a confirmation.
  host.tap({15, 10});
  // Rows left are b0, b2, b3, b4; y 142 falls in {1, 3}, away from the shown confirmation.
  host.tap({200, 44 * 3 + 10});
  ASSERT_TRUE(table->cellForRowAtIndexPath({1, 0}));
  EXPECT_FALSE(table->cellForRowAtIndexPath({1, 0})->showingDeleteConfirmation());
  EXPECT_EQ(table->numberOfRowsInSection(1), 4);
}

TEST_F(TableViewTest, UpdatesMustMatchTheDataSourcesCounts) {
  rows->rows = {Rows::named("a", 3), Rows::named("b", 3)};
  table->reloadData();
  // The model gets a row the table is not told of.
  rows->rows[0].push_back("a3");
  // Deleting then leaves 3 - 1 rows by the table's count against 4 in the model, so the update
  // throws.
  EXPECT_THROW(table->deleteRowsAtIndexPaths({{0, 0}}), pf::ContractViolation);
  EXPECT_EQ(table->numberOfRowsInSection(0), 3);  // a refused update changes nothing
  // A matching insert is accepted.
  table->insertRowsAtIndexPaths({{0, 3}});
  EXPECT_EQ(text({0, 3}), "a3");
  EXPECT_THROW(table->deleteRowsAtIndexPaths({{0, 9}}), pf::ContractViolation);  // no such row

  rows->rows.insert(rows->rows.begin(), Rows::named("z", 2));
  // a1 is now at {1, 1} in the model's numbering and becomes {2, 1} once section 0 is inserted.
  table->selectRowAtIndexPath({1, 1}, false, TableView::ScrollPosition::None);
  table->beginUpdates();
  table->insertSections({0});
  table->endUpdates();
  EXPECT_EQ(table->numberOfSections(), 3);
  EXPECT_EQ(text({0, 1}), "z1");
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{2, 1}));

  // Section a (index 1) goes; the selection a1 leaves with it, and b1 at {2, 1} moves to {1, 1}.
  rows->rows.erase(rows->rows.begin() + 1);
  table->deleteSections({1});
  EXPECT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(text({1, 0}), "b0");
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 1}));

  rows->rows[1][2] = "changed";
  table->reloadRowsAtIndexPaths({{1, 2}});
  EXPECT_EQ(text({1, 2}), "changed");
}

// A list that grows a page at a time must not ask every row's height again on each page: an update
// of rows asks only for the rows it inserts or reloads, and every row still lies where its height says.
TEST_F(TableViewTest, RowUpdatesAskOnlyTheHeightsOfTheRowsTheyName) {
  struct Case {
    const char* name;
    std::function<void(std::vector<std::string>&, TableView&)> change;
    std::vector<long> asked;  // rows whose height the update asks for, in the new numbering
  };
  const std::vector<Case> cases = {
      {"a page appended",
       [](auto& list, TableView& t) {
         // The two new rows become 6 and 7.
         list.insert(list.end(), {"n0", "n1"});
         t.insertRowsAtIndexPaths({{0, 6}, {0, 7}});
       },
       {6, 7}},
      {"rows inserted at the top",
       [](auto& list, TableView& t) {
         list.insert(list.begin(), {"n0", "n1"});
         // Paths are given out of order, yet the heights are asked in row order.
         t.insertRowsAtIndexPaths({{0, 1}, {0, 0}});
       },
       {0, 1}},
      {"a row deleted and one reloaded",
       [](auto& list, TableView& t) {
         // After r1 goes the list is r0 r2 r3 r4 r5, and list[2] replaces r3. The reload names r3
         // by its old index 3, and the new row's height is asked at its new index 2.
         list.erase(list.begin() + 1);
         list[2] = "n0";
         t.beginUpdates();
         t.deleteRowsAtIndexPaths({{0, 1}});
         t.reloadRowsAtIndexPaths({{0, 3}});
         t.endUpdates();
       },
       {2}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    rows->rows = {Rows::named("r", 6)};
    // Every row gets a distinct height, so a misplaced row shows up in its rect.
    rows->heights = {{"r0", 30}, {"r1", 50}, {"r2", 70}, {"r3", 90}, {"r4", 20}, {"r5", 60}, {"n0", 100}, {"n1", 10}};
    table->reloadData();
    rows->log.clear();
    test.change(rows->rows[0], *table);
    std::vector<std::string> asked;
    for (const auto& entry : rows->log)
      if (entry.rfind("height", 0) == 0) asked.push_back(entry);
    std::vector<std::string> expected;
    for (const long row : test.asked) expected.push_back("height " + IndexPath{0, row}.description());
    EXPECT_EQ(asked, expected);
    double top = 0;
    // Row tops are rebuilt from the model's heights and compared one row at a time.
    for (long r = 0; r < table->numberOfRowsInSection(0); ++r) {
      const double height = rows->heights.at(rows->rows[0][static_cast<size_t>(r)]);
      EXPECT_EQ(table->rectForRowAtIndexPath({0, r}), Rect(0, top, 320, height)) << "row " << r;
      top += height;
    }
    EXPECT_EQ(table->contentSize().height, top);
  }
}

// A page appended to the last section is placed as a reload would place it (rows, the sections'
// ends, the table's footer, the content's height), asking only the new rows' heights and keeping
// the selection.
TEST_F(TableViewTest, APageAppendedToTheLastSectionIsPlacedAsAReloadWould) {
  // A grouped table with a 30-point header and 40-point footer, so section ends and footer
  // placement are checked too.
  auto grouped = std::make_shared<TableView>(Rect(0, 0, 320, 480), TableView::Style::Grouped);
  grouped->setDataSource(rows);
  grouped->setDelegate(rows);
  grouped->setTableHeaderView(std::make_shared<View>(Rect(0, 0, 320, 30)));
  grouped->setTableFooterView(std::make_shared<View>(Rect(0, 0, 320, 40)));
  window->addSubview(grouped);
  rows->rows = {Rows::named("a", 3), Rows::named("b", 4)};
  rows->heights = {{"b1", 70}, {"n1", 25}};
  grouped->reloadData();
  grouped->selectRowAtIndexPath({1, 2}, false, TableView::ScrollPosition::None);
  rows->log.clear();
  rows->rows[1].insert(rows->rows[1].end(), {"n0", "n1", "n2"});
  // The new rows 4, 5 and 6 are given out of order; the heights are asked in order.
  grouped->insertRowsAtIndexPaths({{1, 5}, {1, 4}, {1, 6}});
  std::vector<std::string> asked;
  for (const auto& entry : rows->log)
    if (entry.rfind("height", 0) == 0) asked.push_back(entry);
  EXPECT_EQ(asked, (std::vector<std::string>{"height 1-4", "height 1-5", "height 1-6"}));
  // The selected row sits before the new rows and keeps its path.
  EXPECT_EQ(grouped->indexPathForSelectedRow(), (IndexPath{1, 2}));
  // Collects the footer, both section rects, the content size and section 1's seven row rects, for
  // comparison with a full reload.
  const auto placing = [&] {
    std::vector<Rect> rects{grouped->tableFooterView()->frame(), grouped->rectForSection(0),
                            grouped->rectForSection(1), Rect({0, 0}, grouped->contentSize())};
    for (long r = 0; r < 7; ++r) rects.push_back(grouped->rectForRowAtIndexPath({1, r}));
    return rects;
  };
  const auto appended = placing();
  grouped->reloadData();
  EXPECT_EQ(appended, placing());
}

TEST_F(TableViewTest, ReloadingWhileDeceleratingKeepsTheOffsetInRange) {
  rows->rows = {Rows::named("r", 1000)};
  table->reloadData();
  // Offset 20000 in 44000 points of content, then a fling.
  table->setContentOffset({0, 20000});
  table->flingWithVelocity({0, 3000});
  runUntil(pf::Clock::now() + 0.1);
  ASSERT_TRUE(table->isDecelerating());
  // Five rows are 220 points, shorter than the view, so the only valid offset left is 0.
  rows->rows = {Rows::named("r", 5)};
  table->reloadData();
  runUntil(pf::Clock::now() + 10);
  EXPECT_FALSE(table->isDecelerating());
  EXPECT_EQ(table->contentOffset().y, 0);
  EXPECT_EQ(text({0, 4}), "r4");
}

TEST_F(TableViewTest, CellStylesLayOutTheirLabels) {
  using Style = TableViewCell::CellStyle;
  const struct {
    Style style;
    bool detail;
    bool detailBelow;  // else beside
  } cases[] = {
      {Style::Default, false, false},
      {Style::Subtitle, true, true},
      {Style::Value1, true, false},
      {Style::Value2, true, false},
  };
  for (const auto& c : cases) {
    auto cell = std::make_shared<TableViewCell>(c.style, "id");
    cell->setFrame(Rect(0, 0, 320, 60));
    cell->textLabel()->setText("title");
    ASSERT_EQ(cell->detailTextLabel() != nullptr, c.detail);
    cell->layoutIfNeeded();
    // With no accessory and no editing the content view fills the cell.
    EXPECT_EQ(cell->contentView()->frame(), Rect(0, 0, 320, 60));
    const Rect title = cell->textLabel()->frame();
    EXPECT_GT(title.width(), 0);
    if (c.detail) {
      const Rect detail = cell->detailTextLabel()->frame();
      if (c.detailBelow) {
        // Subtitle puts the detail under the title; the value styles put it to the right.
        EXPECT_GE(detail.minY(), title.maxY());
      } else {
        EXPECT_GE(detail.minX(), title.maxX());
      }
    }
    cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    cell->setEditing(true);
    cell->layoutIfNeeded();
    // The accessory and editing each take room, so the content view shrinks from both sides.
    EXPECT_GT(cell->contentView()->frame().minX(), 0);
    EXPECT_LT(cell->contentView()->frame().maxX(), 320);
    cell->setSelected(true);
    // Reuse clears a selection left on the cell.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->isSelected());
  }
}

TEST_F(TableViewTest, ASelectedRowRendersBlueUnderItsWhiteTitle) {
  rows->rows = {Rows::named("Course ", 30)};
  table->reloadData();
  table->selectRowAtIndexPath({0, 1}, false, TableView::ScrollPosition::None);
  pf::HeadlessHost host(window);
  ASSERT_TRUE(host.render());
  // A snapshot is written only when the environment variable names a folder.
  if (const char* folder = std::getenv("MARLUNE_SNAPSHOT_DIR"))
    host.writePng(std::string(folder) + "/table.png");
  // x 300 is right of the title text, in the middle of row 1 (y 44..88).
  const auto selected = host.pixelAt({300, 44 + 22});
  EXPECT_LT(selected.red, 60);
  EXPECT_GT(selected.blue, 180);
  const auto plain = host.pixelAt({300, 44 * 3 + 22});
  EXPECT_GT(plain.red, 240);
  // y 131.5 is just above row 3's top edge, where the separator line lies.
  const auto separator = host.pixelAt({300, 44 * 3 - 0.5});
  EXPECT_LT(separator.red, 240);
}

TEST_F(TableViewTest, PullingDownStartsRefreshing) {
  rows->rows = {Rows::named("r", 30)};
  table->reloadData();
  auto refresh = std::make_shared<pf::RefreshControl>();
  int sent = 0;
  // The action runs on the control's value-changed event.
  refresh->addTarget(
      rows, "refresh", [&](pf::Control&, unsigned) { ++sent; }, pf::Control::kValueChanged);
  table->setRefreshControl(refresh);
  pf::HeadlessHost host(window);
  // A 300-point pull, slow and held at the end, so the release does not fling.
  host.drag({{160, 50}, {160, 250}, {160, 350}, {160, 350}}, 2);
  EXPECT_EQ(sent, 1);
  EXPECT_TRUE(refresh->isRefreshing());
  runUntil(pf::Clock::now() + 5);
  // While refreshing, the list rests scrolled up by the control's height, showing it.
  EXPECT_EQ(table->contentOffset().y, -pf::RefreshControl::kHeight);
  refresh->endRefreshing();
  runUntil(pf::Clock::now() + 5);
  EXPECT_EQ(table->contentOffset().y, 0);
  // Ending the refresh scrolls back without sending again.
  EXPECT_EQ(sent, 1);
}

// Faults caught: a refresh that ends while the finger still holds the content past the height
// starting another on every move (one pull, a dozen refreshes); the spinner not turning while it
// refreshes.
TEST_F(TableViewTest, OnePullRefreshesOnceEvenWhenTheRefreshEndsDuringIt) {
  rows->rows = {Rows::named("r", 30)};
  table->reloadData();
  auto refresh = std::make_shared<pf::RefreshControl>();
  int sent = 0;
  bool spinning = false;
  refresh->addTarget(
      rows, "refresh",
      [&](pf::Control& control, unsigned) {
        ++sent;
        auto& pulled = static_cast<pf::RefreshControl&>(control);
        spinning = pulled.spinner()->isAnimating();
        pulled.endRefreshing();
      },
      pf::Control::kValueChanged);
  table->setRefreshControl(refresh);
  pf::HeadlessHost host(window);
  // A 20-point pull stays below the threshold.
  host.drag({{160, 50}, {160, 70}}, 0.5);
  EXPECT_EQ(sent, 0) << "a short pull";
  // The finger wavers back and forth past the threshold within one pull; only one send may come of
  // it.
  host.drag({{160, 50}, {160, 250}, {160, 300}, {160, 260}, {160, 320}, {160, 280}, {160, 330}}, 2);
  EXPECT_EQ(sent, 1);
  EXPECT_TRUE(spinning);
  EXPECT_FALSE(refresh->spinner()->isAnimating());
  host.drag({{160, 50}, {160, 250}}, 1);
  EXPECT_EQ(sent, 2) << "the next pull refreshes again";
}

// Fault caught: a load that ended before the reveal's animation had moved the content left the
// animation running to the control's height, so the list rested scrolled down by it.
TEST_F(TableViewTest, RefreshingThatEndsBeforeTheRevealMovesLeavesTheListAtTheTop) {
  rows->rows = {Rows::named("r", 30)};
  table->reloadData();
  auto refresh = std::make_shared<pf::RefreshControl>();
  table->setRefreshControl(refresh);
  // Ends at once before any frame runs, 0.05 s into the reveal, and after it has finished.
  for (const double endsAfter : {0.0, 0.05, 1.0}) {
    SCOPED_TRACE(endsAfter);
    refresh->beginRefreshing();
    // The animated reveal that a refresh would start.
    table->setContentOffset({0, -pf::RefreshControl::kHeight}, true);
    if (endsAfter > 0) runUntil(pf::Clock::now() + endsAfter);
    refresh->endRefreshing();
    runUntil(pf::Clock::now() + 5);
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(table->animatedOffsetTarget(), std::nullopt) << "nothing left moving";
  }
}

class TitledRows : public Rows {
 public:
  // Every section gets a header title. Section 0 gets a 30-point footer with a title; the others
  // get a footer of height 0.
  std::optional<std::string> titleForHeaderInSection(TableView&, long section) override {
    return "Section " + std::to_string(section);
  }
  std::optional<double> heightForFooterInSection(TableView&, long section) override {
    return section == 0 ? 30.0 : 0.0;
  }
  std::optional<std::string> titleForFooterInSection(TableView&, long section) override {
    if (section == 0) return "End of the first";
    return std::nullopt;
  }
};

TEST_F(TableViewTest, HeadersFootersAndTheTableHeaderTakeTheirPlaces) {
  auto titled = std::make_shared<TitledRows>();
  titled->rows = {Rows::named("a", 2), Rows::named("b", 2)};
  table->setDataSource(titled);
  table->setDelegate(titled);
  // The header view is 10 wide; the table stretches it to its own 320 width.
  table->setTableHeaderView(std::make_shared<pf::View>(Rect(0, 0, 10, 50)));
  table->reloadData();
  const double header = table->sectionHeaderHeight();
  EXPECT_EQ(table->tableHeaderView()->frame(), Rect(0, 0, 320, 50));
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).minY(), 50 + header);
  // Section 0 spans its header, two 44-point rows and the 30-point footer.
  EXPECT_EQ(table->rectForSection(0), Rect(0, 50, 320, header + 2 * 44 + 30));
  // Section 0 ends at 50 + header + 88 + 30; section 1's header follows, then one 44-point row.
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 1}).minY(), 50 + header + 88 + 30 + header + 44);
  EXPECT_EQ(table->contentSize().height, 50 + 2 * header + 4 * 44 + 30);
  // y 60 is 10 points into section 0's header, which is not a row.
  EXPECT_FALSE(table->indexPathForRowAtPoint({10, 60}));  // on a header
}

TEST_F(TableViewTest, RegisteredFactoriesMakeCellsOnlyWhenTheQueueIsEmpty) {
  int made = 0;
  table->registerCellFactory(
      [&](const std::string& id) {
        ++made;
        // The factory only builds the cell; the data source still fills it.
        return std::make_shared<CountingCell>(TableViewCell::CellStyle::Value1, id);
      },
      "Row");
  rows->rows = {Rows::named("r", 500)};
  table->reloadData();
  for (double y = 0; y < 500 * 44 - 480; y += 100) table->setContentOffset({0, y});
  // Every dequeue returned a cell, so the data source never made its own.
  EXPECT_EQ(rows->made, 0);  // the data source never had to make one
  EXPECT_LE(made, 13);
  EXPECT_EQ(table->cellsMadeFromRegistrations(), static_cast<size_t>(made));
  // An identifier with no factory and nothing queued gives null.
  EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Unknown"), nullptr);
}

TEST_F(TableViewTest, SelectionDuringEditingOnlyWhenAllowed) {
  rows->rows = {Rows::named("r", 5)};
  table->reloadData();
  table->setEditing(true);
  pf::HeadlessHost host(window);
  // While editing, taps select nothing until selection during editing is allowed.
  host.tap({200, 10});
  EXPECT_FALSE(table->indexPathForSelectedRow());
  table->setAllowsSelectionDuringEditing(true);
  host.tap({200, 10});
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 0}));
}

TEST_F(TableViewTest, PlainHeadersStickToTheTopAndFootersToTheBottomWhileTheirSectionShows) {
  auto titled = std::make_shared<TitledRows>();
  titled->rows = {Rows::named("a", 20), Rows::named("b", 20)};
  table->setDataSource(titled);
  table->setDelegate(titled);
  table->reloadData();
  // Expected header positions below are in content coordinates; h is the table's section header
  // height.
  const double h = table->sectionHeaderHeight();
  const double end0 = h + 20 * 44 + 30;  // section 0 ends after its 30-point footer
  const struct {
    double offset, inset;
    double header0, header1;
  } cases[] = {
      {0, 0, 0, end0},
      {300, 0, 300, end0},
      {end0 - 30 - h - 5, 0, end0 - 30 - h - 5, end0},
      {end0 - 10, 0, end0 - 30 - h, end0},  // pushed up above its footer
      {end0 + 200, 0, end0 - 30 - h, end0 + 200},
      {236, 64, 300, end0},                 // below a bar the content lies under
      {-50, 0, 0, end0},                    // pulled down: stays with its section
  };
  for (const auto& c : cases) {
    table->setContentInset({c.inset, 0, 0, 0});
    table->setContentOffset({0, c.offset});
    ASSERT_TRUE(table->headerViewForSection(0) && table->headerViewForSection(1)) << c.offset;
    EXPECT_EQ(table->headerViewForSection(0)->frame().minY(), c.header0) << c.offset;
    EXPECT_EQ(table->headerViewForSection(1)->frame().minY(), c.header1) << c.offset;
  }
  // Section 0's footer (30 points) sits at the bottom of the view until the section's end comes up.
  const struct {
    double offset;
    double footer;
  } footers[] = {
      {0, 480 - 30},
      {300, 300 + 480 - 30},
      {end0 - 480 + 10, end0 - 30},  // its own place is in view
      {end0 + 100, end0 - 30},
      {-50, -50 + 480 - 30},
  };
  table->setContentInset({});
  for (const auto& c : footers) {
    table->setContentOffset({0, c.offset});
    ASSERT_TRUE(table->footerViewForSection(0)) << c.offset;
    EXPECT_EQ(table->footerViewForSection(0)->frame().minY(), c.footer) << c.offset;
  }

  // Drawn over the rows scrolling under it.
  table->setContentInset({});
  table->setContentOffset({0, 300});
  pf::HeadlessHost host(window);
  host.render();
  if (const char* folder = std::getenv("MARLUNE_SNAPSHOT_DIR"))
    host.writePng(std::string(folder) + "/table-pinned-header.png");
  // The header pinned at the top is drawn over row pixels in a bluish tint.
  const auto pinned = host.pixelAt({300, h / 2});
  EXPECT_LT(pinned.red, 200);
  EXPECT_LT(pinned.red, pinned.blue);
  EXPECT_GT(host.pixelAt({300, h + 30}).red, 240);  // a row below it

  // A grouped table's headers scroll with their rows.
  auto grouped = std::make_shared<TableView>(Rect(0, 0, 320, 480), TableView::Style::Grouped);
  grouped->setDataSource(titled);
  grouped->setDelegate(titled);
  window->addSubview(grouped);
  grouped->reloadData();
  grouped->setContentOffset({0, 300});
  ASSERT_TRUE(grouped->headerViewForSection(0) && grouped->footerViewForSection(0));
  EXPECT_EQ(grouped->headerViewForSection(0)->frame().minY(), 0);
  // Grouped footers sit at their section's end, whatever the offset.
  EXPECT_EQ(grouped->footerViewForSection(0)->frame().minY(), grouped->rectForSection(0).maxY() - 30);
}

TEST_F(TableViewTest, AnAnimatedSelectionFadesAndAPlainOneSwitchesAtOnce) {
  auto cell = std::make_shared<TableViewCell>(TableViewCell::CellStyle::Default, "Row");
  cell->setFrame(Rect(0, 0, 320, 44));
  window->addSubview(cell);
  auto custom = std::make_shared<TableViewCell>(TableViewCell::CellStyle::Default, "Row");
  custom->setFrame(Rect(0, 100, 320, 44));
  auto green = std::make_shared<pf::View>();
  green->setBackgroundColor(pf::Color::fromRgba(0, 1, 0));
  // A green selected background, to check that a custom look fades like the default.
  custom->setSelectedBackgroundView(green);
  window->addSubview(custom);
  pf::HeadlessHost host(window);
  // How far the cell's look is from white towards its selected look: 0 plain, 1 selected.
  auto lit = [&](const std::shared_ptr<TableViewCell>& c) {
    host.render();
    const pf::Pixel p = host.pixelAt({300, c->frame().minY() + 22});
    // The red channel falls from 255 on white; the default blue and the custom green both have low
    // red, so selected reads near 1.
    return (255 - p.red) / 255.0;
  };
  const struct {
    bool selecting, animated, highlight;
  } cases[] = {
      {true, false, false}, {false, false, false}, {true, true, false},
      {false, true, false}, {true, true, true},    {false, true, true},
  };
  for (const auto& target : {cell, custom}) {
    for (const auto& c : cases) {
      const std::string what = std::string(target == cell ? "default " : "custom ") +
                               (c.selecting ? "on" : "off") + (c.animated ? " animated" : "") +
                               (c.highlight ? " highlight" : "");
      if (c.highlight) {
        target->setHighlighted(c.selecting, c.animated);
      } else {
        target->setSelected(c.selecting, c.animated);
      }
      const double from = c.selecting ? 0 : 1;
      const double to = c.selecting ? 1 : 0;
      if (c.animated) {
        EXPECT_NEAR(lit(target), from, 0.05) << what;
        // Halfway through the fade the look must be partial, between 0.15 and 0.85.
        runUntil(pf::Clock::now() + TableViewCell::kSelectionFadeDuration / 2);
        EXPECT_GT(lit(target), 0.15) << what;
        EXPECT_LT(lit(target), 0.85) << what;
        runUntil(pf::Clock::now() + TableViewCell::kSelectionFadeDuration);
      }
      EXPECT_NEAR(lit(target), to, 0.05) << what;
    }
  }
  // A quick change back cuts the first fade short; the second one ends on its own look.
  cell->setSelected(true, true);
  // 0.05 s into the first fade, before it has finished.
  runUntil(pf::Clock::now() + 0.05);
  cell->setSelected(false, true);
  runUntil(pf::Clock::now() + 1);
  EXPECT_NEAR(lit(cell), 0, 0.05);
}

}  // namespace
