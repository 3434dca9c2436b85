/*
 * Implements the object store: one process-wide instance, loaded from a mapping file whose
 * entities each get an EntityRowMapper in mappers_. Every operation opens a VelkDBConnection,
 * which is the thread's lent queue connection inside queueInDatabase and a fresh connection
 * otherwise, and runs the mappers' statements with argument arrays. Batches resolve every object's
 * mapper before any SQL runs and then write inside one transaction. Relation writes run an
 * EntityRelationWriter inside queueInTransaction. Kept connections register in kept_ under
 * keptMutex_, so that removeDatabase and new connections can close them or drop the stale ones.
 */
#include "core/db/VelkDBHelper.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <vector>

#include "core/db/EntityMapperValidator.h"
#include "core/db/EntityRelationWriter.h"
#include "core/db/SqlBuilder.h"
#include "core/db/SqlDatabaseKivExtensions.h"
#include "core/db/VelkDBConnection.h"
#include "core/db/VelkDBKeptConnection.h"
#include "core/db/VelkSerializer.h"
#include "core/db/VelkSetting.h"
#include "core/reflect/ReflectionUtil.h"
#include "core/sqlite/SqlDatabase.h"
#include "core/sqlite/SqlDatabaseQueue.h"
#include "core/sqlite/SqlResultSet.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/MutexLock.h"

namespace core {

namespace {

// Keeps a connection's prepared statements for the scope, then drops them unless they were kept before.
class StatementCaching {
 public:
  // Records the prior setting so that a nested scope leaves an outer scope's caching on.
  explicit StatementCaching(SqlDatabase& db) : db_(db), wasOn_(db.shouldCacheStatements()) {
    db_.setShouldCacheStatements(true);
  }
  ~StatementCaching() {
    if (!wasOn_) db_.setShouldCacheStatements(false);
  }
  StatementCaching(const StatementCaching&) = delete;
  StatementCaching& operator=(const StatementCaching&) = delete;

 private:
  SqlDatabase& db_;
  bool wasOn_;
};

std::mutex& instanceMutex() {
  // A function-local static, created on first use. It guards every access to sharedInstance.
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<VelkDBHelper>& sharedInstance() {
  static std::shared_ptr<VelkDBHelper> instance;
  return instance;
}

std::shared_ptr<EntityMapperContext> loadContext(const std::string& configPath) {
  VelkSerializer serializer;
  serializer.loadFromFile(configPath);
  std::shared_ptr<EntityMapperContext> context = serializer.loadEntitiesMapperContext();
  // The validator runs only when the file yielded a context. Without one the store has no mappers,
  // and every class lookup then throws.
  if (context) EntityMapperValidator::checkAndInitEntityDicWithContext(*context);
  return context;
}

using KeyGroups = std::vector<std::pair<const EntityRowMapper*, pf::Array>>;

void addKey(KeyGroups& groups, const EntityRowMapper& mapper, pf::Value key) {
  // Groups keys per mapper in first-seen order by linear search. For example, keys A1, B1, A2 give
  // [A: {1, 2}, B: {1}].
  auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == &mapper; });
  if (group == groups.end()) group = groups.insert(groups.end(), {&mapper, {}});
  group->second.push_back(std::move(key));
}

// DELETE ... IN statements of at most `chunk` keys each; false at the first that fails.
bool deleteKeys(SqlDatabase& db, const EntityRowMapper& mapper, const pf::Array& keys, size_t chunk) {
  // For 1200 keys and a chunk of 999, the loop runs twice: 999 keys, then 201.
  for (size_t first = 0; first < keys.size(); first += chunk) {
    const size_t count = std::min(chunk, keys.size() - first);
    // DeleteAll has no WHERE, so appendInWithColumnName adds "WHERE key IN (...)".
    SqlBuilder builder(mapper.entity(), SqlBuilder::DeleteAll);
    builder.appendInWithColumnName(*mapper.entity().pkProp->columnName, static_cast<unsigned>(count));
    const pf::Array values(keys.begin() + first, keys.begin() + first + count);
    if (!SqlDatabaseKivExtensions::executeUpdate(db, *builder.content(), nullptr, values)) return false;
  }
  return true;
}

}  // namespace

VelkDBHelper::VelkDBHelper(std::string configPath, std::string dbPath)
    : configPath_(std::move(configPath)), dbPath_(std::move(dbPath)) {
  // Registered before the mappers are built, because EntityRowMapper looks its class up in the
  // registry and throws when the class is absent.
  pf::registerClass<VelkSetting>();
  context_ = loadContext(configPath_);
  if (!context_) return;
  // Each mapper is built in place; its constructor throws for an unregistered class or an unknown
  // property.
  for (const auto& [className, entity] : context_->entityDic) mappers_.try_emplace(className, entity);
}

VelkDBHelper::~VelkDBHelper() = default;

void VelkDBHelper::initWithConfigPath(const std::string& configPath, const std::string& andDBPath) {
  std::lock_guard lock(instanceMutex());
  // A call made while an instance exists is ignored, even with different paths.
  if (sharedInstance()) return;
  sharedInstance() = std::make_shared<VelkDBHelper>(configPath, andDBPath);
}

std::shared_ptr<VelkDBHelper> VelkDBHelper::instance() {
  std::lock_guard lock(instanceMutex());
  if (!sharedInstance()) throw pf::ContractViolation(" Init failed, please init with config path first !");
  return sharedInstance();
}

void VelkDBHelper::resetInstance() {
  std::lock_guard lock(instanceMutex());
  // Only the shared pointer is dropped. Holders of an earlier instance() result keep that store
  // alive.
  sharedInstance().reset();
}

unsigned VelkDBHelper::typeCodeFromDBTypeText(const std::optional<std::string>& dbType) {
  return EntityMapperValidator::typeCodeFromDBTypeText(dbType);
}

// ---- Mapping

const EntityRowMapper& VelkDBHelper::mapperFor(const std::string& className) const {
  const auto found = mappers_.find(className);
  if (found == mappers_.end())
    throw pf::ContractViolation(pf::format("Can not found class with name: %@", className));
  return found->second;
}

const EntityRowMapper& VelkDBHelper::mapperOf(const pf::Value& object, const char* nilMessage) const {
  // Any non-object value, nil included, throws with the caller's message.
  if (!object.isObject()) throw pf::ContractViolation(nilMessage);
  return mapperFor(object.object()->className());
}

pf::Array VelkDBHelper::readResultSet(SqlResultSet& rs, const std::string& forClass) const {
  const unsigned typeCode = ReflectionUtil::typeCodeForTypeName(forClass);
  // A class name with a Foundation type code reads column 0 as plain values. Only Object reads
  // rows into mapped objects.
  if (typeCode != TypeCode::Object) return EntityRowMapper::readValues(rs, typeCode);
  return mapperFor(forClass).readObjects(rs);
}

// ---- Database file

bool VelkDBHelper::createDatabase() {
  // Every table, then every index, is created on one connection. The first failure throws with
  // SQLite's message, so a return is always true.
  VelkDBConnection connection(*this);
  for (const auto& [className, mapper] : mappers_) {
    if (mapper.entity().resultMapOnly) continue;
    if (!connection.db().executeUpdate(mapper.sql(SqlBuilder::CreateTable))) {
      throw pf::ContractViolation(pf::format("Table %@ create failed with error: %@! ",
                                             *mapper.entity().tableName, connection.db().lastErrorMessage()));
    }
  }
  forEachIndex([&](const DataEntity& entity, const DataIndex& index) {
    if (!connection.db().executeUpdate(SqlBuilder::createIndex(entity, index))) {
      throw pf::ContractViolation(pf::format("Index %@ create failed with error: %@! ", *index.name,
                                             connection.db().lastErrorMessage()));
    }
  });
  return true;
}

bool VelkDBHelper::createIndexes() {
  VelkDBConnection connection(*this);
  bool made = true;
  forEachIndex([&](const DataEntity& entity, const DataIndex& index) {
    // made is placed after the call, so every index is still tried after a failure.
    made = connection.db().executeUpdate(SqlBuilder::createIndex(entity, index)) && made;
  });
  return made;
}

void VelkDBHelper::forEachIndex(const std::function<void(const DataEntity&, const DataIndex&)>& visit) const {
  for (const auto& [className, mapper] : mappers_) {
    if (mapper.entity().resultMapOnly) continue;
    for (const auto& index : mapper.entity().indexes) visit(mapper.entity(), *index);
  }
}

bool VelkDBHelper::isDatabaseExist() const {
  std::error_code error;
  // The error_code form makes a missing or unreadable path answer false instead of throwing.
  return std::filesystem::is_regular_file(dbPath_, error);
}

bool VelkDBHelper::removeDatabase() {
  {
    // A connection left open on the removed file would, when it closes, take the log files of the
    // database made next in its place.
    pf::MutexLock lock(keptMutex_);
    for (VelkDBKeptConnection* kept : kept_) kept->close();
  }
  std::error_code error;
  const bool removed = std::filesystem::remove(dbPath_, error);
  // The next file starts in the default journal mode: its first connection switches it again.
  journalReady_ = false;
  // The side files are removed after the main file, and the results of their removal are ignored.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) std::filesystem::remove(dbPath_ + suffix, error);
  return removed;
}

void VelkDBHelper::keepConnectionOpen() {
  // The store owns it: a holder of the store's own would keep the store alive for ever.
  if (!resident_) resident_ = std::make_unique<VelkDBKeptConnection>(std::shared_ptr<VelkDBHelper>(std::shared_ptr<void>(), this));
  // Runs an empty transaction block through the kept connection.
  resident_->queueInTransaction([](VelkDBHelper&, bool&) {});
}

void VelkDBHelper::keep(VelkDBKeptConnection* kept) {
  // kept_ is shared with removeDatabase and closeStaleKeptConnections, so every change happens
  // under keptMutex_.
  pf::MutexLock lock(keptMutex_);
  kept_.push_back(kept);
}

void VelkDBHelper::forget(VelkDBKeptConnection* kept) {
  pf::MutexLock lock(keptMutex_);
  std::erase(kept_, kept);
}

void VelkDBHelper::closeStaleKeptConnections() const {
  pf::MutexLock lock(keptMutex_);
  if (kept_.empty()) return;
  const auto file = VelkDBKeptConnection::identityOf(dbPath_);
  // The file's identity is taken once per call, and each kept connection is asked to drop unless
  // it is on that file.
  for (VelkDBKeptConnection* kept : kept_) kept->dropUnlessOn(file);
}

float VelkDBHelper::dbVersion() const {
  // 0 when no mapping was loaded.
  return context_ ? context_->version : 0;
}

bool VelkDBHelper::updateSchema() {
  return false;
}

// ---- Single objects

bool VelkDBHelper::insertObject(const pf::ObjectPtr& object) {
  const EntityRowMapper& mapper = mapperOf(pf::Value(object), "Can not insert nil object!");
  // No generated key is filled here, unlike saveObject and saveOrUpdateObject.
  return executeUpdate(mapper.sql(SqlBuilder::Insert), mapper.arguments(*object));
}

bool VelkDBHelper::saveObject(const pf::ObjectPtr& object) {
  const EntityRowMapper& mapper = mapperOf(pf::Value(object), "Can not insert nil object!");
  // The key is generated before the insert, so a nil key of the generated type is written as a new
  // key.
  mapper.fillGeneratedKey(*object);
  return insertObject(object);
}

bool VelkDBHelper::saveOrUpdateObject(const pf::ObjectPtr& object) {
  const EntityRowMapper& mapper = mapperOf(pf::Value(object), "Can not saveOrUpdate nil object!");
  mapper.fillGeneratedKey(*object);
  // REPLACE INTO inserts a new row or replaces the row with the same key.
  return executeUpdate(mapper.sql(SqlBuilder::InsertOrReplace), mapper.arguments(*object));
}

bool VelkDBHelper::updateObject(const pf::ObjectPtr& object) {
  const EntityRowMapper& mapper = mapperOf(pf::Value(object), "Can not update nil object!");
  return executeUpdate(mapper.sql(SqlBuilder::UpdateByKey), mapper.updateArguments(*object));
}

bool VelkDBHelper::deleteObject(const pf::ObjectPtr& object) {
  const EntityRowMapper& mapper = mapperOf(pf::Value(object), "Can not delete nil object!");
  return deleteObject(object->className(), mapper.keyValue(*object));
}

bool VelkDBHelper::deleteObject(const std::string& className, const pf::Value& withId) {
  // A nil id is a contract fault before any SQL runs.
  if (withId.isNil()) throw pf::ContractViolation("Delete id can not be nil object!");
  return executeUpdate(mapperFor(className).sql(SqlBuilder::DeleteByKey), {withId});
}

// ---- Queries and statements

pf::ObjectPtr VelkDBHelper::queryForObject(const std::string& className, const pf::Value& withId) {
  // The first row of the key query, as an object of the class.
  return queryForObject(className, mapperFor(className).sql(SqlBuilder::QueryByKey), {withId}).object();
}

pf::Array VelkDBHelper::queryForList(const std::string& className, const std::string& sql,
                                     const pf::Array& args) {
  // An unmapped class is a fault of the caller, told before any SQL runs.
  if (ReflectionUtil::typeCodeForTypeName(className) == TypeCode::Object) mapperFor(className);
  VelkDBConnection connection(*this);
  std::shared_ptr<SqlResultSet> rs = SqlDatabaseKivExtensions::executeQuery(connection.db(), sql, args);
  // A query that fails to run yields an empty list, the same as no rows.
  return rs ? readResultSet(*rs, className) : pf::Array{};
}

pf::Value VelkDBHelper::queryForObject(const std::string& className, const std::string& sql,
                                       const pf::Array& args) {
  pf::Array list = queryForList(className, sql, args);
  // Only the first row is kept; later rows are ignored.
  return list.empty() ? pf::Value() : std::move(list.front());
}

pf::Value VelkDBHelper::queryForSingleResult(unsigned typeCode, const std::string& sql,
                                             const pf::Array& args) {
  // Codes at or above Dictionary are not plain Foundation values and are refused.
  if (typeCode >= TypeCode::Dictionary)
    throw pf::ContractViolation("Expected typeCode must be foundation TypeCode");
  VelkDBConnection connection(*this);
  std::shared_ptr<SqlResultSet> rs = SqlDatabaseKivExtensions::executeQuery(connection.db(), sql, args);
  if (!rs) return {};
  // More than one column, or more than one row, is a contract fault. No row or a NULL value gives
  // an empty Value.
  if (rs->columnCount() > 1) throw pf::ContractViolation("Query for too much fields!");
  const pf::Array values = EntityRowMapper::readValues(*rs, typeCode);
  if (values.size() > 1) throw pf::ContractViolation("Fetch record count more than one!");
  if (values.empty() || values.front().isNull()) return {};
  return values.front();
}

pf::Array VelkDBHelper::queryForAll(const std::string& className) {
  return queryForList(className, mapperFor(className).sql(SqlBuilder::QueryAll));
}

bool VelkDBHelper::deleteForAll(const std::string& className) {
  return executeUpdate(mapperFor(className).sql(SqlBuilder::DeleteAll));
}

bool VelkDBHelper::executeUpdate(const std::string& sql, const pf::Array& args) {
  VelkDBConnection connection(*this);
  return SqlDatabaseKivExtensions::executeUpdate(connection.db(), sql, nullptr, args);
}

// ---- Batches

bool VelkDBHelper::insertObjectsUseBatch(const pf::ArrayPtr& objects) {
  if (!objects) throw pf::ContractViolation("Can not insert batch objects with nil array obj!");
  return writeEach(*objects, SqlBuilder::Insert, "Can not insert nil object!");
}

bool VelkDBHelper::updateObjectsUseBatch(const pf::ArrayPtr& objects) {
  if (!objects) throw pf::ContractViolation("Can not update batch objects with nil or empty array!");
  return writeEach(*objects, SqlBuilder::UpdateByKey, "Can not update nil object!");
}

bool VelkDBHelper::writeEach(const pf::Array& objects, unsigned sqlCode, const char* nilMessage) {
  if (objects.empty()) return true;
  struct Row {
    const EntityRowMapper* mapper;
    const pf::Object* object;
    const std::string* sql;
  };
  std::vector<Row> pending;
  pending.reserve(objects.size());
  // Every object's mapper and statement are resolved before the connection opens, so a nil or
  // unmapped object throws before any row is written.
  for (const pf::Value& object : objects) {
    const EntityRowMapper& mapper = mapperOf(object, nilMessage);
    pending.push_back({&mapper, object.object().get(), &mapper.sql(sqlCode)});
  }
  VelkDBConnection connection(*this);
  SqlDatabase& db = connection.db();
  // The statement of a class is prepared once and reused for each of its rows.
  const StatementCaching caching(db);
  bool written = true;
  // The first failing row stops the loop and asks for a rollback. The result is true only when
  // every row was written and the transaction ended as asked.
  const bool ended = connection.inTransaction([&](bool& rollback) {
    for (const Row& row : pending) {
      const pf::Array args = sqlCode == SqlBuilder::UpdateByKey ? row.mapper->updateArguments(*row.object)
                                                                : row.mapper->arguments(*row.object);
      written = SqlDatabaseKivExtensions::executeUpdate(db, *row.sql, nullptr, args);
      if (!written) break;
    }
    rollback = !written;
  });
  return written && ended;
}

bool VelkDBHelper::deleteObjectsUseBatch(const pf::ArrayPtr& objects) {
  if (!objects) throw pf::ContractViolation("Can not delete batch objects with nil or empty array!");
  if (objects->empty()) return true;
  KeyGroups groups;
  for (const pf::Value& object : *objects) {
    const EntityRowMapper& mapper = mapperOf(object, "Can not delete nil object!");
    pf::Value key = mapper.keyValue(*object.object());
    if (key.isNil()) throw pf::ContractViolation("Delete id can not be nil object!");
    addKey(groups, mapper, std::move(key));
  }
  VelkDBConnection connection(*this);
  // maxArguments bounds the keys per statement. The max with 1 keeps a zero or negative limit from
  // giving a zero chunk, which would make the delete loop never advance.
  const size_t chunk = static_cast<size_t>(std::max(1, connection.maxArguments()));
  bool deleted = true;
  const bool ended = connection.inTransaction([&](bool& rollback) {
    for (const auto& [mapper, keys] : groups) {
      deleted = deleteKeys(connection.db(), *mapper, keys, chunk);
      if (!deleted) break;
    }
    rollback = !deleted;
  });
  return deleted && ended;
}

// ---- Transactions and queue mode

bool VelkDBHelper::onQueueConnection(bool (SqlDatabase::*operation)()) {
  // Outside queue mode there is no lent connection to drive, so these answer false without opening
  // one.
  if (!VelkDBConnection::inQueueMode(*this)) return false;
  VelkDBConnection connection(*this);
  return (connection.db().*operation)();
}

bool VelkDBHelper::beginTransaction() {
  return onQueueConnection(&SqlDatabase::beginTransaction);
}

bool VelkDBHelper::commit() {
  return onQueueConnection(&SqlDatabase::commit);
}

bool VelkDBHelper::rollback() {
  return onQueueConnection(&SqlDatabase::rollback);
}

bool VelkDBHelper::queueInDatabase(const QueueBlock& block) {
  // A nested call runs the block on the connection already lent and reports true.
  if (VelkDBConnection::inQueueMode(*this)) {
    block(*this);
    return true;
  }
  // Kept connections on another file are dropped before the queue opens the current path.
  closeStaleKeptConnections();
  std::shared_ptr<SqlDatabaseQueue> queue = SqlDatabaseQueue::databaseQueueWithPath(dbPath_);
  if (!queue) return false;
  queue->inDatabase([&](const std::shared_ptr<SqlDatabase>& db) {
    if (db) {
      // Traced like the store's other connections, so that a trace sees every statement.
      db->setTraceExecution(showSql_);
      db->setLogsErrors(showError_);
      VelkDBConnection::prepare(*db, *this);
    }
    // The scope lends db for the whole block. A null db is lent too, and the store's operations
    // then throw when they build a connection.
    VelkDBConnection::QueueMode queueMode(*this, db);
    block(*this);
  });
  queue->close();
  return true;
}

bool VelkDBHelper::queueInTransaction(const TransactionBlock& block) {
  bool ended = false;
  // The transaction runs inside queueInDatabase, so every store call the block makes uses the same
  // connection and joins its transaction.
  const bool ran = queueInDatabase([&](VelkDBHelper& db) {
    VelkDBConnection connection(db);
    // A transaction repeats its statements row after row: each is prepared once for all of them.
    const StatementCaching caching(connection.db());
    ended = connection.inTransaction([&](bool& rollback) { block(db, rollback); });
  });
  return ran && ended;
}

bool VelkDBHelper::tableExists(const std::string& tableName) {
  VelkDBConnection connection(*this);
  return connection.db().tableExists(tableName);
}

bool VelkDBHelper::columnExists(const std::string& columnName, const std::string& inTableWithName) {
  VelkDBConnection connection(*this);
  return connection.db().columnExists(columnName, inTableWithName);
}

// ---- Relations

bool VelkDBHelper::writeGraphs(const pf::Array& objects,
                               bool (EntityRelationWriter::*write)(const pf::ObjectPtr&),
                               const char* nilMessage) {
  // Faults of the caller are told before any SQL runs.
  for (const pf::Value& object : objects) mapperOf(object, nilMessage);
  // An empty list writes nothing and reports true without opening a queue.
  if (objects.empty()) return true;
  bool written = true;
  const bool ended = queueInTransaction([&](VelkDBHelper& db, bool& rollback) {
    // One writer serves the whole batch, so an object shared by two graphs is written once.
    EntityRelationWriter writer(db);
    for (const pf::Value& object : objects) {
      written = (writer.*write)(object.object());
      if (!written) break;
    }
    rollback = !written;
  });
  return written && ended;
}

bool VelkDBHelper::insertObjectWithRelations(const pf::ObjectPtr& object) {
  return writeGraphs({pf::Value(object)}, &EntityRelationWriter::insert, "Can not insert nil object!");
}

bool VelkDBHelper::insertObjectsWithRelations(const pf::ArrayPtr& objects) {
  if (!objects) throw pf::ContractViolation("Can not insert batch objects with nil array obj!");
  return writeGraphs(*objects, &EntityRelationWriter::insert, "Can not insert nil object!");
}

bool VelkDBHelper::updateObjectWithRelations(const pf::ObjectPtr& object) {
  return writeGraphs({pf::Value(object)}, &EntityRelationWriter::update, "Can not update nil object!");
}

bool VelkDBHelper::updateObjectsWithRelations(const pf::ArrayPtr& objects) {
  if (!objects) throw pf::ContractViolation("Can not update batch objects with nil or empty array!");
  return writeGraphs(*objects, &EntityRelationWriter::update, "Can not update nil object!");
}

bool VelkDBHelper::deleteObjectWithRelations(const pf::ObjectPtr& object) {
  return writeGraphs({pf::Value(object)}, &EntityRelationWriter::remove, "Can not delete nil object!");
}

bool VelkDBHelper::deleteObjectsWithRelations(const pf::ArrayPtr& objects) {
  if (!objects) throw pf::ContractViolation("Can not delete batch objects with nil or empty array!");
  return writeGraphs(*objects, &EntityRelationWriter::remove, "Can not delete nil object!");
}

bool VelkDBHelper::executeUpdateWithReleation(const pf::Value& objectOrArray) {
  // An array goes to the batch form; any other value is treated as one object.
  if (objectOrArray.isArray()) return updateObjectsWithRelations(objectOrArray.array());
  return updateObjectWithRelations(objectOrArray.object());
}

// ---- Schema

std::optional<pf::Array> VelkDBHelper::readRows(
    const std::function<std::shared_ptr<SqlResultSet>(SqlDatabase&)>& query) {
  // Each row becomes its result dictionary, and the result set is closed before returning. A
  // failed query gives nullopt, which differs from an empty list.
  VelkDBConnection connection(*this);
  std::shared_ptr<SqlResultSet> rs = query(connection.db());
  if (!rs) return std::nullopt;
  pf::Array rows;
  while (rs->next()) rows.push_back(pf::Value(rs->resultDictionary()));
  rs->close();
  return rows;
}

std::optional<pf::Array> VelkDBHelper::getSchema() {
  return readRows([](SqlDatabase& db) { return db.getSchema(); });
}

std::optional<pf::Array> VelkDBHelper::getTableSchema(const std::string& tableName) {
  return readRows([&](SqlDatabase& db) { return db.getTableSchema(tableName); });
}

// ---- Settings

bool VelkDBHelper::setValue(const std::optional<std::string>& value, const std::string& forSettingKey) {
  // Written by insert-or-replace, so setting a key again overwrites its value.
  return saveOrUpdateObject(VelkSetting::settingWithKey(forSettingKey, value));
}

std::optional<std::string> VelkDBHelper::valueForSettingKey(const std::string& key) {
  // The setting key is the lookup id. No row, or an object of another class, gives nullopt.
  const auto setting = std::dynamic_pointer_cast<VelkSetting>(queryForObject(VelkSetting::kClassName, key));
  return setting ? setting->value : std::nullopt;
}

}  // namespace core
