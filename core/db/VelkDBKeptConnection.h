#pragma once
// A connection of the object store that its holder keeps open across its transactions, for work that
// runs small ones again and again (the player's save at every halt). A connection the store opens for
// an operation makes SQLite read the whole schema again and set up the write-ahead log's files, many
// times the cost of such a transaction's statements; on a kept one its statements also stay prepared.
//
// The connection opens at the first transaction. When the file at the store's path is no longer the
// one it opened (removed, replaced, made again), it is dropped before the store's next connection
// opens or its own next transaction: a connection on a moved file can neither write nor clean up its
// log, and a log left beside the new file would be read into it, so the log files it left are removed
// (only while they are still the ones it used). The store closes it before it removes the database;
// it closes for good with its holder.
//
// Threads: any thread; transactions run one at a time, a thread waiting for another's to end. Other
// operations on the store, and other threads' queue blocks, keep their own connections.

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "core/db/VelkDBHelper.h"
#include "platform/foundation/Mutex.h"

namespace core {

class SqlDatabase;

class VelkDBKeptConnection {
 public:
  explicit VelkDBKeptConnection(std::shared_ptr<VelkDBHelper> store);
  ~VelkDBKeptConnection();
  VelkDBKeptConnection(const VelkDBKeptConnection&) = delete;
  VelkDBKeptConnection& operator=(const VelkDBKeptConnection&) = delete;

  // VelkDBHelper::queueInTransaction on the kept connection: every store call of the block's thread
  // runs on it. Inside a queue block of the thread, the block's connection is used instead.
  bool queueInTransaction(const VelkDBHelper::TransactionBlock& block);
  // Closes the connection now; the next transaction opens it again. Not from inside its own block.
  void close();

 private:
  friend class VelkDBHelper;

  struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
  };
  static std::optional<FileIdentity> identityOf(const std::string& path);

  // Drops the connection when it is open on another file than `file` (none: the path has no file).
  void dropUnlessOn(const std::optional<FileIdentity>& file);
  // The open connection on the file now at the path; null when it cannot be opened.
  std::shared_ptr<SqlDatabase> connection() REQUIRES(mutex_);
  void closeLocked() REQUIRES(mutex_);
  void dropStaleLocked() REQUIRES(mutex_);

  const std::shared_ptr<VelkDBHelper> store_;
  pf::Mutex mutex_;
  std::shared_ptr<SqlDatabase> db_ GUARDED_BY(mutex_);
  // The database file, write-ahead log and its index the connection has open.
  std::optional<FileIdentity> file_ GUARDED_BY(mutex_);
  std::optional<FileIdentity> log_ GUARDED_BY(mutex_);
  std::optional<FileIdentity> logIndex_ GUARDED_BY(mutex_);
  // file_'s inode for other threads' checks; 0 while closed.
  std::atomic<dev_t> openDevice_{0};
  std::atomic<ino_t> openInode_{0};
};

}  // namespace core
