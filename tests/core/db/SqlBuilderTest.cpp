/*
 * Tests the SQL text SqlBuilder builds for each statement code from an entity made in code. The
 * constructor reads the table name, the properties and the key, and can fill an optional vector
 * with parameter names in placeholder order. appendInWithColumnName then adds an IN list, starting
 * it with WHERE or AND as the hasWhere flag says. Unknown codes give no content, and an entity
 * that lacks a table, key or properties throws ContractViolation.
 */
#include "core/db/SqlBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/Error.h"

namespace core {

namespace {

// Sets the column name equal to the property name, so the test statements show the names
// unchanged.
std::shared_ptr<DataProperty> property(const std::string& name, const std::string& dbType,
                                       bool nullable = true,
                                       std::optional<std::string> comment = std::nullopt) {
  auto prop = std::make_shared<DataProperty>();
  prop->name = name;
  prop->columnName = name;
  prop->dbType = dbType;
  prop->nullable = nullable;
  prop->comment = std::move(comment);
  return prop;
}

// Table t with the key id, then a and b.
DataEntity entityIdAB() {
  DataEntity entity;
  entity.className = "Row";
  entity.tableName = "t";
  entity.props = {property("id", "VARCHAR(32)", false), property("a", "TEXT"), property("b", "INTEGER")};
  // pkProp points to the same object as props[0], so reordering or trimming props later still
  // leaves the key in place.
  entity.pkProp = entity.props[0];
  entity.pkProp->primaryKey = true;
  return entity;
}

TEST(SqlBuilderTest, StatementTexts) {
  struct Case {
    unsigned code;
    std::string sql;
    bool hasWhere;
  };
  // Insert writes one placeholder per property. Update sets every property except the key and
  // matches on the key.
  const std::vector<Case> cases = {
      {SqlBuilder::DropTable, " DROP TABLE IF EXISTS t ", false},
      {SqlBuilder::Insert, " INSERT INTO t VALUES( ?, ?, ?)", false},
      {SqlBuilder::InsertOrReplace, " REPLACE INTO t VALUES( ?, ?, ?)", false},
      {SqlBuilder::DeleteByKey, " DELETE FROM t WHERE id = ?", true},
      {SqlBuilder::DeleteAll, " DELETE FROM t", false},
      {SqlBuilder::UpdateByKey, " UPDATE t SET a = ?,b = ? WHERE id = ?", true},
      {SqlBuilder::QueryAll, " SELECT * FROM t", false},
      {SqlBuilder::QueryByKey, " SELECT * FROM t WHERE id = ?", true},
  };
  const DataEntity entity = entityIdAB();
  for (const Case& c : cases) {
    SqlBuilder builder(entity, c.code);
    EXPECT_EQ(builder.content(), c.sql) << c.code;
    EXPECT_EQ(builder.hasWhere(), c.hasWhere) << c.code;
  }
}

TEST(SqlBuilderTest, UnknownCodeLeavesContentNil) {
  // These codes match no statement: content stays empty, and an IN append adds nothing to it.
  for (unsigned code : {0u, 10u, 99u}) {
    SqlBuilder builder(entityIdAB(), code);
    EXPECT_EQ(builder.content(), std::nullopt);
    EXPECT_FALSE(builder.hasWhere());
    builder.appendInWithColumnName("id", 2);
    EXPECT_EQ(builder.content(), std::nullopt);
  }
}

TEST(SqlBuilderTest, InsertOfTwoProperties) {
  DataEntity entity = entityIdAB();
  // With b dropped, two properties give two placeholders.
  entity.props.pop_back();
  EXPECT_EQ(SqlBuilder(entity, SqlBuilder::Insert).content(), " INSERT INTO t VALUES( ?, ?)");
}

TEST(SqlBuilderTest, UpdateNamesTheArgumentsInMarkOrder) {
  DataEntity entity = entityIdAB();
  // The order becomes a, b, id. The names still come out with the SET columns first and the key
  // last, matching the placeholders.
  std::rotate(entity.props.begin(), entity.props.begin() + 1, entity.props.end());  // key in the middle
  std::vector<std::string> args;
  SqlBuilder builder(entity, SqlBuilder::UpdateByKey, &args);
  EXPECT_EQ(builder.content(), " UPDATE t SET a = ?,b = ? WHERE id = ?");
  EXPECT_EQ(args, (std::vector<std::string>{"a", "b", "id"}));
}

TEST(SqlBuilderTest, UpdateOfAKeyOnlyEntityStaysValid) {
  DataEntity entity = entityIdAB();
  // Only the key is left, so SET uses the key itself and the statement stays valid, naming id
  // twice.
  entity.props.resize(1);
  std::vector<std::string> args;
  SqlBuilder builder(entity, SqlBuilder::UpdateByKey, &args);
  EXPECT_EQ(builder.content(), " UPDATE t SET id = ? WHERE id = ?");
  EXPECT_EQ(args, (std::vector<std::string>{"id", "id"}));
}

// NOT NULL appears only for non-nullable columns, each comment follows "--" on its line, and the
// key gets a closing PRIMARY KEY line.
TEST(SqlBuilderTest, CreateTableWritesCommentsAndKey) {
  DataEntity entity;
  entity.tableName = "t";
  entity.tableComment = "x";
  entity.props = {property("id", "VARCHAR(32)", false, "y"), property("a", "INTEGER")};
  entity.pkProp = entity.props[0];
  SqlBuilder builder(entity, SqlBuilder::CreateTable);
  EXPECT_EQ(builder.content(),
            " CREATE TABLE t  --x\n"
            "(\n"
            " id VARCHAR(32) NOT NULL,--y\n"
            " a INTEGER,\n"
            " PRIMARY KEY (id)\n"
            ");");
  EXPECT_FALSE(builder.hasWhere());
}

// Line breaks in comments become spaces, so a comment cannot continue as SQL on a new line. For
// example, "\r\n" becomes two spaces and "\n" becomes one.
TEST(SqlBuilderTest, CreateTableKeepsLineBreaksOutOfComments) {
  DataEntity entity = entityIdAB();
  entity.tableComment = "rows\n); DROP TABLE users; --";
  entity.props[1]->comment = "first\r\nsecond";
  entity.props[2]->columnName.reset();  // no column name: the snake-case form of the name
  // With no column name set, "lastModifyTime" gives "last_modify_time".
  entity.props[2]->name = "lastModifyTime";
  ASSERT_TRUE(SqlBuilder(entity, SqlBuilder::CreateTable).content());
  const std::string sql = *SqlBuilder(entity, SqlBuilder::CreateTable).content();
  EXPECT_EQ(sql,
            " CREATE TABLE t  --rows ); DROP TABLE users; --\n"
            "(\n"
            " id VARCHAR(32) NOT NULL,\n"
            " a TEXT,--first  second\n"
            " last_modify_time INTEGER,\n"
            " PRIMARY KEY (id)\n"
            ");");
}

TEST(SqlBuilderTest, InConditionStartsWithWhereOrAnd) {
  struct Case {
    unsigned code;
    unsigned count;
    std::string sql;
  };
  // A count of 0 appends nothing, while 1 gives "(?)" and 3 gives "(?,?,?)". DeleteByKey already
  // has a WHERE, so its list starts with AND.
  const std::vector<Case> cases = {
      {SqlBuilder::DeleteAll, 1, " DELETE FROM t WHERE id IN (?)"},
      {SqlBuilder::DeleteAll, 3, " DELETE FROM t WHERE id IN (?,?,?)"},
      {SqlBuilder::DeleteByKey, 1, " DELETE FROM t WHERE id = ? AND id IN (?)"},
      {SqlBuilder::DeleteAll, 0, " DELETE FROM t"},
  };
  for (const Case& c : cases) {
    SqlBuilder builder(entityIdAB(), c.code);
    const bool hadWhere = builder.hasWhere();
    builder.appendInWithColumnName("id", c.count);
    EXPECT_EQ(builder.content(), c.sql);
    // Appending an IN list leaves the flag as it was.
    EXPECT_EQ(builder.hasWhere(), hadWhere);
  }
}

TEST(SqlBuilderTest, SetHasWhereDecidesTheNextCondition) {
  SqlBuilder builder(entityIdAB(), SqlBuilder::QueryAll);
  // Only the flag decides the joining word, so AND is written even though this query has no WHERE.
  builder.setHasWhere(true);
  builder.appendInWithColumnName("course_id", 2);
  EXPECT_EQ(builder.content(), " SELECT * FROM t AND course_id IN (?,?)");
}

TEST(SqlBuilderTest, EntityWithoutWhatAStatementNeedsIsAContractFault) {
  DataEntity noKey = entityIdAB();
  noKey.pkProp.reset();
  DataEntity noTable = entityIdAB();
  noTable.tableName.reset();
  DataEntity noProps = entityIdAB();
  noProps.props.clear();
  struct Case {
    const DataEntity* entity;
    unsigned code;
    std::string message;
  };
  // A missing key fails both update and create. A missing table or empty properties fail at
  // construction, with the same messages as the validator.
  const std::vector<Case> cases = {
      {&noKey, SqlBuilder::UpdateByKey, "Entity with className: Row must have one unique primary key prop!"},
      {&noKey, SqlBuilder::CreateTable, "Entity with className: Row must have one unique primary key prop!"},
      {&noTable, SqlBuilder::QueryAll, "Entity must have table name"},
      {&noProps, SqlBuilder::Insert, "Entity with className: Row must have at least one data property!"},
  };
  for (const Case& c : cases) {
    try {
      SqlBuilder builder(*c.entity, c.code);
      ADD_FAILURE() << "no fault for code " << c.code;
    } catch (const pf::ContractViolation& fault) {
      EXPECT_EQ(std::string(fault.what()), c.message);
    }
  }
}

}  // namespace

}  // namespace core
