// Inserting and reading 100,000 rows through SqlDatabase against the same work done with raw SQLite
// prepared statements; prints the layer-to-raw time ratios at the end.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bench/support/RatioReporter.h"
#include "core/sqlite/SqlDatabase.h"
#include "core/sqlite/SqlResultSet.h"

using namespace core;

namespace {

// The figure labels in main spell out 100,000, so they have to change together with this count.
constexpr int kRows = 100000;
// The insert's three placeholders follow this column order, and the raw reader reads the same
// order by index 0 to 2.
constexpr char kCreate[] = "create table t (id integer, name text, score real)";
constexpr char kInsert[] = "insert into t (id, name, score) values (?, ?, ?)";
constexpr char kSelect[] = "select id, name, score from t";

// One database file per benchmark in a temporary folder, removed at exit.
class BenchFolder {
 public:
  // mkdtemp replaces the trailing XXXXXX in place, which is why it gets the string's writable
  // buffer. Without a folder no benchmark can run, so a failure aborts.
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "marlune-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    folder_ = pattern;
  }
  // The instance lives in a function-local static, so this runs at program exit and removes every
  // database the run made.
  ~BenchFolder() { std::filesystem::remove_all(folder_); }
  // Deleting the file and its rollback journal means each caller opens an empty database, even
  // when the previous iteration's file is still there.
  std::string fresh(const std::string& name) {
    const std::filesystem::path file = folder_ / name;
    std::filesystem::remove(file);
    std::filesystem::remove(file.string() + "-journal");
    return file.string();
  }

 private:
  std::filesystem::path folder_;
};

// Built on first use, so the temporary folder exists only once a benchmark asks for a path.
BenchFolder& folder() {
  static BenchFolder instance;
  return instance;
}

// The names differ in length: row 0 gives "learner-0" (9 bytes) and row 99999 gives
// "learner-99999" (13 bytes).
std::string nameOf(int i) {
  return "learner-" + std::to_string(i);
}

// Any failing statement aborts the run, so a broken database is never timed.
void rawExec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

void rawInsertRows(sqlite3* db) {
  // With a single exclusive transaction, the 100,000 inserts commit once instead of once per row.
  rawExec(db, "begin exclusive transaction");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, kInsert, -1, &insert, nullptr);
  for (int i = 0; i < kRows; ++i) {
    const std::string name = nameOf(i);
    sqlite3_bind_int64(insert, 1, i);
    sqlite3_bind_text(insert, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    // Row 3 stores id 3, "learner-3" and score 1.5.
    sqlite3_bind_double(insert, 3, i * 0.5);
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    // Reset rewinds the one prepared statement for the next row; the next iteration overwrites all
    // three bindings.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  rawExec(db, "commit transaction");
}

void layerInsertRows(SqlDatabase& db) {
  // The raw side prepares its insert once, so statement caching is switched on before the loop
  // that repeats the same SQL 100,000 times.
  db.setShouldCacheStatements(true);
  db.beginTransaction();
  for (int i = 0; i < kRows; ++i) {
    // The values are passed in placeholder order: id, name, score.
    if (!db.executeUpdate(kInsert, i, nameOf(i), i * 0.5)) std::abort();
  }
  db.commit();
}

void BM_InsertRaw(benchmark::State& state) {
  for (auto _ : state) {
    // Opening, creating the table and closing are paused out, so only rawInsertRows is measured.
    state.PauseTiming();
    sqlite3* db = nullptr;
    sqlite3_open(folder().fresh("raw-insert.db").c_str(), &db);
    rawExec(db, kCreate);
    state.ResumeTiming();
    rawInsertRows(db);
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
}

void BM_InsertLayer(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration takes the same file name, and fresh() deletes the previous iteration's file
    // first.
    auto db = SqlDatabase::databaseWithPath(folder().fresh("layer-insert.db"));
    db->open();
    db->executeUpdate(kCreate);
    state.ResumeTiming();
    layerInsertRows(*db);
    state.PauseTiming();
    db->close();
    state.ResumeTiming();
  }
}

// The rows both readers walk, written once.
const std::string& filledDatabase() {
  // The lambda runs once on first call, so both read benchmarks walk the identical rows. The rows
  // are written through the raw path, outside any timing.
  static const std::string path = [] {
    std::string file = folder().fresh("read.db");
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    rawExec(db, kCreate);
    rawInsertRows(db);
    sqlite3_close(db);
    return file;
  }();
  return path;
}

void BM_ReadRaw(benchmark::State& state) {
  sqlite3* db = nullptr;
  // The connection is opened once outside the loop; each iteration prepares, steps every row and
  // finalizes.
  sqlite3_open(filledDatabase().c_str(), &db);
  for (auto _ : state) {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &select, nullptr);
    long long ids = 0;
    size_t letters = 0;
    double scores = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      ids += sqlite3_column_int64(select, 0);
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
      // Each name is copied into a std::string, so the raw side pays a string per row like the
      // layer's stringForColumn.
      const std::string name(text, static_cast<size_t>(sqlite3_column_bytes(select, 1)));
      letters += name.size();
      scores += sqlite3_column_double(select, 2);
    }
    sqlite3_finalize(select);
    // Using the sums keeps the compiler from dropping the column reads.
    benchmark::DoNotOptimize(ids + letters + scores);
  }
  sqlite3_close(db);
}

void BM_ReadLayer(benchmark::State& state) {
  auto db = SqlDatabase::databaseWithPath(filledDatabase());
  db->open();
  for (auto _ : state) {
    auto rs = db->executeQuery(kSelect);
    long long ids = 0;
    size_t letters = 0;
    double scores = 0;
    while (rs->next()) {
      // Columns are looked up by name, which is what main's "by name" label refers to.
      ids += rs->longLongIntForColumn("id");
      letters += rs->stringForColumn("name")->size();
      scores += rs->doubleForColumn("score");
    }
    benchmark::DoNotOptimize(ids + letters + scores);
  }
}

BENCHMARK(BM_InsertRaw)->Apply(bench::configure);
BENCHMARK(BM_InsertLayer)->Apply(bench::configure);
BENCHMARK(BM_ReadRaw)->Apply(bench::configure);
BENCHMARK(BM_ReadLayer)->Apply(bench::configure);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("sqlite");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Each ratio names the layer's benchmark first and the raw one second.
  reporter.printRatio("insert 100000 rows", "BM_InsertLayer", "SQLite", "BM_InsertRaw");
  reporter.printRatio("read 100000 rows by name", "BM_ReadLayer", "SQLite", "BM_ReadRaw");
  benchmark::Shutdown();
  return 0;
}
