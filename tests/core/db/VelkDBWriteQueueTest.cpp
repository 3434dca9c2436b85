// Writes the main loop hands over without waiting: those handed over while a commit is under way share
// the next transaction, each is told only once it is on disk, a failing one is undone alone, and a
// write the caller waits for lands after the writes before it.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/db/VelkDBWriteQueue.h"
#include "platform/foundation/RunLoop.h"
#include "tests/core/db/StoreTestFolder.h"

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

// Counts the transactions committed on connections opened while alive.
class CommitCounter {
 public:
  CommitCounter() {
    commits = 0;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&CommitCounter::onOpen));
  }
  ~CommitCounter() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&CommitCounter::onOpen)); }
  static inline std::atomic<int> commits{0};

 private:
  static int onOpen(sqlite3* db, const char**, const void*) {
    sqlite3_commit_hook(
        db,
        [](void*) {
          ++commits;
          return 0;
        },
        nullptr);
    return SQLITE_OK;
  }
};

// Lets one side wait until the other has reached a point.
class Signal {
 public:
  void raise() {
    {
      std::lock_guard lock(mutex_);
      raised_ = true;
    }
    changed_.notify_all();
  }
  bool await() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return raised_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

TEST_F(VelkDBWriteQueueTest, ConcurrencyWritesHandedOverDuringACommitShareTheNextAndAreToldOnceStored) {
  pf::RunLoop::setMainThread();
  CommitCounter counter;
  VelkDBWriteQueue writes(sharedStore());
  Signal started, released;
  std::vector<std::string> told;
  const auto insert = [&](const std::string& id) {
    writes.write([id](VelkDBHelper& db) { return db.insertObject(course(id, "")); },
                 [&, id](bool written) {
                   EXPECT_TRUE(written) << id;
                   EXPECT_NE(store().queryForObject("StoreCourse", pf::Value(id)), nullptr)
                       << id << " told before another connection could read it";
                   told.push_back(id);
                 });
  };
  writes.write(
      [&](VelkDBHelper& db) {
        started.raise();
        EXPECT_TRUE(released.await());
        return db.insertObject(course("first", ""));
      },
      [&](bool) { told.push_back("first"); });
  ASSERT_TRUE(started.await());
  for (int i = 0; i < 20; ++i) insert("c" + std::to_string(i));
  writes.afterWrites([&](bool) { told.push_back("after them"); });
  EXPECT_TRUE(told.empty());
  released.raise();
  writes.flush();

  EXPECT_EQ(CommitCounter::commits, 2) << "the first write's commit, then one for the twenty behind it";
  ASSERT_EQ(told.size(), 22u);
  EXPECT_EQ(told.front(), "first");
  EXPECT_EQ(told[20], "c19");
  EXPECT_EQ(told.back(), "after them");
  EXPECT_EQ(count("course_info"), 21);
}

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

// Turns on foreign keys for every connection opened while alive: the store leaves them off.
class ForeignKeysOn {
 public:
  ForeignKeysOn() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&ForeignKeysOn::onOpen)); }
  ~ForeignKeysOn() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&ForeignKeysOn::onOpen)); }

 private:
  static int onOpen(sqlite3* db, const char**, const void*) {
    return sqlite3_exec(db, "pragma foreign_keys = on", nullptr, nullptr, nullptr);
  }
};

// Each write of the batch succeeds alone, but a deferred key checked only at COMMIT makes the
// transaction fail: none of its writes is on disk, so none may be told it is.
TEST_F(VelkDBWriteQueueTest, ConcurrencyABatchThatCannotCommitTellsEachOfItsWritesNotWritten) {
  pf::RunLoop::setMainThread();
  ForeignKeysOn keys;
  ASSERT_TRUE(store().executeUpdate("create table parent (id text primary key)"));
  ASSERT_TRUE(store().executeUpdate(
      "create table child (parent text references parent (id) deferrable initially deferred)"));
  VelkDBWriteQueue writes(sharedStore());
  Signal started, released;
  // Held, so the two below go into one transaction together.
  writes.write([&](VelkDBHelper&) {
    started.raise();
    return released.await();
  });
  ASSERT_TRUE(started.await());
  std::vector<std::pair<std::string, bool>> told;
  writes.write([](VelkDBHelper& db) { return db.insertObject(course("a", "")); },
               [&](bool written) { told.emplace_back("a", written); });
  writes.write([](VelkDBHelper& db) { return db.executeUpdate("insert into child values ('nobody')"); },
               [&](bool written) { told.emplace_back("orphan", written); });
  // Another thread's write waiting meanwhile commits in a transaction of its own.
  std::thread([&] {
    writes.write([](VelkDBHelper& db) { return db.insertObject(course("other", "")); },
                 [&](bool written) { told.emplace_back("other thread", written); });
  }).join();
  released.raise();
  writes.flush();

  EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{
                      {"a", false}, {"orphan", false}, {"other thread", true}}));
  EXPECT_EQ(store().queryForObject("StoreCourse", pf::Value("a")), nullptr);
  EXPECT_EQ(count("child"), 0);
  EXPECT_NE(store().queryForObject("StoreCourse", pf::Value("other")), nullptr);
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

// The commit under way ends with another thread's write still waiting, and the write waited for comes
// while it runs: it must see that write, not jump ahead of it.
TEST_F(VelkDBWriteQueueTest, ConcurrencyAWriteWaitedForLandsAfterOtherThreadsWritesBeforeIt) {
  pf::RunLoop::setMainThread();
  VelkDBWriteQueue writes(sharedStore());
  Signal started, released, waiting;
  std::thread([&] {
    writes.write([&](VelkDBHelper&) {
      started.raise();
      return released.await();
    });
  }).join();
  ASSERT_TRUE(started.await());
  std::thread([&] {
    writes.write([](VelkDBHelper& db) { return db.insertObject(course("x", "handed over first")); });
  }).join();
  bool sawIt = false;
  std::thread waiter([&] {
    waiting.raise();
    EXPECT_TRUE(writes.writeNow([&](VelkDBHelper& db) {
      sawIt = db.queryForObject("StoreCourse", pf::Value("x")) != nullptr;
      return true;
    }));
  });
  ASSERT_TRUE(waiting.await());
  // Gives the waiter time to queue behind the held commit; the order must hold either way.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  released.raise();
  waiter.join();
  EXPECT_TRUE(sawIt);
  writes.flush();
}

}  // namespace

}  // namespace core
