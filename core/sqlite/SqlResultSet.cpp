/*
 * Wraps one prepared statement as a forward cursor: next() steps it with busy retries, and the
 * typed readers fetch columns of the current row straight from SQLite. Name lookups use a map of
 * lower-cased names, built once, plus a list in column order that small sets scan instead of
 * hashing. The set marks its statement in use while it holds it. On close it resets the statement,
 * clears that mark, tells its parent connection and drops it. Readers by name resolve the index
 * first and pass -1 on for an unknown name.
 */
#include "core/sqlite/SqlResultSet.h"

#include <sqlite3.h>

#include <algorithm>

#include "core/sqlite/SqlBusyRetry.h"
#include "core/sqlite/SqlDatabase.h"
#include "core/sqlite/SqlStatement.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextHelpers.h"
#include "platform/runtime/Object.h"

namespace core {

namespace {

// Up to this many columns a name is found by scanning rather than hashing.
constexpr size_t kMaxScannedColumns = 16;

}  // namespace

std::shared_ptr<SqlResultSet> SqlResultSet::resultSetWithStatement(
    std::shared_ptr<SqlStatement> statement, std::shared_ptr<SqlDatabase> usingParentDatabase) {
  return std::make_shared<SqlResultSet>(Private{}, std::move(statement), std::move(usingParentDatabase));
}

SqlResultSet::SqlResultSet(Private, std::shared_ptr<SqlStatement> statement,
                           std::shared_ptr<SqlDatabase> parentDB)
    : parentDB_(std::move(parentDB)) {
  setStatement(std::move(statement));
}

SqlResultSet::~SqlResultSet() {
  close();
}

// The in-use mark moves with the statement: the old one is released for the connection's cache
// before the new one is claimed.
void SqlResultSet::setStatement(std::shared_ptr<SqlStatement> statement) {
  if (statement_) statement_->setInUse(false);
  statement_ = std::move(statement);
  if (statement_) statement_->setInUse(true);
}

sqlite3_stmt* SqlResultSet::handle() const {
  return statement_ ? statement_->statement() : nullptr;
}

// One locked call per column read: the value's type and contents are then read without the
// connection's lock, which this set's single reading thread does not need.
sqlite3_value* SqlResultSet::columnValue(int columnIdx) const {
  return sqlite3_column_value(handle(), columnIdx);
}

bool SqlResultSet::next() {
  sqlite3_stmt* stmt = handle();
  if (!stmt) return false;
  // With no parent connection the timeout passed is 0.
  SqlBusyRetry retry(parentDB_ ? parentDB_->busyRetryTimeout() : 0);
  int rc = SQLITE_OK;
  for (;;) {
    rc = sqlite3_step(stmt);
    // Only busy and locked results are retried; any other code leaves the loop with rc set.
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    if (rc == SQLITE_LOCKED) {
      // A locked step is reset before the next try. Reset is expected to repeat SQLITE_LOCKED, so
      // any other answer is logged.
      const int resetResult = sqlite3_reset(stmt);
      if (resetResult != SQLITE_LOCKED) pf::logf("Unexpected result from sqlite3_reset (%d) rs", resetResult);
    }
    if (!retry.again()) {
      const pf::Value path =
          parentDB_ && parentDB_->databasePath() ? pf::Value(*parentDB_->databasePath()) : pf::Value();
      SqlBusyRetry::logGiveUp("next", __LINE__, path);
      // Giving up closes the set, so the statement goes back to the cache and later next() calls
      // answer false at once.
      close();
      return false;
    }
  }
  if (rc == SQLITE_ROW) return true;
  // SQLITE_DONE ends quietly. Errors and unknown codes are logged with the connection's message,
  // and every outcome other than a row closes the set.
  const std::string message = sqlite3_errmsg(sqlite3_db_handle(stmt));
  if (rc == SQLITE_ERROR || rc == SQLITE_MISUSE) {
    pf::logf("Error calling sqlite3_step (%d: %s) rs", rc, message);
  } else if (rc != SQLITE_DONE) {
    pf::logf("Unknown error calling sqlite3_step (%d: %s) rs", rc, message);
  }
  close();
  return false;
}

bool SqlResultSet::hasAnotherRow() const {
  // Reads the connection's last result code, not the result of this set's own step.
  return parentDB_ && parentDB_->lastErrorCode() == SQLITE_ROW;
}

void SqlResultSet::close() {
  if (statement_) {
    statement_->reset();
    setStatement(nullptr);
  }
  if (parentDB_) {
    // parentDB_ is moved out before the callback, so it is already null there. A repeated close,
    // such as the destructor's after an explicit one, then does nothing.
    const std::shared_ptr<SqlDatabase> parent = std::move(parentDB_);
    parent->resultSetDidClose(this);
  }
}

int SqlResultSet::columnCount() const {
  return sqlite3_column_count(handle());
}

void SqlResultSet::buildColumnMap() {
  columnNameToIndexMap_.emplace();
  const int count = columnCount();
  for (int i = 0; i < count; ++i) {
    (*columnNameToIndexMap_)[pf::text::lowercase(sqlite3_column_name(handle(), i))] = i;
  }
  // In column order: rows are mostly read left to right, so the scan finds early columns first.
  columnList_.assign(columnNameToIndexMap_->begin(), columnNameToIndexMap_->end());
  // Map iteration order is unspecified, so the list is sorted by index. A repeated name appears
  // only once, with the later column's index.
  std::sort(columnList_.begin(), columnList_.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
}

int SqlResultSet::columnIndexForName(std::string_view columnName) {
  const ColumnMap& map = columnNameToIndexMap();
  // With 16 or fewer distinct names the list is scanned ignoring case. Wider rows hash the
  // lower-cased name once.
  if (columnList_.size() <= kMaxScannedColumns) {
    for (const auto& [name, index] : columnList_) {
      if (pf::text::equalsIgnoringCase(name, columnName)) return index;
    }
  } else if (auto it = map.find(pf::text::lowercase(columnName)); it != map.end()) {
    return it->second;
  }
  // Callers pass the -1 on. Readers below that check for a negative index answer nullopt, nullptr
  // or true instead of reading.
  pf::logf("Warning: I could not find the column named '%@'.", pf::text::lowercase(columnName));
  return -1;
}

std::string SqlResultSet::columnNameForIndex(int columnIdx) const {
  const char* name = sqlite3_column_name(handle(), columnIdx);
  return name ? name : "";
}

// ---- Typed reads

int SqlResultSet::intForColumnIndex(int columnIdx) const {
  return sqlite3_column_int(handle(), columnIdx);
}

int SqlResultSet::intForColumn(std::string_view columnName) {
  return intForColumnIndex(columnIndexForName(columnName));
}

std::int32_t SqlResultSet::longForColumnIndex(int columnIdx) const {
  // Only the low 32 bits are kept: 4294967297 reads as 1.
  return static_cast<std::int32_t>(sqlite3_column_int64(handle(), columnIdx));
}

std::int32_t SqlResultSet::longForColumn(std::string_view columnName) {
  return longForColumnIndex(columnIndexForName(columnName));
}

std::int64_t SqlResultSet::longLongIntForColumnIndex(int columnIdx) const {
  return sqlite3_column_int64(handle(), columnIdx);
}

std::int64_t SqlResultSet::longLongIntForColumn(std::string_view columnName) {
  return longLongIntForColumnIndex(columnIndexForName(columnName));
}

std::uint64_t SqlResultSet::unsignedLongLongIntForColumnIndex(int columnIdx) const {
  // The bits are reinterpreted: -1 reads as 18446744073709551615.
  return static_cast<std::uint64_t>(longLongIntForColumnIndex(columnIdx));
}

std::uint64_t SqlResultSet::unsignedLongLongIntForColumn(std::string_view columnName) {
  return unsignedLongLongIntForColumnIndex(columnIndexForName(columnName));
}

bool SqlResultSet::boolForColumnIndex(int columnIdx) const {
  return intForColumnIndex(columnIdx) != 0;
}

bool SqlResultSet::boolForColumn(std::string_view columnName) {
  return boolForColumnIndex(columnIndexForName(columnName));
}

double SqlResultSet::doubleForColumnIndex(int columnIdx) const {
  return sqlite3_column_double(handle(), columnIdx);
}

double SqlResultSet::doubleForColumn(std::string_view columnName) {
  return doubleForColumnIndex(columnIndexForName(columnName));
}

std::optional<std::string> SqlResultSet::stringForColumnIndex(int columnIdx) const {
  // A -1 from an unknown name answers nullopt without calling SQLite.
  if (columnIdx < 0) return std::nullopt;
  return textOf(columnValue(columnIdx));
}

std::optional<std::string> SqlResultSet::textOf(sqlite3_value* value) {
  // The text is fetched before its length, so the byte count matches the converted text. Using the
  // length also keeps embedded zero bytes that a C string would cut off.
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  if (!text) return std::nullopt;
  return std::string(text, static_cast<size_t>(sqlite3_value_bytes(value)));
}

std::optional<std::string> SqlResultSet::stringForColumn(std::string_view columnName) {
  return stringForColumnIndex(columnIndexForName(columnName));
}

std::optional<pf::Date> SqlResultSet::dateForColumnIndex(int columnIdx) const {
  if (columnIdx < 0) return std::nullopt;
  sqlite3_value* value = columnValue(columnIdx);
  // NULL is tested by type first. Otherwise it would read as time 0 or, with a formatter, be
  // parsed as an empty string.
  if (sqlite3_value_type(value) == SQLITE_NULL) return std::nullopt;
  // With a date formatter the column is parsed as text; otherwise it is read as a number of
  // seconds.
  if (parentDB_ && parentDB_->hasDateFormatter())
    return parentDB_->dateFromString(textOf(value).value_or(""));
  return pf::Date{sqlite3_value_double(value)};
}

std::optional<pf::Date> SqlResultSet::dateForColumn(std::string_view columnName) {
  return dateForColumnIndex(columnIndexForName(columnName));
}

std::optional<pf::Data> SqlResultSet::dataForColumnIndex(int columnIdx) const {
  const std::optional<std::span<const std::uint8_t>> bytes = dataNoCopyForColumnIndex(columnIdx);
  if (!bytes) return std::nullopt;
  // The bytes are copied, so the result outlives the next step.
  return pf::Data(bytes->begin(), bytes->end());
}

std::optional<pf::Data> SqlResultSet::dataForColumn(std::string_view columnName) {
  return dataForColumnIndex(columnIndexForName(columnName));
}

std::optional<std::span<const std::uint8_t>> SqlResultSet::dataNoCopyForColumnIndex(int columnIdx) const {
  if (columnIdx < 0) return std::nullopt;
  sqlite3_value* value = columnValue(columnIdx);
  // NULL answers nullopt, while an empty blob answers an empty span.
  if (sqlite3_value_type(value) == SQLITE_NULL) return std::nullopt;
  return bytesOf(value);
}

std::span<const std::uint8_t> SqlResultSet::bytesOf(sqlite3_value* value) {
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_value_blob(value));
  const auto length = static_cast<size_t>(sqlite3_value_bytes(value));
  // A null blob pointer forces the length to 0.
  return std::span<const std::uint8_t>(bytes, bytes ? length : 0);
}

std::optional<std::span<const std::uint8_t>> SqlResultSet::dataNoCopyForColumn(std::string_view columnName) {
  return dataNoCopyForColumnIndex(columnIndexForName(columnName));
}

const char* SqlResultSet::UTF8StringForColumnIndex(int columnIdx) const {
  // SQLite answers no text for a NULL column.
  if (columnIdx < 0) return nullptr;
  return reinterpret_cast<const char*>(sqlite3_column_text(handle(), columnIdx));
}

const char* SqlResultSet::UTF8StringForColumnName(std::string_view columnName) {
  return UTF8StringForColumnIndex(columnIndexForName(columnName));
}

bool SqlResultSet::columnIndexIsNull(int columnIdx) const {
  // An unknown column (-1) counts as NULL.
  return columnIdx < 0 || sqlite3_column_type(handle(), columnIdx) == SQLITE_NULL;
}

bool SqlResultSet::columnIsNull(std::string_view columnName) {
  return columnIndexIsNull(columnIndexForName(columnName));
}

pf::Value SqlResultSet::objectForColumnIndex(int columnIdx) const {
  sqlite3_value* value = columnValue(columnIdx);
  // SQLITE_TEXT and SQLITE_NULL both fall to default. NULL has no text, so it becomes pf::Null.
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      return pf::Value(static_cast<long long>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
      return pf::Value(sqlite3_value_double(value));
    case SQLITE_BLOB: {
      const std::span<const std::uint8_t> bytes = bytesOf(value);
      return pf::Value(pf::Data(bytes.begin(), bytes.end()));
    }
    default: {
      std::optional<std::string> text = textOf(value);
      return text ? pf::Value(std::move(*text)) : pf::Value(pf::Null{});
    }
  }
}

pf::Value SqlResultSet::objectForColumnName(std::string_view columnName) {
  return objectForColumnIndex(columnIndexForName(columnName));
}

// ---- Whole rows

bool SqlResultSet::logEmptyRow() const {
  // sqlite3_data_count is 0 when the statement has no current row, as before the first next() or
  // after the last.
  if (sqlite3_data_count(handle()) > 0) return false;
  pf::logf("Warning: There seem to be no columns in this set.");
  return true;
}

pf::DictionaryPtr SqlResultSet::resultDictionary() const {
  if (logEmptyRow()) return nullptr;
  auto row = std::make_shared<pf::Dictionary>();
  const int count = columnCount();
  // insert_or_assign is used, so with repeated column names the rightmost column's value wins.
  for (int i = 0; i < count; ++i) row->insert_or_assign(columnNameForIndex(i), objectForColumnIndex(i));
  return row;
}

pf::DictionaryPtr SqlResultSet::resultDict() {
  if (logEmptyRow()) return nullptr;
  auto row = std::make_shared<pf::Dictionary>();
  // Iterates the lower-cased map, so each name appears once, with the value of the column that won
  // in the map.
  for (const auto& [name, index] : columnNameToIndexMap()) row->emplace(name, objectForColumnIndex(index));
  return row;
}

void SqlResultSet::kvcMagic(pf::Object& object) const {
  const int count = columnCount();
  for (int i = 0; i < count; ++i) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(handle(), i));
    // NULL columns are skipped, leaving the object's value for that key unchanged. Every other
    // column is set in its text form.
    if (text) object.setValueForKey(columnNameForIndex(i), pf::Value(std::string(text)));
  }
}

}  // namespace core
