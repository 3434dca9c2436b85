// A connection of the store kept open across transactions: opened once, and never left writing into a
// database file that is no longer the one at the store's path.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "core/db/VelkDBKeptConnection.h"
#include "tests/core/db/StoreTestFolder.h"

namespace core {

namespace {

using VelkDBKeptConnectionTest = StoreTestFolder;

// Counts the SQLite connections opened while alive.
class OpenCounter {
 public:
  OpenCounter() {
    opened = 0;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&OpenCounter::onOpen));
  }
  ~OpenCounter() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&OpenCounter::onOpen)); }
  static inline std::atomic<int> opened{0};

 private:
  static int onOpen(sqlite3*, const char**, const void*) {
    ++opened;
    return SQLITE_OK;
  }
};

bool stored(VelkDBHelper& store, const std::string& id) {
  return store.queryForObject("StoreCourse", pf::Value(id)) != nullptr;
}

TEST_F(VelkDBKeptConnectionTest, TransactionsShareOneConnectionAndEndAsTheirBlocksAsk) {
  OpenCounter counter;
  {
    VelkDBKeptConnection kept(sharedStore());
    EXPECT_EQ(OpenCounter::opened, 0) << "opened at the first transaction, not before";
    EXPECT_TRUE(kept.queueInTransaction(
        [&](VelkDBHelper& db, bool&) { ASSERT_TRUE(db.insertObject(course("a", ""))); }));
    EXPECT_TRUE(kept.queueInTransaction([&](VelkDBHelper& db, bool& rollback) {
      ASSERT_TRUE(db.insertObject(course("b", "")));
      rollback = true;
    }));
    EXPECT_THROW(kept.queueInTransaction([&](VelkDBHelper& db, bool&) {
      ASSERT_TRUE(db.insertObject(course("c", "")));
      throw std::runtime_error("the block failed");
    }),
                 std::runtime_error);
    const int afterThrow = OpenCounter::opened;
    EXPECT_TRUE(kept.queueInTransaction([&](VelkDBHelper& db, bool&) {
      ASSERT_TRUE(db.insertObject(course("d", "")));
      // A queue block inside runs on the kept connection, inside its transaction.
      EXPECT_TRUE(
          db.queueInDatabase([&](VelkDBHelper& inner) { EXPECT_TRUE(inner.insertObject(course("e", ""))); }));
    }));
    EXPECT_EQ(OpenCounter::opened, afterThrow + 1) << "the connection a throwing block left was not reused";
    const int kept4 = OpenCounter::opened;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(kept.queueInTransaction([](VelkDBHelper&, bool&) {}));
    EXPECT_EQ(OpenCounter::opened, kept4);
  }
  EXPECT_TRUE(stored(store(), "a"));
  EXPECT_FALSE(stored(store(), "b")) << "rolled back";
  EXPECT_FALSE(stored(store(), "c")) << "rolled back when the block threw";
  EXPECT_TRUE(stored(store(), "d"));
  EXPECT_TRUE(stored(store(), "e"));
  EXPECT_FALSE(std::filesystem::exists(dbPath() + "-wal")) << "the holder's end closed the last connection";
}

// Each way the file at the path stops being the one the kept connection opened. The store's next
// connection must read the new file alone (not the old one's log), and the kept connection must write
// into the new file.
TEST_F(VelkDBKeptConnectionTest, AFileReplacedOrRemovedIsTheOneItWritesNext) {
  const auto replaceByAnother = [&] {
    const std::string other = dbPath() + ".other";
    VelkDBHelper second(fixture("store_mapping.xml"), other);
    ASSERT_TRUE(second.createDatabase());
    ASSERT_TRUE(second.insertObject(course("b", "")));
    std::filesystem::rename(other, dbPath());
  };
  const auto removeByTheStore = [&] {
    ASSERT_TRUE(store().removeDatabase());
    ASSERT_TRUE(store().createDatabase());
    ASSERT_TRUE(store().insertObject(course("b", "")));
  };
  const auto removeBehindTheStore = [&] {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(dbPath() + suffix);
    ASSERT_TRUE(store().createDatabase());
    ASSERT_TRUE(store().insertObject(course("b", "")));
  };
  struct Change {
    const char* name;
    std::function<void()> make;
    bool storeReadsFirst;  // else the kept connection is the first to meet the new file
  };
  const Change changes[] = {
      {"replaced by another file, the store reading first", replaceByAnother, true},
      {"replaced by another file, the kept connection writing first", replaceByAnother, false},
      {"removed and made again by the store", removeByTheStore, true},
      {"removed behind the store, made again", removeBehindTheStore, true},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    ASSERT_TRUE(store().removeDatabase());
    ASSERT_TRUE(store().createDatabase());
    VelkDBKeptConnection kept(sharedStore());
    ASSERT_TRUE(kept.queueInTransaction(
        [&](VelkDBHelper& db, bool&) { ASSERT_TRUE(db.insertObject(course("a", ""))); }));
    change.make();
    if (change.storeReadsFirst)
      EXPECT_FALSE(stored(store(), "a")) << "the old file's log was read into the new one";
    ASSERT_TRUE(kept.queueInTransaction(
        [&](VelkDBHelper& db, bool&) { ASSERT_TRUE(db.insertObject(course("k", ""))); }));
    VelkDBHelper reader(fixture("store_mapping.xml"), dbPath());
    EXPECT_TRUE(stored(reader, "b"));
    EXPECT_TRUE(stored(reader, "k")) << "written into a file no longer at the path";
    EXPECT_FALSE(stored(reader, "a"));
  }
}

}  // namespace

}  // namespace core
