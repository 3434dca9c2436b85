// The write queue's races: writes handed over during a commit share the next transaction and are told
// only once on disk, a batch that cannot commit tells each write so, and a write waited for lands after
// other threads' writes before it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/db/VelkDBWriteQueue.h"
#include "platform/foundation/RunLoop.h"
#include "tests/core/db/StoreTestFolder.h"
#include "tests/core/db/WriteQueueSignal.h"

namespace core {

namespace {

using VelkDBWriteQueueTest = StoreTestFolder;
using write_queue_test::Signal;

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
