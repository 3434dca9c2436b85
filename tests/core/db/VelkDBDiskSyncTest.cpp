// A commit waits for no disk sync on any of the store's connections (a sync can hold the main thread
// for 50 ms and more), and what was committed is still there for the next connection. Syncs stay
// where the log is copied into the database: its checkpoints, and the close of the last connection,
// which the store's resident connection puts off.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/db/VelkDBKeptConnection.h"
#include "core/db/VelkDBWriteQueue.h"
#include "tests/core/db/StoreTestFolder.h"

namespace core {

namespace {

// The default file system with every file's syncs counted, made the default while alive.
class SyncCountingFiles {
 public:
  SyncCountingFiles() {
    base_ = sqlite3_vfs_find(nullptr);
    vfs_ = *base_;
    vfs_.zName = "sync-counting";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &SyncCountingFiles::open;
    syncs = 0;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~SyncCountingFiles() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(base_, 1);
  }
  SyncCountingFiles(const SyncCountingFiles&) = delete;
  SyncCountingFiles& operator=(const SyncCountingFiles&) = delete;

  static inline std::atomic<int> syncs{0};

 private:
  // Our file in front, the base file system's right behind it.
  struct File {
    sqlite3_file head;
    sqlite3_io_methods methods;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };

  static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* self = static_cast<SyncCountingFiles*>(vfs->pAppData);
    auto* ours = reinterpret_cast<File*>(file);
    ours->head.pMethods = nullptr;
    const int rc = self->base_->xOpen(self->base_, name, ours->real(), flags, outFlags);
    if (rc != SQLITE_OK || !ours->real()->pMethods) return rc;
    ours->methods = *ours->real()->pMethods;
    forward(ours->methods);
    ours->head.pMethods = &ours->methods;
    return SQLITE_OK;
  }

  static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real(); }

  // Every call goes to the real file; a sync is counted first.
  static void forward(sqlite3_io_methods& m) {
    m.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
    m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); };
    m.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
      return real(f)->pMethods->xWrite(real(f), b, n, o);
    };
    m.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); };
    m.xSync = [](sqlite3_file* f, int flags) {
      ++syncs;
      return real(f)->pMethods->xSync(real(f), flags);
    };
    m.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); };
    m.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
    m.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
    m.xCheckReservedLock = [](sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); };
    m.xFileControl = [](sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); };
    m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    m.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
    m.xShmMap = [](sqlite3_file* f, int i, int n, int e, void volatile** p) {
      return real(f)->pMethods->xShmMap(real(f), i, n, e, p);
    };
    m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); };
    m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
    m.xShmUnmap = [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
    m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real(f)->pMethods->xFetch(real(f), o, n, p); };
    m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); };
  }

  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
};

class VelkDBDiskSyncTest : public StoreTestFolder {
 protected:
  void SetUp() override {
    files_ = std::make_unique<SyncCountingFiles>();
    StoreTestFolder::SetUp();
  }
  void TearDown() override {
    StoreTestFolder::TearDown();
    files_.reset();
  }

 private:
  std::unique_ptr<SyncCountingFiles> files_;
};

TEST_F(VelkDBDiskSyncTest, CommitsOnEveryKindOfConnectionWaitForNoDiskSync) {
  struct Case {
    std::string how;
    std::function<bool(VelkDBHelper&, const std::string& id)> write;
  };
  // As the app does at its start: no close of an operation's own connection is the last one.
  store().keepConnectionOpen();
  // A log begun afresh syncs its header with the first write, once a checkpoint cycle.
  ASSERT_TRUE(store().insertObject(course("warm", "")));
  VelkDBKeptConnection kept(sharedStore());
  VelkDBWriteQueue queue(sharedStore());
  const std::vector<Case> cases = {
      {"a connection of its own", [](VelkDBHelper& db, const std::string& id) { return db.insertObject(course(id, "")); }},
      {"a transaction",
       [](VelkDBHelper& db, const std::string& id) {
         return db.queueInTransaction([&](VelkDBHelper& tx, bool&) { tx.insertObject(course(id, "")); });
       }},
      {"the store's queue",
       [](VelkDBHelper& db, const std::string& id) {
         bool ok = false;
         db.queueInDatabase([&](VelkDBHelper& q) { ok = q.insertObject(course(id, "")); });
         return ok;
       }},
      {"a kept connection",
       [&](VelkDBHelper&, const std::string& id) {
         return kept.queueInTransaction([&](VelkDBHelper& tx, bool&) { tx.insertObject(course(id, "")); });
       }},
      {"the write queue",
       [&](VelkDBHelper&, const std::string& id) {
         return queue.writeNow([&](VelkDBHelper& tx) { return tx.insertObject(course(id, "")); });
       }},
  };
  for (const Case& c : cases) {
    const int before = SyncCountingFiles::syncs;
    EXPECT_TRUE(c.write(store(), c.how)) << c.how;
    EXPECT_EQ(SyncCountingFiles::syncs - before, 0) << c.how << " synced the disk at its commit";
    EXPECT_NE(store().queryForObject("StoreCourse", pf::Value(c.how)), nullptr) << c.how << " lost its row";
  }
}

}  // namespace

}  // namespace core
