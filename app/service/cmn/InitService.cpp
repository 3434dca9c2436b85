#include "app/service/cmn/InitService.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/model/AppClasses.h"
#include "app/service/cmn/ServerSettings.h"
#include "app/util/ApplicationBackgroundTasks.h"
#include "core/db/VelkDBHelper.h"
#include "core/db/VelkSetting.h"
#include "core/http/HttpPageLoader.h"
#include "core/open/ServiceManager.h"
#include "core/util/FileTool.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/EarlierHomeMove.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/web/PageLoader.h"

namespace app {

namespace {

constexpr char kDbVersionKey[] = "db_version";

}  // namespace

InitService::DatabaseStart InitService::initAll() {
  const DatabaseStart start = initDatabase();
  // The screens' store calls each open a connection on the main thread; one held open spares each
  // close the log's checkpoint and its disk syncs.
  if (start != DatabaseStart::Unavailable) VelkDBHelper::instance()->keepConnectionOpen();
  initOpenSetting();
  ApplicationBackgroundTasks::install();
  // Web pages fetch through the engine, with the session's cookies and credentials.
  pf::PageLoader::setShared(std::make_shared<HttpPageLoader>());
  return start;
}

InitService::DatabaseStart InitService::initDatabase() {
  registerAppClasses();
  const auto bundle = pf::Bundle::mainBundle();
  const std::string configPath =
      bundle->pathForResource("DBConfig", "xml").value_or(bundle->bundlePath() + "/DBConfig.xml");
  VelkDBHelper::initWithConfigPath(configPath, FileTool::getDocumentPath() + "/Marlune.db");
  const auto store = VelkDBHelper::instance();
  store->setShowError(true);
  const std::string version = pf::format("%.1f", static_cast<double>(store->dbVersion()));

  if (store->isDatabaseExist()) {
    pointDownloadsAtMovedHome(*store);
    // A database of an earlier release lacks the indexes declared since.
    store->createIndexes();
    const auto stored =
        std::dynamic_pointer_cast<VelkSetting>(store->queryForObject("VelkSetting", kDbVersionKey));
    if (stored && stored->value == version) return DatabaseStart::Current;
    store->updateSchema();
    return DatabaseStart::SchemaUpdated;
  }
  try {
    if (!store->createDatabase()) return DatabaseStart::Unavailable;
  } catch (const pf::ContractViolation& e) {
    // A disk that refuses the file must not stop the launch. A half-made database would pass for a
    // made one at the next launch, so it goes, and the next launch creates it again.
    pf::logf("%@", e.what());
    store->removeDatabase();
    return DatabaseStart::Unavailable;
  }
  store->insertObject(VelkSetting::settingWithKey(kDbVersionKey, version));
  return DatabaseStart::Created;
}

void InitService::pointDownloadsAtMovedHome(VelkDBHelper& store) {
  const pf::Sandbox::Folders folders = pf::Sandbox::folders();
  for (const std::string& root : recordedHomeRoots(store)) {
    if (pf::Sandbox::oneHome(root).caches == folders.caches) continue;
    for (const auto& [from, to] : pf::EarlierHomeMove::destinations(root, folders)) {
      const std::string oldPrefix = from + "/";
      const pf::Array args{pf::Value(to + "/"), pf::Value(oldPrefix), pf::Value(oldPrefix), pf::Value(oldPrefix)};
      for (const char* column : {"save_path", "temp_save_path"}) {
        store.executeUpdate(pf::format("UPDATE sco_download_info SET %s = ? || substr(%s, length(?) + 1) "
                                       "WHERE substr(%s, 1, length(?)) = ?",
                                       column, column, column),
                            args);
      }
    }
  }
}

std::set<std::string> InitService::recordedHomeRoots(VelkDBHelper& store) {
  // A home of the one-folder layout keeps its downloads in <root>/Library/Caches/Download.
  const std::string marker = "/Library/Caches/Download/";
  std::set<std::string> roots;
  const pf::Array paths = store.queryForList(
      "NSString", "SELECT save_path FROM sco_download_info UNION SELECT temp_save_path FROM sco_download_info");
  for (const pf::Value& value : paths) {
    const std::string* path = value.string();
    if (!path) continue;
    if (const size_t at = path->rfind(marker); at != std::string::npos && at > 0) roots.insert(path->substr(0, at));
  }
  return roots;
}

void InitService::initOpenSetting() {
  ServiceManager::initConfiguration(ServerSettings::load(*pf::Bundle::mainBundle()));
}

}  // namespace app
