// Single-value queries and schema checks of SqlDatabase.

#include <sqlite3.h>

#include "core/sqlite/SqlBusyRetry.h"
#include "core/sqlite/SqlDatabase.h"
#include "core/sqlite/SqlResultSet.h"
#include "platform/foundation/TextHelpers.h"

namespace core {

// Runs the query with the arguments as its argument list and reads column 0 of the first row
// through read. It closes the result set once the value is taken, so any further rows are never
// stepped.
template <typename T>
T SqlDatabase::firstValue(std::string_view sql, const pf::Array& arguments, T none,
                          const std::function<T(SqlResultSet&)>& read) {
  std::shared_ptr<SqlResultSet> rs = executeQuery(sql, nullptr, nullptr, &arguments);
  // A failed query (nullptr) and a query with no rows both answer the same default. For example,
  // intForQuery answers 0 for either, so a caller cannot tell them apart.
  if (!rs || !rs->next()) return none;
  T value = read(*rs);
  rs->close();
  return value;
}

std::optional<std::string> SqlDatabase::stringForQuery(std::string_view sql, const pf::Array& arguments) {
  return firstValue<std::optional<std::string>>(sql, arguments, std::nullopt,
                                                [](SqlResultSet& rs) { return rs.stringForColumnIndex(0); });
}

int SqlDatabase::intForQuery(std::string_view sql, const pf::Array& arguments) {
  return firstValue<int>(sql, arguments, 0, [](SqlResultSet& rs) { return rs.intForColumnIndex(0); });
}

std::int32_t SqlDatabase::longForQuery(std::string_view sql, const pf::Array& arguments) {
  return firstValue<std::int32_t>(sql, arguments, 0,
                                  [](SqlResultSet& rs) { return rs.longForColumnIndex(0); });
}

bool SqlDatabase::boolForQuery(std::string_view sql, const pf::Array& arguments) {
  return firstValue<bool>(sql, arguments, false, [](SqlResultSet& rs) { return rs.boolForColumnIndex(0); });
}

double SqlDatabase::doubleForQuery(std::string_view sql, const pf::Array& arguments) {
  return firstValue<double>(sql, arguments, 0.0, [](SqlResultSet& rs) { return rs.doubleForColumnIndex(0); });
}

std::optional<pf::Data> SqlDatabase::dataForQuery(std::string_view sql, const pf::Array& arguments) {
  return firstValue<std::optional<pf::Data>>(sql, arguments, std::nullopt,
                                             [](SqlResultSet& rs) { return rs.dataForColumnIndex(0); });
}

std::optional<pf::Date> SqlDatabase::dateForQuery(std::string_view sql, const pf::Array& arguments) {
  return firstValue<std::optional<pf::Date>>(sql, arguments, std::nullopt,
                                             [](SqlResultSet& rs) { return rs.dateForColumnIndex(0); });
}

// Lowercases the argument and compares it with lower(name), so "Users" finds a table named
// "users". Only rows of type 'table' count, so views and indexes answer false. Temporary tables
// are listed in sqlite_temp_master, so they are not seen here.
bool SqlDatabase::tableExists(const std::string& tableName) {
  std::shared_ptr<SqlResultSet> rs =
      executeQuery("select [sql] from sqlite_master where [type] = 'table' and lower(name) = ?",
                   pf::text::lowercase(tableName));
  if (!rs) return false;
  // One row is enough; the statement is not stepped further.
  const bool exists = rs->next();
  rs->close();
  return exists;
}

// Merges the main and temporary schemas and drops SQLite's own sqlite_ objects. Within one
// tbl_name, type DESC orders 'view', 'trigger', 'table', 'index', so a table's row comes before
// its indexes.
std::shared_ptr<SqlResultSet> SqlDatabase::getSchema() {
  return executeQuery(
      "SELECT type, name, tbl_name, rootpage, sql FROM (SELECT * FROM sqlite_master UNION ALL SELECT * FROM "
      "sqlite_temp_master) WHERE type != 'meta' AND name NOT LIKE 'sqlite_%' ORDER BY tbl_name, type DESC, "
      "name");
}

std::shared_ptr<SqlResultSet> SqlDatabase::getTableSchema(const std::string& tableName) {
  // The table-valued form of the pragma takes the name as a bound value.
  return executeQuery("SELECT * FROM pragma_table_info(?)", tableName);
}

bool SqlDatabase::columnExists(const std::string& columnName, const std::string& inTableWithName) {
  const std::string column = pf::text::lowercase(columnName);
  std::shared_ptr<SqlResultSet> rs = getTableSchema(pf::text::lowercase(inTableWithName));
  if (!rs) return false;
  bool exists = false;
  // The loop stops at the first match, so the remaining rows are never stepped.
  while (!exists && rs->next())
    exists = pf::text::lowercase(rs->stringForColumn("name").value_or("")) == column;
  rs->close();
  return exists;
}

bool SqlDatabase::validateSQL(std::string_view sql, pf::ErrorPtr* error) {
  // A missing connection answers false without filling error.
  if (!databaseExists()) return false;
  SqlBusyRetry retry(busyRetryTimeout());
  for (;;) {
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    // The statement is finalized at once and never run; finalizing a null statement does nothing.
    sqlite3_finalize(statement);
    if (rc == SQLITE_OK) return true;
    // Only busy and locked answers are retried. Any other failure leaves the loop and is reported
    // through error.
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    // When retries run out, this logs and answers false but leaves error untouched.
    if (!retry.again()) {
      SqlBusyRetry::logGiveUp(__func__, __LINE__, pathValue());
      return false;
    }
  }
  if (error) *error = pf::Error::make("NSCocoaErrorDomain", lastErrorCode(), lastErrorMessage());
  return false;
}

}  // namespace core
