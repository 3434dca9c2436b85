// Batch-inserting 10,000 mapped entities through the object store and querying them back into objects,
// against raw SQLite prepared statements doing the same inserts and reads (open, one transaction,
// close; write-ahead logging on both sides); prints the store-to-raw time ratios at the end. With
// MARLUNE_BENCH_SCALES the query also runs over 10 and 100 times the rows (1,000,000) and prints its
// growth.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "bench/support/Scales.h"
#include "core/db/VelkDBHelper.h"
#include "platform/runtime/ClassBuilder.h"

using namespace core;

namespace {

// The insert benchmarks use this count directly. The query cases multiply it by each value from
// bench::scales().
constexpr int kRows = 10000;

// The property names must match the prop names in kMapping, which maps this class to course_info
// with courseId as the primary key in column id.
class BenchCourse : public pf::Object {
  PF_OBJECT(BenchCourse, pf::Object)
  std::optional<std::string> courseId;
  std::optional<std::string> title;
  int hours = 0;
  bool required = false;
  double score = 0;
  std::optional<pf::Date> lastModifyTime;
  static void declareProperties(pf::ClassBuilder<BenchCourse>& b) {
    PF_PROPERTY(b, courseId);
    PF_PROPERTY(b, title);
    PF_PROPERTY(b, hours);
    PF_PROPERTY(b, required);
    PF_PROPERTY(b, score);
    PF_PROPERTY(b, lastModifyTime);
  }
};

constexpr char kMapping[] = R"xml(<mapping version="1.0">
  <dataEntities elementType="DataEntity">
    <entity className="BenchCourse" tableName="course_info">
      <props elementType="DataProperty">
        <prop name="courseId" columnName="id" dbType="VARCHAR(32)" primaryKey="YES" nullable="NO"/>
        <prop name="title" dbType="VARCHAR(64)"/>
        <prop name="hours" dbType="INTEGER"/>
        <prop name="required" dbType="BOOLEAN"/>
        <prop name="score" dbType="DOUBLE"/>
        <prop name="lastModifyTime" dbType="DATETIME"/>
      </props>
    </entity>
  </dataEntities>
</mapping>)xml";

// This table is written by hand for the raw side. Its column order (id, title, hours, required,
// score, last_modify_time) is what kInsert's six unnamed placeholders and rawQuery's column
// indexes rely on.
constexpr char kCreate[] =
    "create table course_info (id VARCHAR(32) NOT NULL, title VARCHAR(64), hours INTEGER, required BOOLEAN, "
    "score DOUBLE, last_modify_time DATETIME, PRIMARY KEY (id))";
// With no column list, the values bind strictly by table column order.
constexpr char kInsert[] = "insert into course_info values (?, ?, ?, ?, ?, ?)";
constexpr char kSelect[] = "select * from course_info";

// The raw side's entity.
struct RawCourse {
  std::string courseId;
  std::string title;
  int hours = 0;
  bool required = false;
  double score = 0;
  // The field stays empty when the column reads back NULL. The inserts dereference it, which holds
  // only because rawCourses sets it for every row.
  std::optional<double> lastModifyTime;
};

// One temporary folder for the run, removed at exit.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "marlune-store-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    folder_ = pattern;
    // The mapping file is written once, when the folder is first created; the store reads it later
    // by path from mapping().
    std::ofstream(mapping()) << kMapping;
  }
  ~BenchFolder() { std::filesystem::remove_all(folder_); }
  std::string mapping() const { return (folder_ / "mapping.xml").string(); }
  std::string fresh(const std::string& name) const {
    const std::filesystem::path file = folder_ / name;
    // Write-ahead logging leaves -wal and -shm files beside the database, so these are deleted
    // along with the rollback journal to start from nothing.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::filesystem::remove(file.string() + suffix);
    return file.string();
  }

 private:
  std::filesystem::path folder_;
};

BenchFolder& folder() {
  static BenchFolder instance;
  return instance;
}

std::string idOf(int i) {
  char id[33];
  // Zero padding to 32 digits fills the VARCHAR(32) key, so row 7 becomes 31 zeros followed by 7.
  // The 33-byte buffer leaves room for the terminator.
  std::snprintf(id, sizeof id, "%032d", i);
  return id;
}

std::string titleOf(int i) {
  return "Course number " + std::to_string(i);
}

std::vector<RawCourse> rawCourses(int rows) {
  std::vector<RawCourse> list;
  list.reserve(static_cast<std::size_t>(rows));
  // Row 3 gives hours 3, required false, score 1.5 and time 1600000003. Hours cycle through 0 to
  // 39, and required alternates starting with true at row 0.
  for (int i = 0; i < rows; ++i) list.push_back({idOf(i), titleOf(i), i % 40, i % 2 == 0, i * 0.5, 1.6e9 + i});
  return list;
}

const std::vector<RawCourse>& rawCourses() {
  // Built once and shared, so making the 10,000 records is never part of a timed insert.
  static const std::vector<RawCourse> courses = rawCourses(kRows);
  return courses;
}

// Copies each raw record into a store object with the same values, so both sides write identical
// rows.
pf::ArrayPtr storeCourses(const std::vector<RawCourse>& raws) {
  auto list = std::make_shared<pf::Array>();
  for (const RawCourse& raw : raws) {
    auto course = std::make_shared<BenchCourse>();
    course->courseId = raw.courseId;
    course->title = raw.title;
    course->hours = raw.hours;
    course->required = raw.required;
    course->score = raw.score;
    course->lastModifyTime = pf::Date{*raw.lastModifyTime};
    list->push_back(course);
  }
  return list;
}

void rawExec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

sqlite3* rawOpen(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
  return db;
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
  // SQLITE_STATIC with an explicit length: the text is read in place, without a terminator search.
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// By default this writes the shared 10,000 rows; the query benchmark passes a longer list.
void rawInsert(const std::string& path, const std::vector<RawCourse>& courses = rawCourses()) {
  sqlite3* db = rawOpen(path);
  rawExec(db, "begin exclusive transaction");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, kInsert, -1, &insert, nullptr);
  for (const RawCourse& course : courses) {
    bindText(insert, 1, course.courseId);
    bindText(insert, 2, course.title);
    sqlite3_bind_int(insert, 3, course.hours);
    // The bool is bound as the integer 0 or 1.
    sqlite3_bind_int(insert, 4, course.required);
    sqlite3_bind_double(insert, 5, course.score);
    // The date is stored as a double of seconds, matching how rawQuery reads it back.
    sqlite3_bind_double(insert, 6, *course.lastModifyTime);
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  rawExec(db, "commit transaction");
  sqlite3_close(db);
}

std::string columnText(sqlite3_stmt* statement, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
  // sqlite3_column_bytes after sqlite3_column_text gives the text's byte length, so the copy does
  // not depend on a terminator.
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, index)));
}

std::vector<RawCourse> rawQuery(const std::string& path) {
  sqlite3* db = rawOpen(path);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, kSelect, -1, &select, nullptr);
  std::vector<RawCourse> courses;
  while (sqlite3_step(select) == SQLITE_ROW) {
    RawCourse course;
    course.courseId = columnText(select, 0);
    course.title = columnText(select, 1);
    course.hours = sqlite3_column_int(select, 2);
    // Any nonzero stored value reads as true.
    course.required = sqlite3_column_int(select, 3) != 0;
    course.score = sqlite3_column_double(select, 4);
    if (sqlite3_column_type(select, 5) != SQLITE_NULL)
      course.lastModifyTime = sqlite3_column_double(select, 5);
    courses.push_back(std::move(course));
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return courses;
}

// A fresh raw database with the table and write-ahead logging, as the store makes it.
std::string rawDatabase(const std::string& name) {
  const std::string path = folder().fresh(name);
  sqlite3* db = rawOpen(path);
  // The WAL journal mode is recorded in the database file, so the later rawOpen connections also
  // write through the log, like the store.
  rawExec(db, "PRAGMA journal_mode=WAL");
  rawExec(db, kCreate);
  sqlite3_close(db);
  return path;
}

std::unique_ptr<VelkDBHelper> storeDatabase(const std::string& name) {
  // The class is registered before each store is built on the mapping.
  pf::registerClass<BenchCourse>();
  auto store = std::make_unique<VelkDBHelper>(folder().mapping(), folder().fresh(name));
  store->createDatabase();
  return store;
}

void BM_InsertRaw(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Creating the database is paused out; the timed rawInsert covers open, one transaction and
    // close.
    const std::string path = rawDatabase("raw-insert.db");
    state.ResumeTiming();
    rawInsert(path);
  }
}

void BM_InsertStore(benchmark::State& state) {
  // The store objects are built once, outside the loop, so only insertObjectsUseBatch is timed
  // against the fresh store.
  const pf::ArrayPtr courses = storeCourses(rawCourses());
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<VelkDBHelper> store = storeDatabase("store-insert.db");
    state.ResumeTiming();
    if (!store->insertObjectsUseBatch(courses)) std::abort();
  }
}

long minorPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_minflt counts the process's minor page faults since it started, so only a difference
  // between two readings is meaningful.
  return usage.ru_minflt;
}

// Page faults a row of the timed queries took: memory handed back to the system after one query and
// touched anew by the next (the result's objects, strings and array).
void countFaultsPerRow(benchmark::State& state, long faultsBefore) {
  // For example, 10,000 rows over 50 iterations gives 500,000 rows, and the fault difference is
  // divided by that.
  const double rows = static_cast<double>(state.range(0)) * static_cast<double>(state.iterations());
  state.counters["faults_per_row"] = static_cast<double>(minorPageFaults() - faultsBefore) / rows;
}

// The query's cases take the row count as their argument.
void BM_QueryRaw(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  const std::string path = rawDatabase("raw-query.db");
  // Filling happens before the first fault reading, so the count covers only the timed queries.
  rawInsert(path, rawCourses(static_cast<int>(rows)));
  const long faults = minorPageFaults();
  for (auto _ : state) {
    std::vector<RawCourse> courses = rawQuery(path);
    // A short or long result aborts, so an incomplete read is never reported as a time.
    if (courses.size() != rows) std::abort();
    benchmark::DoNotOptimize(courses.data());
  }
  countFaultsPerRow(state, faults);
}

void BM_QueryStore(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  std::unique_ptr<VelkDBHelper> store = storeDatabase("store-query.db");
  if (!store->insertObjectsUseBatch(storeCourses(rawCourses(static_cast<int>(rows))))) std::abort();
  const long faults = minorPageFaults();
  for (auto _ : state) {
    // The whole table is queried by the mapped class name into a fresh array each iteration.
    pf::Array courses = store->queryForAll("BenchCourse");
    if (courses.size() != rows) std::abort();
    benchmark::DoNotOptimize(courses.data());
  }
  countFaultsPerRow(state, faults);
}

void queryRows(benchmark::internal::Benchmark* b) {
  // Each scale becomes one case with kRows times that scale as its row count; a scale of 100 gives
  // 1,000,000 rows.
  for (const int scale : bench::scales()) b->Arg(static_cast<std::int64_t>(kRows) * scale);
  bench::configure(b);
}

BENCHMARK(BM_InsertRaw)->Apply(bench::configure);
BENCHMARK(BM_InsertStore)->Apply(bench::configure);
BENCHMARK(BM_QueryRaw)->Apply(queryRows);
BENCHMARK(BM_QueryStore)->Apply(queryRows);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("store");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("batch insert 10000 entities", "BM_InsertStore", "SQLite", "BM_InsertRaw");
  for (const int scale : bench::scales()) {
    // The benchmark names carry the argument as a suffix, as in BM_QueryStore/10000, and the
    // reporter looks them up by that name.
    const std::string rows = std::to_string(kRows * scale);
    const std::string figure = "query " + bench::withCommas(kRows * scale) + " entities into objects";
    reporter.printRatio(figure, "BM_QueryStore/" + rows, "SQLite", "BM_QueryRaw/" + rows);
    const std::string baseRows = std::to_string(kRows);
    // The scale-1 times are the baselines each larger scale's growth is measured against.
    const double base = reporter.milliseconds("BM_QueryStore/" + baseRows);
    const double rawBase = reporter.milliseconds("BM_QueryRaw/" + baseRows);
    // A growth line is printed only for scales above the baseline, and only when both baseline
    // times are positive.
    if (scale != 1 && base > 0 && rawBase > 0)
      bench::printGrowthLine("store", figure, scale, reporter.milliseconds("BM_QueryStore/" + rows), base,
                             reporter.milliseconds("BM_QueryRaw/" + rows), rawBase);
  }
  benchmark::Shutdown();
  return 0;
}
