/*
 * Runs the SQLite result-set wrapper against real database files opened in a per-test temporary
 * folder through the fixture's openDatabase. Each test runs a query, steps rows with next, and
 * then checks typed column reads, lookup by column name and the warnings logged on a miss. Other
 * tests check when a set closes itself and how it holds its connection alive. Tests that check
 * warnings create a pf::Log::Capture just before the calls under test, so the lines checked come
 * from those calls.
 */
#include "core/sqlite/SqlResultSet.h"

#include <gtest/gtest.h>

#include "core/sqlite/SqlDatabase.h"
#include "platform/foundation/Log.h"
#include "tests/core/sqlite/SqlTestFolder.h"

namespace core {

namespace {

using SqlResultSetTest = SqlTestFolder;

// The name map lower-cases each name, and when two names match after that, the later index wins.
// Alpha at 0 and ALPHA at 1 both become "alpha", which maps to 1, so intForColumn("alpha") reads
// 2. columnNameForIndex and resultDictionary keep the names as written, while resultDict follows
// the lower-cased map.
TEST_F(SqlResultSetTest, ColumnNamesMapLowerCasedAndTheLaterDuplicateWins) {
  auto db = openDatabase();
  auto rs = db->executeQuery("select 1 as Alpha, 2 as ALPHA, 3 as beta");
  ASSERT_TRUE(rs);
  ASSERT_TRUE(rs->next());
  EXPECT_EQ(rs->columnNameToIndexMap(), (SqlResultSet::ColumnMap{{"alpha", 1}, {"beta", 2}}));
  EXPECT_EQ(rs->columnIndexForName("BETA"), 2);
  EXPECT_EQ(rs->intForColumn("alpha"), 2);
  EXPECT_EQ(rs->columnNameForIndex(0), "Alpha");
  // The first captured line comes from the lookup of "Gamma", yet the warning quotes 'gamma', so
  // the lookup lower-cases the name before it reports the miss.
  pf::Log::Capture log;
  EXPECT_EQ(rs->columnIndexForName("Gamma"), -1);
  EXPECT_EQ(rs->objectForColumnName("gamma"), pf::Value(pf::Null{}));
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines().front(), "Warning: I could not find the column named 'gamma'.");
  EXPECT_EQ(*rs->resultDictionary(), (pf::Dictionary{{"Alpha", 1LL}, {"ALPHA", 2LL}, {"beta", 3LL}}));
  EXPECT_EQ(*rs->resultDict(), (pf::Dictionary{{"alpha", 2LL}, {"beta", 3LL}}));
}

// Forty columns, c0 through C39 with mixed case, still resolve by name at both ends. The name one
// past the last, c40, gives -1 and a warning.
TEST_F(SqlResultSetTest, WideRowsFindTheirColumnsByNameToo) {
  auto db = openDatabase();
  std::string sql = "select 0 as c0";
  for (int i = 1; i < 40; ++i) sql += ", " + std::to_string(i) + " as C" + std::to_string(i);
  auto rs = db->executeQuery(sql);
  ASSERT_TRUE(rs);
  ASSERT_TRUE(rs->next());
  EXPECT_EQ(rs->intForColumn("c39"), 39);
  EXPECT_EQ(rs->intForColumn("C0"), 0);
  pf::Log::Capture log;
  EXPECT_EQ(rs->columnIndexForName("c40"), -1);
  EXPECT_TRUE(log.contains("Warning: I could not find the column named 'c40'."));
}

// Index 0 holds NULL and -1 is out of range, yet both read as each type's empty value: 0, false,
// nullopt, a null pointer or pf::Null.
TEST_F(SqlResultSetTest, NullColumnsReadAsNothing) {
  auto db = openDatabase();
  auto rs = db->executeQuery("select null");
  ASSERT_TRUE(rs);
  ASSERT_TRUE(rs->next());
  for (int index : {0, -1}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(rs->intForColumnIndex(index), 0);
    EXPECT_EQ(rs->longLongIntForColumnIndex(index), 0);
    EXPECT_EQ(rs->doubleForColumnIndex(index), 0.0);
    EXPECT_FALSE(rs->boolForColumnIndex(index));
    EXPECT_EQ(rs->stringForColumnIndex(index), std::nullopt);
    EXPECT_EQ(rs->dateForColumnIndex(index), std::nullopt);
    EXPECT_EQ(rs->dataForColumnIndex(index), std::nullopt);
    EXPECT_EQ(rs->dataNoCopyForColumnIndex(index), std::nullopt);
    // This read returns a raw pointer, so its empty value is nullptr rather than nullopt.
    EXPECT_EQ(rs->UTF8StringForColumnIndex(index), nullptr);
    EXPECT_TRUE(rs->columnIndexIsNull(index));
    EXPECT_EQ(rs->objectForColumnIndex(index), pf::Value(pf::Null{}));
  }
}

// Each value is read according to its SQLite storage class: integer, real, text, blob and an empty
// text.
TEST_F(SqlResultSetTest, TypedReadsFollowTheStorageClass) {
  auto db = openDatabase();
  auto rs = db->executeQuery("select 7, 4294967297, 1500000000.5, 'text', x'00ff', ''");
  ASSERT_TRUE(rs);
  ASSERT_TRUE(rs->next());
  const pf::Value small = rs->objectForColumnIndex(0);
  ASSERT_TRUE(small.isNumber());
  EXPECT_EQ(small.number()->typeLetter(), 'q');
  // 4294967297 is 2^32 + 1. longForColumnIndex reads it as 1, its low 32 bits, while the long long
  // read returns the full value.
  EXPECT_EQ(rs->longForColumnIndex(1), 1);
  EXPECT_EQ(rs->longLongIntForColumnIndex(1), 4294967297);
  // A REAL value reads as a date holding that many seconds.
  EXPECT_EQ(rs->dateForColumnIndex(2), pf::Date{1500000000.5});
  EXPECT_EQ(rs->objectForColumnIndex(2), pf::Value(1500000000.5));
  EXPECT_EQ(rs->objectForColumnIndex(3), pf::Value("text"));
  EXPECT_EQ(rs->objectForColumnIndex(4), pf::Value(pf::Data{0x00, 0xff}));
  // An empty text value reads as an empty string, unlike NULL, which gives nullopt.
  EXPECT_EQ(rs->stringForColumnIndex(5), "");
  EXPECT_EQ(rs->dataNoCopyForColumnIndex(4)->size(), 2u);
  EXPECT_EQ(rs->unsignedLongLongIntForColumnIndex(0), 7u);
}

// A query with no rows stays registered as open until the first next returns false. That call
// closes the set, unregisters it and clears its statement. After that, resultDictionary gives null
// with exactly one warning, and next stays false.
TEST_F(SqlResultSetTest, AQueryWithoutRowsIsClosedAtTheFirstNext) {
  auto db = openDatabase();
  auto rs = db->executeQuery("select 1 where 0");
  ASSERT_TRUE(rs);
  EXPECT_TRUE(db->hasOpenResultSets());
  EXPECT_FALSE(rs->next());
  EXPECT_FALSE(db->hasOpenResultSets());
  EXPECT_EQ(rs->statement(), nullptr);
  pf::Log::Capture log;
  EXPECT_EQ(rs->resultDictionary(), nullptr);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Warning: There seem to be no columns in this set."});
  EXPECT_FALSE(rs->next());
}

// hasAnotherRow is true while the last next produced a row and false once next has returned false.
TEST_F(SqlResultSetTest, HasAnotherRowWhileARowIsWaiting) {
  auto db = openDatabase();
  auto rs = db->executeQuery("select 1 union all select 2");
  ASSERT_TRUE(rs);
  ASSERT_TRUE(rs->next());
  EXPECT_TRUE(rs->hasAnotherRow());
  ASSERT_TRUE(rs->next());
  EXPECT_FALSE(rs->next());
  EXPECT_FALSE(rs->hasAnotherRow());
}

// Once the database has closed under an open set, reads answer nothing: a nullopt string, zero
// columns and a false next. The set's own close is still called afterwards.
TEST_F(SqlResultSetTest, ReadingAfterTheConnectionClosedAnswersNothing) {
  auto db = openDatabase();
  ASSERT_TRUE(db->executeUpdate("create table t (a)"));
  ASSERT_TRUE(db->executeUpdate("insert into t values ('x'), ('y')"));
  auto rs = db->executeQuery("select a from t");
  ASSERT_TRUE(rs);
  ASSERT_TRUE(rs->next());
  EXPECT_TRUE(db->close());
  EXPECT_EQ(rs->stringForColumn("a"), std::nullopt);
  EXPECT_EQ(rs->columnCount(), 0);
  EXPECT_FALSE(rs->next());
  rs->close();
}

// The set keeps its connection alive: after the caller's shared_ptr is reset, rows still step. The
// weak pointer expires only when the final next returns false and closes the set.
TEST_F(SqlResultSetTest, AResultSetKeepsItsConnectionAliveUntilItCloses) {
  auto db = openDatabase();
  ASSERT_TRUE(db->executeUpdate("create table t (a)"));
  ASSERT_TRUE(db->executeUpdate("insert into t values ('x'), ('y')"));
  auto rs = db->executeQuery("select a from t");
  ASSERT_TRUE(rs);
  std::weak_ptr<SqlDatabase> weak = db;
  db.reset();
  ASSERT_TRUE(rs->next());
  ASSERT_TRUE(rs->next());
  EXPECT_EQ(rs->stringForColumnIndex(0), "y");
  EXPECT_FALSE(weak.expired());
  EXPECT_FALSE(rs->next());
  EXPECT_TRUE(weak.expired());
}

// setParentDB(nullptr) detaches the set, yet the database still lists it as open. Closing the
// database clears the set's statement without logging a leaked statement.
TEST_F(SqlResultSetTest, ADetachedResultSetIsStillClosedWithItsConnection) {
  auto db = openDatabase();
  auto rs = db->executeQuery("select 1");
  ASSERT_TRUE(rs);
  rs->setParentDB(nullptr);
  EXPECT_TRUE(db->hasOpenResultSets());
  pf::Log::Capture log;
  EXPECT_TRUE(db->close());
  EXPECT_EQ(rs->statement(), nullptr);
  EXPECT_FALSE(log.contains("Closing leaked statement"));
}

}  // namespace

}  // namespace core
