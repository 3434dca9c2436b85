/*
 * Wraps one SQLite connection: opening and closing it, running queries that hand back result sets,
 * and updates that step at once, with busy and locked answers retried through SqlBusyRetry. Both
 * execute paths take the in-use flag, reuse or prepare a statement, bind the arguments and check
 * that every parameter got one. Statements can be cached by SQL text, and each result set handed
 * out is registered by weak reference, so close can finalise and close them before releasing the
 * handle. Printf-like formats are rewritten into placeholders plus an argument list, and
 * transactions and savepoints are plain executeUpdate calls.
 */
#include "core/sqlite/SqlDatabase.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "core/sqlite/SqlBusyRetry.h"
#include "core/sqlite/SqlDateFormatter.h"
#include "core/sqlite/SqlResultSet.h"
#include "core/sqlite/SqlStatement.h"
#include "core/sqlite/SqlTransaction.h"
#include "platform/foundation/Log.h"

namespace core {

namespace {

// Both codes are treated as retryable by prepare, stepUpdate and close.
bool isBusy(int rc) {
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// Holds the in-use flag for one statement and clears it on every way out, exceptions included.
class InUseScope {
 public:
  // exchange returns the old value, so only the scope that found the flag clear acquires it; a
  // nested call on the same database fails, and its destructor leaves the flag to the outer owner.
  explicit InUseScope(std::atomic<bool>& flag) : flag_(flag), acquired_(!flag.exchange(true)) {}
  ~InUseScope() {
    if (acquired_) flag_ = false;
  }
  InUseScope(const InUseScope&) = delete;
  InUseScope& operator=(const InUseScope&) = delete;
  explicit operator bool() const { return acquired_; }

 private:
  std::atomic<bool>& flag_;
  bool acquired_;
};

// Savepoint names cannot be bound, so they are written as quoted identifiers with quotes doubled.
std::string quotedName(const std::string& name) {
  std::string quoted = "'";
  // Each single quote is doubled inside the quotes: the name a'b becomes 'a''b'.
  for (char c : name) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

void callFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  // The user data is the SqlFunction that makeFunctionNamed keeps in openFunctions_; a
  // std::exception thrown by it becomes an SQL error result carrying its message, -1 telling
  // SQLite to read up to the terminating NUL.
  auto* block = static_cast<SqlDatabase::SqlFunction*>(sqlite3_user_data(context));
  try {
    (*block)(context, argc, argv);
  } catch (const std::exception& e) {
    sqlite3_result_error(context, e.what(), -1);
  }
}

// Shared by every database in the process and atomic, so each inSavePoint call gets a distinct
// number.
std::atomic<long> savePointCounter{0};

}  // namespace

std::shared_ptr<SqlDatabase> SqlDatabase::databaseWithPath(std::optional<std::string> path) {
  // The Private tag limits construction to this factory, so every database is owned by a
  // shared_ptr, which the shared_from_this call in executeQuery needs. No path means an in-memory
  // database.
  return std::make_shared<SqlDatabase>(Private{}, std::move(path));
}

SqlDatabase::SqlDatabase(Private, std::optional<std::string> path) : databasePath_(std::move(path)) {
  // sqlite3_threadsafe answers 0 when the library was built without its mutexes; the process
  // aborts rather than run on it.
  if (!isSQLiteThreadSafe()) {
    pf::logf("The SQLite library in use is not thread-safe");
    std::abort();
  }
}

SqlDatabase::~SqlDatabase() {
  close();
}

// ---- Life of the connection

bool SqlDatabase::open() {
  // A database already holding a handle answers true without reopening; openWithFlags likewise
  // ignores its new flags then.
  if (db_) return true;
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open(sqlitePath().c_str(), &handle);
  return finishOpen(rc, handle);
}

bool SqlDatabase::openWithFlags(int flags) {
  if (db_) return true;
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(sqlitePath().c_str(), &handle, flags, nullptr);
  return finishOpen(rc, handle);
}

// A handle that failed to open is closed at once, so that a later open tries again instead of
// finding it and answering success.
bool SqlDatabase::finishOpen(int rc, sqlite3* handle) {
  if (rc != SQLITE_OK) {
    pf::logf("error opening!: %d", rc);
    // sqlite3_close accepts the null handle some failures leave, as a no-op.
    sqlite3_close(handle);
    return false;
  }
  setHandle(handle);
  return true;
}

void SqlDatabase::setHandle(sqlite3* db) {
  // Statements take their watch from handleAlive_ in prepare; renewing it for each new handle and
  // ending it when the handle is cleared keeps that watch in step with the handle's life.
  db_ = db;
  if (db) {
    handleAlive_.renew();
  } else {
    handleAlive_.end();
  }
}

bool SqlDatabase::close() {
  // Statements must be finalised first, since sqlite3_close answers busy while any remain; these
  // two steps also run when no handle is open.
  clearCachedStatements();
  closeOpenResultSets();
  if (!db_) return true;
  SqlBusyRetry retry(busyRetryTimeout());
  bool sweptLeaks = false;
  for (;;) {
    const int rc = sqlite3_close(db_);
    if (rc == SQLITE_OK) break;
    // Any error other than busy is logged and the handle is still dropped, so close then answers
    // true.
    if (!isBusy(rc)) {
      pf::logf("error closing!: %d", rc);
      break;
    }
    if (!retry.again()) {
      pf::logf("%s:%d", std::string(__func__), __LINE__);
      pf::logf("Database busy, unable to close");
      return false;
    }
    // On the first busy answer every statement still prepared on the handle is finalised once;
    // later busy answers only wait and retry.
    if (!sweptLeaks) {
      sweptLeaks = true;
      finalizeLeakedStatements();
    }
  }
  setHandle(nullptr);
  return true;
}

void SqlDatabase::finalizeLeakedStatements() {
  // Statement objects still holding these handles must not finalise them again.
  handleAlive_.renew();
  // Passing nullptr returns the first remaining statement; since each is finalised before the next
  // call, the loop walks them all until none is left.
  while (sqlite3_stmt* statement = sqlite3_next_stmt(db_, nullptr)) {
    pf::logf("Closing leaked statement");
    sqlite3_finalize(statement);
  }
}

std::string SqlDatabase::sqlitePath() const {
  return databasePath_ ? *databasePath_ : ":memory:";
}

bool SqlDatabase::goodConnection() {
  if (!db_) return false;
  // Goes through executeQuery, so it also answers false when another statement is executing or the
  // query fails to prepare.
  std::shared_ptr<SqlResultSet> rs = executeQuery("select name from sqlite_master where type='table'");
  if (!rs) return false;
  rs->close();
  return true;
}

bool SqlDatabase::databaseExists() const {
  if (db_) return true;
  // Guard of executeQuery, executeUpdate and makeFunctionNamed: logs and, with crashOnErrors,
  // aborts; otherwise the caller just fails.
  pf::logf("The SqlDatabase %@ is not open.", description());
  if (crashOnErrors()) crash();
  return false;
}

std::string SqlDatabase::sqliteLibVersion() {
  return sqlite3_libversion();
}

bool SqlDatabase::isSQLiteThreadSafe() {
  return sqlite3_threadsafe() != 0;
}

bool SqlDatabase::setKey(const std::string& key) {
  return setKeyWithData(pf::Data(key.begin(), key.end()));
}

bool SqlDatabase::rekey(const std::string& key) {
  return rekeyWithData(pf::Data(key.begin(), key.end()));
}

bool SqlDatabase::setKeyWithData(const pf::Data&) {
  // Both keyed variants ignore the key and always answer false, so setKey and rekey do too.
  return false;
}

bool SqlDatabase::rekeyWithData(const pf::Data&) {
  return false;
}

// ---- Executing statements

std::shared_ptr<SqlResultSet> SqlDatabase::executeQuery(std::string_view sql,
                                                        const pf::Array& withArgumentsInArray) {
  return executeQuery(sql, &withArgumentsInArray, nullptr, nullptr);
}

std::shared_ptr<SqlResultSet> SqlDatabase::executeQuery(std::string_view sql,
                                                        const pf::Dictionary& withParameterDictionary) {
  return executeQuery(sql, nullptr, &withParameterDictionary, nullptr);
}

std::shared_ptr<SqlResultSet> SqlDatabase::executeQueryWithFormat(std::string_view format,
                                                                  const pf::Array& arguments) {
  std::string sql;
  pf::Array extracted;
  // The format's conversions become ? placeholders and their converted values fill extracted,
  // which then binds positionally.
  extractSQL(format, arguments, sql, extracted);
  return executeQuery(sql, extracted);
}

std::shared_ptr<SqlResultSet> SqlDatabase::executeQuery(std::string_view sql,
                                                        const pf::Array* withArgumentsInArray,
                                                        const pf::Dictionary* orDictionary,
                                                        const pf::Array* orVAList) {
  if (!databaseExists()) return nullptr;
  // Held until return or exception, so a query on the same database made while this one runs is
  // refused rather than interleaved.
  InUseScope use(isExecutingStatement_);
  if (!use) {
    warnInUse();
    return nullptr;
  }
  if (traceExecution()) pf::logf("%@ executeQuery: %@", description(), std::string(sql));
  std::shared_ptr<SqlStatement> statement = takeCachedStatement(sql);
  const bool fromCache = statement != nullptr;
  if (!statement) statement = prepare(sql, "executeQuery", nullptr);
  if (!statement) return nullptr;
  sqlite3_stmt* handle = statement->statement();
  // Values are copied here because the result set steps the statement after this call has
  // returned.
  if (bindArguments(handle, withArgumentsInArray, orDictionary, orVAList, true) !=
      sqlite3_bind_parameter_count(handle)) {
    pf::logf("Error: the bind count is not correct for the # of variables (executeQuery)");
    statement->reset();  // an uncached statement is finalised as it goes out of scope
    return nullptr;
  }
  // A freshly prepared statement replaces any cache entry for the same text, including one still
  // held by an open result set; it is stored only once binding succeeded.
  if (shouldCacheStatements_ && !fromCache) setCachedStatement(statement, sql);
  // The result set keeps the statement and a shared pointer to this database; registering it lets
  // close reach it later.
  std::shared_ptr<SqlResultSet> rs = SqlResultSet::resultSetWithStatement(statement, shared_from_this());
  rs->setQuery(std::string(sql));
  registerResultSet(rs);
  statement->setUseCount(statement->useCount() + 1);
  return rs;
}

bool SqlDatabase::executeUpdate(std::string_view sql, const pf::Array& withArgumentsInArray) {
  return executeUpdate(sql, nullptr, &withArgumentsInArray, nullptr, nullptr);
}

bool SqlDatabase::executeUpdate(std::string_view sql, const pf::Dictionary& withParameterDictionary) {
  return executeUpdate(sql, nullptr, nullptr, &withParameterDictionary, nullptr);
}

bool SqlDatabase::executeUpdateWithFormat(std::string_view format, const pf::Array& arguments) {
  std::string sql;
  pf::Array extracted;
  extractSQL(format, arguments, sql, extracted);
  return executeUpdate(sql, extracted);
}

bool SqlDatabase::executeUpdate(std::string_view sql, pf::ErrorPtr* error,
                                const pf::Array* withArgumentsInArray, const pf::Dictionary* orDictionary,
                                const pf::Array* orVAList) {
  if (!databaseExists()) return false;
  InUseScope use(isExecutingStatement_);
  if (!use) {
    warnInUse();
    return false;
  }
  if (traceExecution()) pf::logf("%@ executeUpdate: %@", description(), std::string(sql));
  std::shared_ptr<SqlStatement> statement = takeCachedStatement(sql);
  const bool fromCache = statement != nullptr;
  if (!statement) statement = prepare(sql, "executeUpdate", error);
  if (!statement) return false;
  sqlite3_stmt* handle = statement->statement();
  // The arguments outlive the step here, so SQLite need not copy them. A cached statement keeps
  // pointing at them afterwards but never reads them again: every run rebinds every parameter
  // (the bind count check) before it steps.
  const int bound = bindArguments(handle, withArgumentsInArray, orDictionary, orVAList, false);
  const int parameters = sqlite3_bind_parameter_count(handle);
  if (bound != parameters) {
    pf::logf(
        "Error: the bind count (%d) is not correct for the # of variables in the query (%d) (%@) "
        "(executeUpdate)",
        bound, parameters, std::string(sql));
    statement->reset();
    return false;
  }
  const int rc = stepUpdate(handle);
  // A result other than done, and not a busy give-up, also logs the SQL.
  if (rc != SQLITE_DONE && !isBusy(rc)) pf::logf("DB Query: %@", std::string(sql));
  // The statement is reset or finalised before the row check throws, and the in-use scope clears
  // the flag as the exception leaves.
  finishUpdate(statement, fromCache, sql);
  // A row means the SQL returns data and belongs in executeQuery; this is a contract violation,
  // not a false answer.
  if (rc == SQLITE_ROW) {
    throw pf::ContractViolation(
        pf::format("A executeUpdate is being called with a query string '%@'", std::string(sql)));
  }
  return rc == SQLITE_DONE || rc == SQLITE_OK;
}

std::shared_ptr<SqlStatement> SqlDatabase::takeCachedStatement(std::string_view sql) {
  if (!shouldCacheStatements_) return nullptr;
  std::shared_ptr<SqlStatement> statement = cachedStatementForQuery(sql);
  // A statement still stepped by an open result set is left to it; the caller prepares a fresh one.
  if (!statement || statement->inUse() || !statement->statement()) return nullptr;
  // sqlite3_stmt_busy is true for a statement stepped but not yet reset or run to completion.
  if (sqlite3_stmt_busy(statement->statement())) statement->reset();  // statements are mostly reset already
  return statement;
}

std::shared_ptr<SqlStatement> SqlDatabase::prepare(std::string_view sql, const char* operation,
                                                   pf::ErrorPtr* error) {
  SqlBusyRetry retry(busyRetryTimeout());
  for (;;) {
    sqlite3_stmt* handle = nullptr;
    // The length is passed, so the view need not end in NUL; the tail is not asked for, so only
    // the first statement in the text is prepared.
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &handle, nullptr);
    if (rc == SQLITE_OK) return std::make_shared<SqlStatement>(handle, std::string(sql), handleAlive_.watch());
    sqlite3_finalize(handle);
    if (!isBusy(rc)) break;
    if (!retry.again()) {
      // A busy give-up returns null without logging the error details or filling *error.
      SqlBusyRetry::logGiveUp(operation, __LINE__, pathValue());
      return nullptr;
    }
  }
  if (logsErrors()) {
    pf::logf("DB Error: %d \"%@\"", lastErrorCode(), lastErrorMessage());
    pf::logf("DB Query: %@", std::string(sql));
    pf::logf("DB Path: %@", pathValue());
    if (crashOnErrors()) crash();
  }
  if (error) *error = errorWithMessage(sqlite3_errmsg(db_));
  return nullptr;
}

int SqlDatabase::bindArguments(sqlite3_stmt* statement, const pf::Array* arrayArgs,
                               const pf::Dictionary* dictionaryArgs, const pf::Array* vaList,
                               bool copyValues) {
  int bound = 0;
  // Dictionary arguments take precedence: each key is looked up as :key, so parameters must be
  // written with a colon. A key with no such parameter is skipped and not counted; for "x = :a"
  // and keys a and b, b is skipped and 1 of 1 is bound.
  if (dictionaryArgs) {
    for (const auto& [key, value] : *dictionaryArgs) {
      const int index = sqlite3_bind_parameter_index(statement, (":" + key).c_str());
      if (index < 1) {
        pf::logf("Could not find index for %@", key);
        continue;
      }
      bindObject(value, index, statement, copyValues);
      ++bound;
    }
    return bound;
  }
  const int parameters = sqlite3_bind_parameter_count(statement);
  size_t nextFromList = 0;
  // Position p takes array element p - 1 when present, else the next vaList value, and binding
  // stops at the first position with neither. With 3 parameters, 2 array values and a vaList,
  // positions 1 and 2 use the array and 3 takes vaList[0].
  for (int position = 1; position <= parameters; ++position) {
    const pf::Value* value = nullptr;
    if (arrayArgs && static_cast<size_t>(position - 1) < arrayArgs->size()) {
      value = &(*arrayArgs)[position - 1];
    } else if (vaList && nextFromList < vaList->size()) {
      value = &(*vaList)[nextFromList++];
    } else {
      break;
    }
    if (traceExecution()) {
      if (value->isData()) {
        pf::logf("data: %ld bytes", static_cast<long>(value->data()->size()));
      } else {
        pf::logf("obj: %@", *value);
      }
    }
    bindObject(*value, position, statement, copyValues);
    ++bound;
  }
  return bound;
}

int SqlDatabase::bindObject(const pf::Value& object, int toColumn, sqlite3_stmt* inStatement,
                            bool copyValues) {
  // Texts made here die with this call, so SQLite always copies them; the value's own text and bytes
  // only when they must outlive the call.
  const auto bindText = [&](const std::string& text) {
    return sqlite3_bind_text64(inStatement, toColumn, text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
  };
  // copyValues picks SQLITE_TRANSIENT, where SQLite copies the bytes, or SQLITE_STATIC, where it
  // keeps pointing at the caller's.
  const sqlite3_destructor_type keep = copyValues ? SQLITE_TRANSIENT : SQLITE_STATIC;
  switch (object.kind()) {
    case pf::Value::Kind::Nil:
    case pf::Value::Kind::Null:
      return sqlite3_bind_null(inStatement, toColumn);
    case pf::Value::Kind::Data: {
      const pf::Data& data = *object.data();
      // An empty buffer becomes a zero-length blob, because binding a blob from a null data
      // pointer would store NULL.
      if (data.empty()) return sqlite3_bind_zeroblob(inStatement, toColumn, 0);
      return sqlite3_bind_blob64(inStatement, toColumn, data.data(), data.size(), keep);
    }
    case pf::Value::Kind::Date:
      // With a date format set, dates are stored as its text; otherwise as seconds in a double.
      if (dateFormat_) return bindText(dateFormat_->stringFromDate(*object.date()));
      return sqlite3_bind_double(inStatement, toColumn, object.date()->seconds);
    case pf::Value::Kind::String:
      return sqlite3_bind_text64(inStatement, toColumn, object.string()->data(), object.string()->size(),
                                 keep, SQLITE_UTF8);
    case pf::Value::Kind::Number:
      break;
    default:
      return bindText(object.description());
  }
  const pf::Number& number = *object.number();
  switch (number.typeLetter()) {
    case 'c':
    case 'B':
      return sqlite3_bind_int(inStatement, toColumn, number.boolValue() ? 1 : 0);
    case 'i':
      return sqlite3_bind_int64(inStatement, toColumn, number.intValue());
    case 'l':  // long is 64 bits here: kept whole
    case 'q':
      return sqlite3_bind_int64(inStatement, toColumn, number.longLongValue());
    case 'Q':
      // The cast wraps values above the signed 64-bit maximum, so the largest unsigned value is
      // stored as -1.
      return sqlite3_bind_int64(inStatement, toColumn,
                                static_cast<sqlite3_int64>(number.unsignedLongLongValue()));
    case 'f':
      return sqlite3_bind_double(inStatement, toColumn, number.floatValue());
    case 'd':
      return sqlite3_bind_double(inStatement, toColumn, number.doubleValue());
    default:
      return bindText(number.stringValue());
  }
}

int SqlDatabase::stepUpdate(sqlite3_stmt* statement) {
  SqlBusyRetry retry(busyRetryTimeout());
  int rc = SQLITE_OK;
  for (;;) {
    rc = sqlite3_step(statement);
    if (!isBusy(rc)) break;
    // A locked answer resets the statement before the next try; a busy one is stepped again as it
    // is.
    if (rc == SQLITE_LOCKED) {
      const int resetResult = sqlite3_reset(statement);
      if (resetResult != SQLITE_LOCKED) pf::logf("Unexpected result from sqlite3_reset (%d) eu", resetResult);
    }
    if (!retry.again()) {
      SqlBusyRetry::logGiveUp("executeUpdate", __LINE__, pathValue());
      return rc;
    }
  }
  // The error is logged and returned unchanged; executeUpdate turns anything but done or OK into
  // false.
  if (rc == SQLITE_ERROR) {
    pf::logf("Error calling sqlite3_step (%d: %s) SQLITE_ERROR", rc, lastErrorMessage());
  } else if (rc == SQLITE_MISUSE) {
    pf::logf("Error calling sqlite3_step (%d: %s) SQLITE_MISUSE", rc, lastErrorMessage());
  } else if (rc != SQLITE_DONE) {
    pf::logf("Unknown error calling sqlite3_step (%d: %s) eu", rc, lastErrorMessage());
  }
  return rc;
}

void SqlDatabase::finishUpdate(const std::shared_ptr<SqlStatement>& statement, bool fromCache,
                               std::string_view sql) {
  int rc = SQLITE_OK;
  // With caching on, a fresh statement is stored, counted and reset for its next run; without it,
  // close finalises it.
  if (shouldCacheStatements_) {
    if (!fromCache) setCachedStatement(statement, sql);
    statement->setUseCount(statement->useCount() + 1);
    rc = statement->reset();
  } else {
    rc = statement->close();
  }
  if (rc != SQLITE_OK) {
    pf::logf("Unknown error finalizing or resetting statement (%d: %s)", rc, lastErrorMessage());
    pf::logf("DB Query: %@", std::string(sql));
  }
}

void SqlDatabase::extractSQL(std::string_view sql, const pf::Array& argumentsList, std::string& intoString,
                             pf::Array& arguments) {
  // Each recognised conversion after % writes ? and appends its argument, converted to the
  // conversion's type; the % itself is never written, and an unrecognised letter is written as it
  // stands, so "%x" gives "x".
  size_t nextArgument = 0;
  const auto take = [&]() {
    return nextArgument < argumentsList.size() ? argumentsList[nextArgument++] : pf::Value();
  };
  // Consumes the letter after position i when it is the one asked for.
  size_t i = 0;
  const auto follows = [&](char letter) {
    if (i + 1 < sql.size() && sql[i + 1] == letter) {
      ++i;
      return true;
    }
    return false;
  };
  char last = '\0';
  for (; i < sql.size(); ++i) {
    const char current = sql[i];
    char add = current;
    std::optional<pf::Value> argument;
    if (last == '%') {
      switch (current) {
        case '@':
          argument = take();
          break;
        case 'c':
          // %c keeps one character made from the argument's integer value.
          argument = pf::Value(std::string(1, static_cast<char>(take().intValue())));
          break;
        case 's': {
          const pf::Value value = take();
          // %s keeps nothing and strings as they are and turns any other value into its
          // description.
          argument = value.isNothing() || value.isString() ? value : pf::Value(value.description());
          break;
        }
        case 'd':
        case 'D':
        case 'i':
          argument = pf::Value(take().intValue());
          break;
        case 'u':
        case 'U':
          argument = pf::Value(static_cast<unsigned>(take().longLongValue()));
          break;
        case 'h':
          // %hi and %hu consume their second letter; a bare %h writes h and takes no argument.
          if (follows('i')) {
            argument = pf::Value(static_cast<short>(take().intValue()));
          } else if (follows('u')) {
            argument = pf::Value(static_cast<unsigned short>(take().intValue()));
          }
          break;
        case 'q':
          if (follows('i')) {
            argument = pf::Value(take().longLongValue());
          } else if (follows('u')) {
            argument = pf::Value(take().unsignedLongLongValue());
          }
          break;
        case 'f':
          argument = pf::Value(take().doubleValue());
          break;
        case 'g':
          argument = pf::Value(take().floatValue());
          break;
        case 'l':
          // %lld and %llu become 64-bit values, %ld and %lu long ones; an l followed by anything
          // else writes the l and takes no argument.
          if (follows('l')) {
            if (follows('d')) {
              argument = pf::Value(take().longLongValue());
            } else if (follows('u')) {
              argument = pf::Value(take().unsignedLongLongValue());
            } else {
              --i;  // the second "l" is written as it stands
            }
          } else if (follows('d')) {
            argument = pf::Value(static_cast<long>(take().longLongValue()));
          } else if (follows('u')) {
            argument = pf::Value(static_cast<unsigned long>(take().unsignedLongLongValue()));
          }
          break;
        default:
          break;
      }
    } else if (current == '%') {
      add = '\0';
    }
    // A nil %@ argument is written as the literal NULL instead of a placeholder: "x = %@ and y =
    // %d" with nil and 5 gives "x = NULL and y = ?" with only 5 appended.
    if (argument && current == '@' && argument->isNil()) {
      intoString += "NULL";
    } else if (argument) {
      intoString += '?';
      arguments.push_back(*argument);
    } else if (add != '\0') {
      intoString += add;
    }
    last = current;
  }
}

// ---- State and errors

std::string SqlDatabase::lastErrorMessage() const {
  return sqlite3_errmsg(db_);
}

int SqlDatabase::lastErrorCode() const {
  return sqlite3_errcode(db_);
}

bool SqlDatabase::hadError() const {
  const int code = lastErrorCode();
  // With primary result codes, 1 to 99 are errors, while 100 (row) and 101 (done) are not.
  return code > SQLITE_OK && code < SQLITE_ROW;
}

pf::ErrorPtr SqlDatabase::errorWithMessage(const std::string& message) const {
  return pf::Error::make("SqlDatabase", lastErrorCode(), message);
}

pf::ErrorPtr SqlDatabase::lastError() const {
  return errorWithMessage(lastErrorMessage());
}

std::int64_t SqlDatabase::lastInsertRowId() const {
  // Refused while a statement executes, answering 0; with no handle the answer is also 0.
  if (isExecutingStatement_) {
    warnInUse();
    return 0;
  }
  return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int SqlDatabase::changes() const {
  if (isExecutingStatement_) {
    warnInUse();
    return 0;
  }
  return db_ ? sqlite3_changes(db_) : 0;
}

std::string SqlDatabase::description() const {
  char text[48];
  std::snprintf(text, sizeof text, "<SqlDatabase: %p>", static_cast<const void*>(this));
  return text;
}

void SqlDatabase::warnInUse() const {
  pf::logf("The SqlDatabase %@ is currently in use.", description());
  if (crashOnErrors()) crash();
}

void SqlDatabase::crash() const {
  std::abort();
}

pf::Value SqlDatabase::pathValue() const {
  // Nil for an in-memory database, as used in the busy and error logs.
  return databasePath_ ? pf::Value(*databasePath_) : pf::Value();
}

// ---- Open result sets

void SqlDatabase::registerResultSet(const std::shared_ptr<SqlResultSet>& resultSet) {
  std::lock_guard lock(openResultSetsMutex_);
  // Keyed by raw pointer with a weak reference, so the registry never keeps a result set alive.
  openResultSets_.emplace(resultSet.get(), resultSet);
}

bool SqlDatabase::hasOpenResultSets() const {
  std::lock_guard lock(openResultSetsMutex_);
  return !openResultSets_.empty();
}

void SqlDatabase::closeOpenResultSets() {
  std::unordered_map<const SqlResultSet*, std::weak_ptr<SqlResultSet>> open;
  {
    std::lock_guard lock(openResultSetsMutex_);
    // Swapping under the lock and closing outside it leaves the registry empty and the mutex free
    // while each live result set, detached from its parent first, closes.
    open.swap(openResultSets_);
  }
  for (const auto& [key, weak] : open) {
    if (std::shared_ptr<SqlResultSet> rs = weak.lock()) {
      rs->setParentDB(nullptr);
      rs->close();
    }
  }
}

void SqlDatabase::resultSetDidClose(const SqlResultSet* resultSet) {
  std::lock_guard lock(openResultSetsMutex_);
  openResultSets_.erase(resultSet);
}

// ---- Statement cache

void SqlDatabase::setShouldCacheStatements(bool value) {
  shouldCacheStatements_ = value;
  // Turning caching off drops the entries without calling close on them, unlike
  // clearCachedStatements.
  if (!value) {
    // lastCacheHit_ points into the map, so it is cleared whenever entries are erased.
    lastCacheHit_ = nullptr;
    cachedStatements_.clear();
  }
}

void SqlDatabase::clearCachedStatements() {
  for (const auto& [query, statement] : cachedStatements_) statement->close();
  lastCacheHit_ = nullptr;
  cachedStatements_.clear();
}

std::shared_ptr<SqlStatement> SqlDatabase::cachedStatementForQuery(std::string_view query) const {
  if (lastCacheHit_ && lastCacheHit_->first == query) return lastCacheHit_->second;
  auto it = cachedStatements_.find(query);
  if (it == cachedStatements_.end()) return nullptr;
  lastCacheHit_ = &*it;  // entries keep their address until erased
  return it->second;
}

void SqlDatabase::setCachedStatement(const std::shared_ptr<SqlStatement>& statement,
                                     std::string_view forQuery) {
  statement->setQuery(std::string(forQuery));
  // Assigning over an existing entry keeps its node, so lastCacheHit_ stays valid and sees the new
  // statement.
  cachedStatements_.insert_or_assign(std::string(forQuery), statement);
}

// ---- Dates

std::optional<pf::Date> SqlDatabase::dateFromString(const std::string& text) const {
  if (!dateFormat_) return std::nullopt;
  return dateFormat_->dateFromString(text);
}

std::optional<std::string> SqlDatabase::stringFromDate(pf::Date date) const {
  if (!dateFormat_) return std::nullopt;
  return dateFormat_->stringFromDate(date);
}

std::shared_ptr<SqlDateFormatter> SqlDatabase::storeableDateFormat(const std::string& format) {
  return std::make_shared<SqlDateFormatter>(format);
}

// ---- SQL functions

void SqlDatabase::makeFunctionNamed(const std::string& name, int maximumArguments, SqlFunction withBlock) {
  if (!databaseExists()) return;
  // SQLite keeps only the raw pointer as user data, so the block lives in openFunctions_ for as
  // long as this database; maximumArguments of -1 allows any count.
  openFunctions_.push_back(std::make_unique<SqlFunction>(std::move(withBlock)));
  sqlite3_create_function(db_, name.c_str(), maximumArguments, SQLITE_UTF8, openFunctions_.back().get(),
                          &callFunction, nullptr, nullptr);
}

// ---- Transactions and savepoints

bool SqlDatabase::beginTransaction() {
  // inTransaction_ changes only when the statement succeeds; begin exclusive takes the write lock
  // at once, while deferred waits for the first access.
  const bool ok = executeUpdate("begin exclusive transaction");
  if (ok) inTransaction_ = true;
  return ok;
}

bool SqlDatabase::beginDeferredTransaction() {
  const bool ok = executeUpdate("begin deferred transaction");
  if (ok) inTransaction_ = true;
  return ok;
}

bool SqlDatabase::commit() {
  const bool ok = executeUpdate("commit transaction");
  if (ok) inTransaction_ = false;
  return ok;
}

bool SqlDatabase::rollback() {
  const bool ok = executeUpdate("rollback transaction");
  if (ok) inTransaction_ = false;
  return ok;
}

bool SqlDatabase::startSavePointWithName(const std::string& name, pf::ErrorPtr* error) {
  const bool ok = executeUpdate("savepoint " + quotedName(name) + ";");
  if (!ok && error) *error = lastError();
  return ok;
}

bool SqlDatabase::releaseSavePointWithName(const std::string& name, pf::ErrorPtr* error) {
  const bool ok = executeUpdate("release savepoint " + quotedName(name) + ";");
  if (!ok && error) *error = lastError();
  return ok;
}

bool SqlDatabase::rollbackToSavePointWithName(const std::string& name, pf::ErrorPtr* error) {
  const bool ok = executeUpdate("rollback transaction to savepoint " + quotedName(name) + ";");
  if (!ok && error) *error = lastError();
  return ok;
}

pf::ErrorPtr SqlDatabase::inSavePoint(const SavePointBlock& block) {
  // Names run dbSavePoint0, dbSavePoint1 and so on across the process; SqlTransaction runs the
  // block inside that savepoint and whatever it answers is returned.
  const std::string name = pf::format("dbSavePoint%ld", savePointCounter++);
  return SqlTransaction::runInSavePoint(*this, name, block);
}

}  // namespace core
