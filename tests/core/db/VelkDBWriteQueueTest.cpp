// Writes the main loop hands over without waiting: a failing one is undone alone, a commit that throws
// tells its writes so, and a write the caller waits for lands after the writes before it. The cases
// that race threads are in VelkDBWriteQueueConcurrencyTest.cpp.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <utility>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/VelkDBWriteQueue.h"
#include "platform/foundation/RunLoop.h"
#include "tests/core/db/StoreTestFolder.h"
#include "tests/core/db/WriteQueueSignal.h"

namespace velk_db_write_queue_test {

// Set by a write on the thread that commits it: that thread's next COMMIT throws instead of running.
thread_local bool commitThrows = false;

}  // namespace velk_db_write_queue_test

// Defined in the test program, this stands in for SQLite's sqlite3_step for every caller in it: SQLite's
// own, except for the COMMIT a write asked to throw, as nothing in the store throws there by itself.
extern "C" int sqlite3_step(sqlite3_stmt* statement) {
  using Step = int (*)(sqlite3_stmt*);
  static const auto sqliteStep = reinterpret_cast<Step>(dlsym(RTLD_NEXT, "sqlite3_step"));
  if (velk_db_write_queue_test::commitThrows) {
    const char* sql = sqlite3_sql(statement);
    if (sql && std::string_view(sql).starts_with("commit")) {
      velk_db_write_queue_test::commitThrows = false;
      throw std::runtime_error("the commit failed");
    }
  }
  return sqliteStep(statement);
}

namespace core {

namespace {

using VelkDBWriteQueueTest = StoreTestFolder;
using write_queue_test::Signal;

TEST_F(VelkDBWriteQueueTest, AFailingWriteIsUndoneAloneAndToldSo) {
  pf::RunLoop::setMainThread();
  VelkDBWriteQueue writes(sharedStore());
  Signal started, released;
  std::vector<std::pair<std::string, bool>> told;
  // Held, so the three below go into one transaction together.
  writes.write([&](VelkDBHelper&) {
    started.raise();
    return released.await();
  });
  ASSERT_TRUE(started.await());
  for (const std::string id : {"a", "b", "c"}) {
    writes.write([id](VelkDBHelper& db) { return db.insertObject(course(id, "")) && id != "b"; },
                 [&, id](bool written) { told.emplace_back(id, written); });
  }
  released.raise();
  writes.flush();

  EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"a", true}, {"b", false}, {"c", true}}));
  EXPECT_NE(store().queryForObject("StoreCourse", pf::Value("a")), nullptr);
  EXPECT_EQ(store().queryForObject("StoreCourse", pf::Value("b")), nullptr) << "its insert was undone";
  EXPECT_NE(store().queryForObject("StoreCourse", pf::Value("c")), nullptr);
}

// What a write's block does once it has inserted its row.
enum class Outcome { Writes, AnswersFalse, Throws };

TEST_F(VelkDBWriteQueueTest, AFailingOrThrowingWriteRunsOnceIsToldOnceAndTheQueueGoesOn) {
  pf::RunLoop::setMainThread();
  struct Case {
    const char* name;
    std::vector<Outcome> writes;
  };
  const Case cases[] = {
      {"a throw alone", {Outcome::Throws}},
      {"false alone", {Outcome::AnswersFalse}},
      {"a throw among good writes", {Outcome::Writes, Outcome::Throws, Outcome::Writes}},
      {"false among good writes", {Outcome::Writes, Outcome::AnswersFalse, Outcome::Writes}},
      {"a throw first, false last", {Outcome::Throws, Outcome::Writes, Outcome::AnswersFalse}},
  };
  VelkDBWriteQueue writes(sharedStore());
  int caseNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string prefix = "case" + std::to_string(caseNumber++) + "-";
    Signal started, released;
    // Held, so the writes below go into one transaction together.
    writes.write([&](VelkDBHelper&) {
      started.raise();
      return released.await();
    });
    ASSERT_TRUE(started.await());
    std::vector<int> runs(c.writes.size(), 0);
    std::vector<std::pair<std::string, bool>> told, expected;
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
      const std::string id = prefix + std::to_string(i);
      const Outcome outcome = c.writes[i];
      writes.write(
          [id, outcome, &runs, i](VelkDBHelper& db) {
            ++runs[i];
            const bool inserted = db.insertObject(course(id, ""));
            if (outcome == Outcome::Throws) throw std::runtime_error("a fault in the write");
            return inserted && outcome == Outcome::Writes;
          },
          [&told, id](bool written) { told.emplace_back(id, written); });
      expected.emplace_back(id, outcome == Outcome::Writes);
    }
    released.raise();
    // Not flushed: a write handed over afterwards commits, and is told, on its own.
    bool laterTold = false;
    writes.write([&](VelkDBHelper& db) { return db.insertObject(course(prefix + "later", "")); },
                 [&](bool written) { laterTold = written; });
    EXPECT_TRUE(pf::RunLoop::current()->runUntilTrue([&] { return laterTold; }, 60)) << "the queue stopped";

    EXPECT_EQ(runs, std::vector<int>(c.writes.size(), 1)) << "each block runs once";
    EXPECT_EQ(told, expected) << "each write told once, in order";
    for (const auto& [id, written] : expected)
      EXPECT_EQ(store().queryForObject("StoreCourse", pf::Value(id)) != nullptr, written) << id;
    EXPECT_NE(store().queryForObject("StoreCourse", pf::Value(prefix + "later")), nullptr);
  }
}

// A transaction whose commit throws, for a write alone and for a batch: none of its writes is on disk,
// each is told so once, and the queue goes on to store the next write.
TEST_F(VelkDBWriteQueueTest, ATransactionWhoseCommitThrowsTellsItsWritesNotWrittenAndTheQueueGoesOn) {
  pf::RunLoop::setMainThread();
  VelkDBWriteQueue writes(sharedStore());
  for (const std::size_t size : {std::size_t{1}, std::size_t{2}}) {
    const std::string prefix = "batch of " + std::to_string(size) + "-";
    SCOPED_TRACE(prefix);
    Signal started, released;
    // Held, so the writes below go into one transaction together.
    writes.write([&](VelkDBHelper&) {
      started.raise();
      return released.await();
    });
    ASSERT_TRUE(started.await());
    std::vector<std::pair<std::string, bool>> told, expected;
    for (std::size_t i = 0; i < size; ++i) {
      const std::string id = prefix + std::to_string(i);
      writes.write(
          [id, i](VelkDBHelper& db) {
            if (i == 0) velk_db_write_queue_test::commitThrows = true;
            return db.insertObject(course(id, ""));
          },
          [&told, id](bool written) { told.emplace_back(id, written); });
      expected.emplace_back(id, false);
    }
    released.raise();
    EXPECT_TRUE(pf::RunLoop::current()->runUntilTrue([&] { return told.size() == size; }, 60))
        << "the writes were never told";
    // Handed over only now, so it cannot join the failing transaction.
    bool laterTold = false;
    writes.write([&](VelkDBHelper& db) { return db.insertObject(course(prefix + "later", "")); },
                 [&](bool written) { laterTold = written; });
    EXPECT_TRUE(pf::RunLoop::current()->runUntilTrue([&] { return laterTold; }, 60)) << "the queue stopped";

    EXPECT_EQ(told, expected);
    for (const auto& write : expected)
      EXPECT_EQ(store().queryForObject("StoreCourse", pf::Value(write.first)), nullptr) << write.first;
    EXPECT_NE(store().queryForObject("StoreCourse", pf::Value(prefix + "later")), nullptr);
  }
}

TEST_F(VelkDBWriteQueueTest, AWriteWaitedForLandsAfterTheWritesBeforeIt) {
  pf::RunLoop::setMainThread();
  VelkDBWriteQueue writes(sharedStore());
  writes.write([](VelkDBHelper& db) { return db.insertObject(course("a", "handed over")); });
  EXPECT_TRUE(writes.writeNow([&](VelkDBHelper& db) {
    // One waited for inside it joins its transaction instead of waiting for itself.
    EXPECT_TRUE(writes.writeNow([](VelkDBHelper& inner) { return inner.insertObject(course("b", "")); }));
    return db.updateObject(course("a", "waited for"));
  }));
  const auto stored =
      std::dynamic_pointer_cast<StoreCourse>(store().queryForObject("StoreCourse", pf::Value("a")));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->title, "waited for");
  EXPECT_EQ(count("course_info"), 2);
}

}  // namespace

}  // namespace core
