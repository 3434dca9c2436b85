/*
 * Tests the serial queue that owns one connection for a path and runs blocks on it. The cases
 * cover failed creation, reopening after close, warnings about leftover result sets, transaction
 * and save-point outcomes, refusal of re-entrant calls, and several queues writing one file from
 * threads. makeQueue creates table t through the queue, count reads its row count back through the
 * queue, and fileBytes reads the raw file so that a test can compare it before and after work.
 */
#include "core/sqlite/SqlDatabaseQueue.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "core/sqlite/SqlDatabase.h"
#include "core/sqlite/SqlResultSet.h"
#include "platform/foundation/Log.h"
#include "tests/core/sqlite/SqlTestFolder.h"

namespace core {

namespace {

class SqlDatabaseQueueTest : public SqlTestFolder {
 protected:
  std::shared_ptr<SqlDatabaseQueue> makeQueue() {
    auto queue = SqlDatabaseQueue::databaseQueueWithPath(path());
    EXPECT_NE(queue, nullptr);
    // Throws after the failed expectation so the test stops instead of using a null queue.
    if (!queue) throw std::runtime_error("cannot open the test queue");
    queue->inDatabase(
        [](const std::shared_ptr<SqlDatabase>& db) { db->executeUpdate("create table t (a)"); });
    return queue;
  }

  int count(SqlDatabaseQueue& queue) {
    // Stays -1 if the block never runs, which tells a skipped query apart from an empty table.
    int rows = -1;
    queue.inDatabase(
        [&](const std::shared_ptr<SqlDatabase>& db) { rows = db->intForQuery("select count(*) from t"); });
    return rows;
  }

  std::string fileBytes() {
    std::ifstream in(path(), std::ios::binary);
    // Reads the whole file in binary; the empty braces build the end iterator.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// A folder that does not exist makes opening fail, so no queue is returned and the last log line
// names the path.
TEST_F(SqlDatabaseQueueTest, AQueueThatCannotOpenItsFileIsNotMade) {
  pf::Log::Capture log;
  EXPECT_EQ(SqlDatabaseQueue::databaseQueueWithPath(path("missing/folder/x.db")), nullptr);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines().back(), "Could not create database queue for path " + path("missing/folder/x.db"));
}

TEST_F(SqlDatabaseQueueTest, InDatabaseAfterCloseReopensTheFile) {
  auto queue = makeQueue();
  // After close, the next block still receives a non-null connection that can write, so the queue
  // opens the file again when needed.
  queue->close();
  bool ran = false;
  queue->inDatabase([&](const std::shared_ptr<SqlDatabase>& db) {
    ASSERT_NE(db, nullptr);
    ran = db->executeUpdate("insert into t values (1)");
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(count(*queue), 1);
}

TEST_F(SqlDatabaseQueueTest, AResultSetLeftOpenIsReportedAndStaysUsable) {
  auto queue = makeQueue();
  std::shared_ptr<SqlResultSet> rs;
  pf::Log::Capture log;
  // The block returns with rs still open. The queue logs one warning but leaves the result set
  // readable, and the test closes it itself.
  queue->inDatabase([&](const std::shared_ptr<SqlDatabase>& db) { rs = db->executeQuery("select 5"); });
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"Warning: there is at least one open result set around after "
                                     "performing [SqlDatabaseQueue inDatabase:]"});
  ASSERT_TRUE(rs);
  ASSERT_TRUE(rs->next());
  EXPECT_EQ(rs->intForColumnIndex(0), 5);
  rs->close();
}

TEST_F(SqlDatabaseQueueTest, RollingBackLeavesTheFileUnchanged) {
  auto queue = makeQueue();
  // The snapshot is taken after the table exists, so equal bytes later mean that neither
  // rolled-back transaction, immediate or deferred, changed the file.
  const std::string before = fileBytes();
  for (bool deferred : {false, true}) {
    EXPECT_TRUE(queue->beginTransaction(deferred, [](const std::shared_ptr<SqlDatabase>& db, bool& rollback) {
      db->executeUpdate("insert into t values (1)");
      rollback = true;
    }));
  }
  EXPECT_EQ(count(*queue), 0);
  EXPECT_EQ(fileBytes(), before);
  EXPECT_TRUE(queue->inTransaction(
      [](const std::shared_ptr<SqlDatabase>& db, bool&) { db->executeUpdate("insert into t values (1)"); }));
  EXPECT_EQ(count(*queue), 1);
}

// With foreign keys on and the check deferred, the bad child row is rejected only at commit, so
// inTransaction returns false. The later checks show the row is gone and the connection is back in
// autocommit mode.
TEST_F(SqlDatabaseQueueTest, AFailedCommitIsReportedAndLeavesNoTransactionOpen) {
  auto queue = makeQueue();
  queue->inDatabase([](const std::shared_ptr<SqlDatabase>& db) {
    db->executeUpdate("pragma foreign_keys = on");
    db->executeUpdate("create table parent (id integer primary key)");
    db->executeUpdate("create table child (p references parent (id) deferrable initially deferred)");
  });
  EXPECT_FALSE(queue->inTransaction([](const std::shared_ptr<SqlDatabase>& db, bool&) {
    db->executeUpdate("insert into child values (9)");
  }));
  queue->inDatabase([](const std::shared_ptr<SqlDatabase>& db) {
    EXPECT_EQ(db->intForQuery("select count(*) from child"), 0);
    EXPECT_NE(sqlite3_get_autocommit(db->sqliteHandle()), 0);
    EXPECT_FALSE(db->inTransaction());
  });
}

// An explicit begin left open makes the queue's own begin fail, and in that case the block is
// never called.
TEST_F(SqlDatabaseQueueTest, AFailedBeginDoesNotRunTheBlock) {
  auto queue = makeQueue();
  queue->inDatabase([](const std::shared_ptr<SqlDatabase>& db) { db->executeUpdate("begin"); });
  bool ran = false;
  EXPECT_FALSE(queue->inTransaction([&](const std::shared_ptr<SqlDatabase>&, bool&) { ran = true; }));
  EXPECT_FALSE(ran);
}

// The exception passes out of inTransaction, yet the insert is undone and the next transaction
// starts normally.
TEST_F(SqlDatabaseQueueTest, ABlockThatThrowsRollsBackItsTransaction) {
  auto queue = makeQueue();
  EXPECT_THROW(queue->inTransaction([](const std::shared_ptr<SqlDatabase>& db, bool&) {
    db->executeUpdate("insert into t values (1)");
    throw std::runtime_error("stop");
  }),
               std::runtime_error);
  EXPECT_EQ(count(*queue), 0);
  EXPECT_TRUE(queue->inTransaction([](const std::shared_ptr<SqlDatabase>&, bool&) {}));
}

// The first save point asks for rollback and the second keeps its insert, so only 2 remains. A
// nonzero autocommit shows that no outer transaction stays open.
TEST_F(SqlDatabaseQueueTest, SavePointsRollBackOrKeepTheirWork) {
  auto queue = makeQueue();
  EXPECT_EQ(queue->inSavePoint([](const std::shared_ptr<SqlDatabase>& db, bool& rollback) {
    db->executeUpdate("insert into t values (1)");
    rollback = true;
  }),
            nullptr);
  EXPECT_EQ(queue->inSavePoint([](const std::shared_ptr<SqlDatabase>& db, bool&) {
    db->executeUpdate("insert into t values (2)");
  }),
            nullptr);
  queue->inDatabase([](const std::shared_ptr<SqlDatabase>& db) {
    EXPECT_EQ(db->intForQuery("select sum(a) from t"), 2);
    EXPECT_NE(sqlite3_get_autocommit(db->sqliteHandle()), 0);
  });
}

// A nested inDatabase on the same queue throws ContractViolation instead of running, and the outer
// block still completes.
TEST_F(SqlDatabaseQueueTest, ABlockCallingBackIntoItsQueueIsRefused) {
  auto queue = makeQueue();
  queue->inDatabase([&](const std::shared_ptr<SqlDatabase>&) {
    EXPECT_THROW(queue->inDatabase([](const std::shared_ptr<SqlDatabase>&) {}), pf::ContractViolation);
  });
  EXPECT_EQ(count(*queue), 0);
}

TEST_F(SqlDatabaseQueueTest, WritersOnSeveralQueuesOfOneFileAllSucceed) {
  // Called only to create table t; the queue it returns is dropped.
  makeQueue();
  constexpr int kThreads = 3;
  constexpr int kRows = 20;
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < kThreads; ++w) {
    // Each thread opens its own queue on the file and alternates immediate and deferred
    // transactions. Every call must succeed, so the final count is 3 × 20 = 60.
    writers.emplace_back([&, w] {
      auto queue = SqlDatabaseQueue::databaseQueueWithPath(path());
      for (int i = 0; i < kRows; ++i) {
        const bool ok =
            i % 2 ? queue->inTransaction([&](const std::shared_ptr<SqlDatabase>& db, bool&) {
              if (!db->executeUpdate("insert into t values (?)", w)) ++failures;
            })
                  : queue->inDeferredTransaction([&](const std::shared_ptr<SqlDatabase>& db, bool&) {
                      if (!db->executeUpdate("insert into t values (?)", w)) ++failures;
                    });
        if (!ok) ++failures;
      }
    });
  }
  for (std::thread& t : writers) t.join();
  EXPECT_EQ(failures, 0);
  auto queue = SqlDatabaseQueue::databaseQueueWithPath(path());
  EXPECT_EQ(count(*queue), kThreads * kRows);
}

}  // namespace

}  // namespace core
