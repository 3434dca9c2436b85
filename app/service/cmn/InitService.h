#pragma once

#include "app/Namespace.h"

namespace core { class VelkDBHelper; }

namespace app {

// Prepares, once per launch and before any screen, what every other service needs: the object store
// over Documents/"Marlune.db" mapped by the bundle's "DBConfig.xml", the remote-call client's
// configuration (ServerSettings), and the application's background tasks for transfers that continue
// in the background. Runs on the main thread.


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

  // Registers the application's classes, opens or creates the store, installs the server settings and
  // the background-task host.
  DatabaseStart initAll();

 private:
  DatabaseStart initDatabase();
  // Download records keep whole paths: those into a home moved to the desktop's folders (see
  // EarlierHomeMove) are pointed at the files' new places, at every launch, since a file left behind
  // by a failed move reaches its new place at a later one.
  void pointDownloadsAtMovedHome(VelkDBHelper& store);
  void initOpenSetting();
};

}  // namespace app
