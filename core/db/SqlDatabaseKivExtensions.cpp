/*
 * Adapts the store's array argument lists to the connection's general runners. Each call passes
 * the array's address as the list argument and nullptr for the other optional inputs;
 * executeUpdate also passes the caller's error pointer through.
 */
#include "core/db/SqlDatabaseKivExtensions.h"

#include "core/sqlite/SqlDatabase.h"
#include "core/sqlite/SqlResultSet.h"

namespace core {

std::shared_ptr<SqlResultSet> SqlDatabaseKivExtensions::executeQuery(SqlDatabase& db, const std::string& sql,
                                                                     const pf::Array& withVAList) {
  return db.executeQuery(sql, nullptr, nullptr, &withVAList);
}

bool SqlDatabaseKivExtensions::executeUpdate(SqlDatabase& db, const std::string& sql, pf::ErrorPtr* error,
                                             const pf::Array& withVAList) {
  return db.executeUpdate(sql, error, nullptr, nullptr, &withVAList);
}

}  // namespace core
