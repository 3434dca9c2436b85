/*
 * Owns one statement handle and finalises it on close or destruction. Every access goes through
 * statement(), which hides the handle once the life token of the connection that prepared it
 * reports it gone.
 */
#include "core/sqlite/SqlStatement.h"

#include <sqlite3.h>

#include <cstdio>

#include "platform/foundation/Format.h"

namespace core {

SqlStatement::SqlStatement(sqlite3_stmt* statement, std::string query,
                           pf::LifeToken::Watch connectionAlive)
    : statement_(statement), query_(std::move(query)), connectionAlive_(std::move(connectionAlive)) {}

SqlStatement::~SqlStatement() {
  close();
}

int SqlStatement::close() {
  sqlite3_stmt* handle = statement();
  // The field is cleared first, so a second close or the destructor finalises nothing. A handle
  // the connection has already finalised is never passed to SQLite.
  statement_ = nullptr;
  return handle ? sqlite3_finalize(handle) : SQLITE_OK;
}

int SqlStatement::reset() {
  sqlite3_stmt* handle = statement();
  return handle ? sqlite3_reset(handle) : SQLITE_OK;
}

sqlite3_stmt* SqlStatement::statement() const {
  return connectionAlive_.alive() ? statement_ : nullptr;
}

std::string SqlStatement::description() const {
  char self[48];
  std::snprintf(self, sizeof self, "<SqlStatement: %p>", static_cast<const void*>(this));
  return pf::format("%@ %ld hit(s) for query %@", std::string(self), useCount_, query_);
}

}  // namespace core
