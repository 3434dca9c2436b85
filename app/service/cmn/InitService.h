#pragma once

#include <set>
#include <string>

#include "app/Namespace.h"

namespace core { class VelkDBHelper; }

namespace app {

// Prepares, once per launch and before any screen, what every other service needs: the object store
// over Documents/"Marlune.db" mapped by the bundle's "DBConfig.xml", the remote-call client's
// configuration (ServerSettings), the application's background tasks for transfers that continue
// in the background, and the web pages' loader on the HTTP engine. Runs on the main thread.


class InitService {
 public:
  // What start-up found of the database.
  enum class DatabaseStart {
    // No database file: every mapped table and the "db_version" setting were created.
    Created,
    // The stored "db_version" is the mapping's: nothing to do.
    Current,
    // The stored version is missing or another: the schema-update step ran (on every such launch,
    // since the stored row keeps its old value).
    SchemaUpdated,
    // The database could not be created; the store logged why and the launch goes on.
    Unavailable,
  };

  // Registers the application's classes, opens or creates the store, installs the server settings,
  // the background-task host and the pages' loader.
  DatabaseStart initAll();

 private:
  DatabaseStart initDatabase();
  // Download records keep whole paths: those into a home of the one-folder layout that is not the
  // one in use (moved to the desktop's folders, see EarlierHomeMove, or moved whole to another place)
  // are pointed at the files' new places, at every launch, since a file left behind by a failed move
  // reaches its new place at a later one. The old home's root is read from the records themselves,
  // wherever that home was made.
  void pointDownloadsAtMovedHome(VelkDBHelper& store);
  // The roots of the one-folder homes the download records point into.
  static std::set<std::string> recordedHomeRoots(VelkDBHelper& store);
  void initOpenSetting();
};

}  // namespace app
