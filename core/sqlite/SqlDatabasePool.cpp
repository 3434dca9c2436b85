/*
 * Keeps connections to one path in two lists, idle and handed out, both guarded by lock_. db()
 * reuses the most recently returned idle connection, or creates one while under the limit. admit
 * opens it, lets the delegate refuse a new one, and files it as handed out. pushDatabaseBackInPool
 * moves it back to idle. inDatabase and the transaction and savepoint helpers wrap this checkout
 * and return around a caller's block.
 */
#include "core/sqlite/SqlDatabasePool.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>

#include "core/sqlite/SqlDatabase.h"
#include "core/sqlite/SqlDatabasePoolDelegate.h"
#include "core/sqlite/SqlTransaction.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MutexLock.h"

namespace core {

namespace {

// Shared by every pool, so savepoint names in one process differ: savePoint0, savePoint1, and so
// on.
std::atomic<long> poolSavePointCounter{0};

bool contains(const std::vector<std::shared_ptr<SqlDatabase>>& list, const std::shared_ptr<SqlDatabase>& db) {
  return std::find(list.begin(), list.end(), db) != list.end();
}

}  // namespace

std::shared_ptr<SqlDatabasePool> SqlDatabasePool::databasePoolWithPath(std::optional<std::string> path) {
  return std::make_shared<SqlDatabasePool>(Private{}, std::move(path));
}

SqlDatabasePool::SqlDatabasePool(Private, std::optional<std::string> path) : path_(std::move(path)) {}

std::shared_ptr<SqlDatabasePoolDelegate> SqlDatabasePool::delegate() const {
  pf::MutexLock lock(lock_);
  return delegate_.lock();
}

void SqlDatabasePool::setDelegate(std::weak_ptr<SqlDatabasePoolDelegate> delegate) {
  pf::MutexLock lock(lock_);
  delegate_ = std::move(delegate);
}

std::uint32_t SqlDatabasePool::maximumNumberOfDatabasesToCreate() const {
  pf::MutexLock lock(lock_);
  return maximumNumberOfDatabasesToCreate_;
}

void SqlDatabasePool::setMaximumNumberOfDatabasesToCreate(std::uint32_t maximum) {
  pf::MutexLock lock(lock_);
  maximumNumberOfDatabasesToCreate_ = maximum;
}

// If admit fails for an idle connection, it has already been popped, so the pool forgets it.
std::shared_ptr<SqlDatabase> SqlDatabasePool::db() {
  pf::MutexLock lock(lock_);
  if (!databaseInPool_.empty()) {
    std::shared_ptr<SqlDatabase> db = databaseInPool_.back();
    databaseInPool_.pop_back();
    return admit(db, false) ? db : nullptr;
  }
  // This is reached only with no idle connections, so open counts just the handed-out ones. With a
  // limit of 2 and two handed out, a third call logs and answers nullptr.
  const size_t open = databaseInPool_.size() + databaseOutPool_.size();
  if (maximumNumberOfDatabasesToCreate_ != 0 && open >= maximumNumberOfDatabasesToCreate_) {
    pf::logf("Maximum number of databases (%ld) has already been reached!", static_cast<long>(open));
    return nullptr;
  }
  std::shared_ptr<SqlDatabase> db = SqlDatabase::databaseWithPath(path_);
  return admit(db, true) ? db : nullptr;
}

// Opens the connection, asks the delegate about a new one and files it as handed out.
bool SqlDatabasePool::admit(const std::shared_ptr<SqlDatabase>& db, bool isNew) {
  // Runs under lock_, so it reads delegate_ directly, and the delegate is asked while the lock is
  // held.
  if (!db->open()) {
    pf::logf("Could not open up the database at path %@", path_ ? pf::Value(*path_) : pf::Value());
    return false;
  }
  std::shared_ptr<SqlDatabasePoolDelegate> delegate = delegate_.lock();
  // Only new connections are put to the delegate; with no delegate set, every new connection is
  // accepted.
  if (isNew && delegate && !delegate->databasePool(*this, db)) {
    db->close();
    return false;
  }
  // Keeps each connection at most once in the handed-out list.
  if (!contains(databaseOutPool_, db)) databaseOutPool_.push_back(db);
  return true;
}

void SqlDatabasePool::pushDatabaseBackInPool(const std::shared_ptr<SqlDatabase>& db) {
  if (!db) return;
  pf::MutexLock lock(lock_);
  // A second return throws before either list changes.
  if (contains(databaseInPool_, db)) {
    throw pf::ContractViolation("The SqlDatabase being put back into the pool is already present in the pool",
                                "Database already in pool");
  }
  databaseInPool_.push_back(db);
  // A connection this pool never handed out is still added to the idle list; the erase then
  // removes nothing.
  std::erase(databaseOutPool_, db);
}

// The block receives nullptr when db() fails. The connection goes back on both a normal return and
// an exception; a null one is ignored by pushDatabaseBackInPool.
void SqlDatabasePool::inDatabase(const Block& block) {
  std::shared_ptr<SqlDatabase> db = this->db();
  try {
    block(db);
  } catch (...) {
    pushDatabaseBackInPool(db);
    throw;
  }
  pushDatabaseBackInPool(db);
}

bool SqlDatabasePool::inTransaction(const TransactionBlock& block) {
  return beginTransaction(false, block);
}

bool SqlDatabasePool::inDeferredTransaction(const TransactionBlock& block) {
  return beginTransaction(true, block);
}

bool SqlDatabasePool::beginTransaction(bool useDeferred, const TransactionBlock& withBlock) {
  bool ok = false;
  inDatabase([&](const std::shared_ptr<SqlDatabase>& db) {
    // ok stays false when no connection could be had.
    if (db) ok = SqlTransaction::run(*db, useDeferred, [&](bool& rollback) { withBlock(db, rollback); });
  });
  return ok;
}

pf::ErrorPtr SqlDatabasePool::inSavePoint(const TransactionBlock& block) {
  pf::ErrorPtr error;
  inDatabase([&](const std::shared_ptr<SqlDatabase>& db) {
    if (!db) {
      error = pf::Error::make("SqlDatabase", SQLITE_CANTOPEN, "The pool could not hand out a database");
      return;
    }
    const std::string name = pf::format("savePoint%ld", poolSavePointCounter++);
    error = SqlTransaction::runInSavePoint(*db, name, [&](bool& rollback) { block(db, rollback); });
  });
  return error;
}

size_t SqlDatabasePool::countOfCheckedInDatabases() {
  pf::MutexLock lock(lock_);
  return databaseInPool_.size();
}

size_t SqlDatabasePool::countOfCheckedOutDatabases() {
  pf::MutexLock lock(lock_);
  return databaseOutPool_.size();
}

size_t SqlDatabasePool::countOfOpenDatabases() {
  pf::MutexLock lock(lock_);
  return databaseInPool_.size() + databaseOutPool_.size();
}

// Holders of handed-out connections keep using them. Returning one later puts it on the idle list
// again, since the push does not check where it came from.
void SqlDatabasePool::releaseAllDatabases() {
  pf::MutexLock lock(lock_);
  databaseInPool_.clear();
  databaseOutPool_.clear();
}

// Holds lock_ for the whole block, so every other locking pool call waits until it returns.
void SqlDatabasePool::executeLocked(const std::function<void()>& block) {
  pf::MutexLock lock(lock_);
  block();
}

}  // namespace core
