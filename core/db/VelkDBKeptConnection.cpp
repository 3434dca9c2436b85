/*
 * Keeps one SQLite connection to the store's database open across its holder's transactions and
 * reopens it when the file at the path changes. connection() opens lazily and records the file's
 * device and inode. queueInTransaction lends that connection to the store's queue mode for one
 * transaction, then records the log files' identities. dropUnlessOn lets the store close a
 * connection whose file has moved, and dropStaleLocked then unlinks the log files that file left
 * behind. The object is registered with the store for its whole lifetime.
 */
#include "core/db/VelkDBKeptConnection.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/db/VelkDBConnection.h"
#include "core/sqlite/SqlDatabase.h"
#include "platform/foundation/MutexLock.h"

namespace core {

namespace {

std::string logPath(const std::string& dbPath) {
  return dbPath + "-wal";
}

std::string logIndexPath(const std::string& dbPath) {
  return dbPath + "-shm";
}

}  // namespace

VelkDBKeptConnection::VelkDBKeptConnection(std::shared_ptr<VelkDBHelper> store) : store_(std::move(store)) {
  store_->keep(this);
}

VelkDBKeptConnection::~VelkDBKeptConnection() {
  store_->forget(this);
  close();
}

// Device plus inode, so a different file put at the same path compares unequal; nullopt when the
// path cannot be stat'ed.
std::optional<VelkDBKeptConnection::FileIdentity> VelkDBKeptConnection::identityOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

bool VelkDBKeptConnection::queueInTransaction(const VelkDBHelper::TransactionBlock& block) {
  // A thread already in queue mode keeps its own connection, and this one is not used.
  if (VelkDBConnection::inQueueMode(*store_)) return store_->queueInTransaction(block);
  pf::MutexLock lock(mutex_);
  const std::shared_ptr<SqlDatabase> db = connection();
  if (!db) return false;
  db->setTraceExecution(store_->showSql());
  db->setLogsErrors(store_->showError());
  bool ended = false;
  try {
    // Lends the connection to this thread, so the block's store calls run on it.
    const VelkDBConnection::QueueMode lent(*store_, db);
    ended = VelkDBConnection(*store_).inTransaction([&](bool& rollback) { block(*store_, rollback); });
  } catch (...) {
    // Whatever the block left undone goes with the connection.
    closeLocked();
    throw;
  }
  // A transaction that could not end would hold every later one inside it.
  if (!sqlite3_get_autocommit(db->sqliteHandle())) {
    closeLocked();
  } else if (!log_) {
    log_ = identityOf(logPath(store_->dbPath()));
    logIndex_ = identityOf(logIndexPath(store_->dbPath()));
  }
  return ended;
}

void VelkDBKeptConnection::close() {
  pf::MutexLock lock(mutex_);
  closeLocked();
}

void VelkDBKeptConnection::dropUnlessOn(const std::optional<FileIdentity>& file) {
  // Checked before taking the lock, so a connection still on the given file costs no lock; 0 means
  // nothing is open.
  const ino_t inode = openInode_;
  if (inode == 0 || (file && file->inode == inode && file->device == openDevice_)) return;
  pf::MutexLock lock(mutex_);
  // Checked again under the lock, since the connection may have been closed or reopened meanwhile.
  if (db_ && identityOf(store_->dbPath()) != file_) dropStaleLocked();
}

void VelkDBKeptConnection::closeLocked() {
  // Cleared first, so that the unlocked check in dropUnlessOn sees the connection as closed.
  openInode_ = 0;
  if (db_) db_->close();
  db_.reset();
  file_.reset();
  log_.reset();
  logIndex_.reset();
}

void VelkDBKeptConnection::dropStaleLocked() {
  const auto log = log_;
  const auto logIndex = logIndex_;
  closeLocked();
  // SQLite leaves the log of a moved file where it is; the file now at the path would take it for its own.
  const std::string path = store_->dbPath();
  // Each log file is unlinked only while it is still the one recorded, so the new file's own log
  // stays.
  if (log && identityOf(logPath(path)) == log) ::unlink(logPath(path).c_str());
  if (logIndex && identityOf(logIndexPath(path)) == logIndex) ::unlink(logIndexPath(path).c_str());
}

std::shared_ptr<SqlDatabase> VelkDBKeptConnection::connection() {
  const std::optional<FileIdentity> now = identityOf(store_->dbPath());
  // A connection on a file that is no longer at the path is dropped, and a new one is opened
  // below.
  if (db_ && now != file_) dropStaleLocked();
  if (db_) return db_;
  auto db = SqlDatabase::databaseWithPath(store_->dbPath());
  if (!db->open()) return nullptr;
  VelkDBConnection::prepare(*db, *store_);
  db->setShouldCacheStatements(true);
  db_ = std::move(db);
  // Opening made the file when there was none.
  file_ = now ? now : identityOf(store_->dbPath());
  if (file_) {
    openDevice_ = file_->device;
    openInode_ = file_->inode;
  }
  return db_;
}

}  // namespace core
