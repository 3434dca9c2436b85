// Queue mode and connections of the object store across threads. Also run under ThreadSanitizer
// (scripts/test --tsan).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "core/db/VelkDBConnection.h"
#include "core/db/VelkDBHelper.h"
#include "core/db/VelkDBKeptConnection.h"
#include "core/reflect/TypeCode.h"
#include "core/sqlite/SqlDatabase.h"
#include "tests/core/db/StoreTestFolder.h"

namespace core {

namespace {

using VelkDBHelperConcurrencyTest = StoreTestFolder;

// Returns the ids of every course_info row in ascending order. A non-text id shows as "(not
// text)", so a comparison fails instead of skipping the row.
std::vector<std::string> storedIds(VelkDBHelper& store) {
  std::vector<std::string> ids;
  for (const pf::Value& id : store.queryForList("NSString", "select id from course_info order by id")) {
    ids.push_back(id.isString() ? *id.string() : "(not text)");
  }
  return ids;
}

// Inside queueInDatabase every call on the given helper shares one connection, so an explicit
// transaction spans the later insert and read, and the rollback undoes them. Outside queue mode,
// beginTransaction fails because no connection stays open between calls.
TEST_F(VelkDBHelperConcurrencyTest, QueueBlockRunsEveryCallOfItsThreadOnOneConnection) {
  EXPECT_FALSE(store().beginTransaction()) << "outside queue mode no connection stays open";
  EXPECT_TRUE(store().queueInDatabase([&](VelkDBHelper& db) {
    ASSERT_TRUE(db.beginTransaction());
    ASSERT_TRUE(db.insertObject(course("a", "")));
    EXPECT_EQ(storedIds(db), std::vector<std::string>{"a"});
    EXPECT_TRUE(db.rollback());
  }));
  EXPECT_TRUE(storedIds(store()).empty());

  // The nested queueInDatabase runs on the outer block's connection inside its transaction, so
  // setting rollback undoes both b and c.
  EXPECT_TRUE(store().queueInTransaction([&](VelkDBHelper& db, bool& rollback) {
    ASSERT_TRUE(db.insertObject(course("b", "")));
    EXPECT_TRUE(
        db.queueInDatabase([&](VelkDBHelper& inner) { EXPECT_TRUE(inner.insertObject(course("c", ""))); }));
    rollback = true;
  }));
  EXPECT_TRUE(storedIds(store()).empty()) << "the nested block ran inside the rolled-back transaction";

  // The batch fails on its duplicate d, but only the batch is undone: the block still commits d
  // and f.
  EXPECT_TRUE(store().queueInTransaction([&](VelkDBHelper& db, bool&) {
    ASSERT_TRUE(db.insertObject(course("d", "")));
    EXPECT_FALSE(db.insertObjectsUseBatch(pf::makeArray({course("e", ""), course("d", "")})));
    ASSERT_TRUE(db.insertObject(course("f", "")));
  }));
  EXPECT_EQ(storedIds(store()), (std::vector<std::string>{"d", "f"})) << "a failed batch undoes only itself";
}

// Tells once that its connection met another connection's lock, then waits and tries again.
class LockWatch {
 public:
  // The busy handler returns 1, so SQLite retries the locked call instead of giving up with
  // SQLITE_BUSY. call_once sets the promise only on the first wait, since setting it twice would
  // throw.
  explicit LockWatch(SqlDatabase& db) {
    sqlite3_busy_handler(
        db.sqliteHandle(),
        [](void* watch, int) {
          auto* self = static_cast<LockWatch*>(watch);
          std::call_once(self->told_, [self] { self->met_.set_value(); });
          std::this_thread::sleep_for(
              std::chrono::milliseconds(1));  // the retry's pause, as a busy timeout does
          return 1;
        },
        this);
  }
  std::future<void> met() { return met_.get_future(); }

 private:
  std::promise<void> met_;
  std::once_flag told_;
};

// The queue thread holds a write transaction with an uncommitted row. In WAL mode the main
// thread's read still sees only seed, and its write waits on the lock until the queue rolls back.
TEST_F(VelkDBHelperConcurrencyTest, OtherThreadsKeepTheirOwnConnectionsDuringAQueueBlock) {
  ASSERT_EQ(store().queryForSingleResult(TypeCode::String, "PRAGMA journal_mode"), pf::Value("wal"));
  ASSERT_TRUE(store().insertObject(course("seed", "")));
  // The main thread's write goes through a connection of its own whose waiting the test can see.
  auto mainConnection = SqlDatabase::databaseWithPath(dbPath());
  ASSERT_TRUE(mainConnection->open());
  LockWatch watch(*mainConnection);
  std::future<void> mainMetTheLock = watch.met();
  std::promise<void> inside;
  std::promise<void> mainRead;
  std::vector<std::string> seenByQueueAfterwards;
  std::thread queueThread([&] {
    store().queueInDatabase([&](VelkDBHelper& db) {
      EXPECT_TRUE(db.beginTransaction());
      EXPECT_TRUE(db.insertObject(course("queued", "")));
      inside.set_value();
      // The queue waits for main's read and then for main's write to hit the lock, so the rollback
      // happens only while main is waiting.
      mainRead.get_future().wait();
      mainMetTheLock.wait();
      EXPECT_TRUE(db.rollback());
      seenByQueueAfterwards = storedIds(db);
    });
  });

  inside.get_future().wait();
  EXPECT_EQ(storedIds(store()), std::vector<std::string>{"seed"}) << "read outside the queue's transaction";
  mainRead.set_value();
  {
    // For this scope the store runs its calls on mainConnection, so the insert goes through the
    // watched connection and its busy handler.
    VelkDBConnection::QueueMode lent(store(), mainConnection);
    EXPECT_TRUE(store().insertObject(course("main", ""))) << "the write waits for the lock, then succeeds";
  }
  queueThread.join();
  mainConnection->close();

  EXPECT_EQ(storedIds(store()), (std::vector<std::string>{"main", "seed"}))
      << "the queue's rollback kept main's row";
  // The read after the rollback returned rows only because the block's connection was still open.
  EXPECT_FALSE(seenByQueueAfterwards.empty()) << "the queue's connection stayed open for its block";
}

// Four threads each save 25 courses one by one, then insert 25 records in one transaction. Busy
// locks must make them wait rather than fail, so the failure count stays 0 and each table ends
// with 4 × 25 = 100 rows.
TEST_F(VelkDBHelperConcurrencyTest, ConcurrentWritersWaitInsteadOfFailing) {
  constexpr int kThreads = 4;
  constexpr int kRows = 25;
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      const std::string prefix = "t" + std::to_string(t) + "-";
      auto batch = std::make_shared<pf::Array>();
      for (int i = 0; i < kRows; ++i) {
        if (!store().saveOrUpdateObject(course(prefix + std::to_string(i), "single"))) ++failures;
        batch->push_back(record(prefix + std::to_string(i)));
      }
      if (!store().queueInTransaction([&](VelkDBHelper& db, bool&) {
            if (!db.insertObjectsUseBatch(batch)) ++failures;
          })) {
        ++failures;
      }
      // A read taken while other threads write must still return rows, at least this thread's own.
      if (store().queryForList("StoreCourse", "select * from course_info").empty()) ++failures;
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(count("course_info"), kThreads * kRows);
  EXPECT_EQ(count("study_record"), kThreads * kRows);
}

// A kept connection used by two threads at once beside a third writing through its own connections:
// the transactions take turns on it and none is lost.
TEST_F(VelkDBHelperConcurrencyTest, AKeptConnectionRunsOneTransactionAtATime) {
  // Two threads add 20 courses and 20 records each through the one kept connection, and a third
  // adds 20 courses through its own connections. That gives course_info 3 × 20 = 60 rows and
  // study_record 2 × 20 = 40.
  constexpr int kRows = 20;
  VelkDBKeptConnection kept(sharedStore());
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRows; ++i) {
        const std::string id = "k" + std::to_string(t) + "-" + std::to_string(i);
        const bool ended = kept.queueInTransaction([&](VelkDBHelper& db, bool&) {
          if (!db.insertObject(course(id, "")) || !db.insertObject(record(id))) ++failures;
        });
        // A false result means the transaction did not end well as a whole, which is counted apart
        // from a failed insert inside it.
        if (!ended) ++failures;
      }
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < kRows; ++i)
      if (!store().insertObject(course("own-" + std::to_string(i), ""))) ++failures;
  });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(count("course_info"), 3 * kRows);
  EXPECT_EQ(count("study_record"), 2 * kRows);
}

}  // namespace

}  // namespace core
