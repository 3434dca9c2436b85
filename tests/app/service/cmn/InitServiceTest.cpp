/*
 * Covers what a launch reports for the database: Created, Current, SchemaUpdated or Unavailable.
 * The outcome follows the stored db_version compared with the version attribute in the bundle's
 * DBConfig.xml. The fixture reads the stored version and rewrites the bundle's mapping version, so
 * that a launch behaves as a different release would. Other tests check the server settings that
 * launch installs into ServiceManager, including the environment's overrides and a missing plist.
 * Tests that move a home save the environment variables, replace them with a temporary folder, and
 * restore them once done.
 */
#include "app/service/cmn/InitService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <vector>

#include "app/model/cms/ScoDownloadInfo.h"
#include "app/service/cmn/ServerSettings.h"
#include "core/db/VelkSetting.h"
#include "core/open/ServiceManager.h"
#include "platform/foundation/EarlierHomeMove.h"
#include "platform/foundation/JsonSerialization.h"
#include "tests/app/support/AppSandbox.h"
#include "tests/support/TemporaryFolder.h"

namespace app {

namespace {

using Start = InitService::DatabaseStart;

class InitServiceTest : public AppSandbox {
 protected:
  // Reads the "db_version" setting, giving nullopt when it is absent.
  std::optional<std::string> storedVersion() {
    return VelkDBHelper::instance()->valueForSettingKey("db_version");
  }

  // Rewrites only the first mapping version attribute and writes the whole file back, truncating
  // it. The rest of the mapping is left as it was.
  void setMappingVersion(const std::string& version) {
    const std::string path = bundlePath() + "/DBConfig.xml";
    const std::string mapping = app_test::readText(path);
    std::ofstream(path, std::ios::trunc) << std::regex_replace(
        mapping, std::regex("<mapping version=\"[^\"]*\""), "<mapping version=\"" + version + "\"",
        std::regex_constants::format_first_only);
  }
};

TEST_F(InitServiceTest, FirstLaunchCreatesTheTablesAndStoresTheMappingVersion) {
  EXPECT_EQ(launch(), Start::Created);
  EXPECT_TRUE(std::filesystem::is_regular_file(databasePath()));
  const auto store = VelkDBHelper::instance();
  EXPECT_TRUE(store->showError());
  for (const char* table : {"settings", "user", "mobile_app"})
    EXPECT_TRUE(store->tableExists(table)) << table;
  // The shipped mapping's version is stored as "1.0".
  EXPECT_EQ(storedVersion(), "1.0");
}

TEST_F(InitServiceTest, LaterLaunchesFollowTheStoredVersion) {
  ASSERT_EQ(launch(), Start::Created);
  EXPECT_EQ(launch(), Start::Current);

  // A release whose mapping has another version updates the schema on this and every later launch,
  // since the stored version stays what it was.
  setMappingVersion("1.5");
  EXPECT_EQ(launch(), Start::SchemaUpdated);
  EXPECT_EQ(storedVersion(), "1.0");
  EXPECT_EQ(launch(), Start::SchemaUpdated);

  setMappingVersion("1.0");
  EXPECT_EQ(launch(), Start::Current);
  // With the stored version deleted, the next launch updates the schema again, even though the
  // mapping versions match.
  VelkDBHelper::instance()->deleteObject("VelkSetting", pf::Value("db_version"));
  EXPECT_EQ(launch(), Start::SchemaUpdated);
}

TEST_F(InitServiceTest, ADatabaseOfAnEarlierReleaseGetsTheMappedIndexesAtTheNextLaunch) {
  ASSERT_EQ(launch(), Start::Created);
  // Lists named indexes whose sql is not null. This leaves out SQLite's automatic indexes, which
  // have no sql text.
  const auto indexes = [] {
    return VelkDBHelper::instance()->queryForList(
        "NSString", "select name from sqlite_master where type = 'index' and sql is not null order by name");
  };
  const pf::Array mapped = indexes();
  ASSERT_FALSE(mapped.empty());
  for (const pf::Value& name : mapped)
    ASSERT_TRUE(VelkDBHelper::instance()->executeUpdate("drop index " + *name.string()));

  // The launch still reports Current, yet it recreates each dropped index, so the list matches
  // again.
  EXPECT_EQ(launch(), Start::Current);
  EXPECT_EQ(indexes(), mapped);
}

TEST_F(InitServiceTest, AVersionIsStoredWithOneDecimal) {
  // A whole-number version "2" is stored as "2.0".
  setMappingVersion("2");
  ASSERT_EQ(launch(), Start::Created);
  EXPECT_EQ(storedVersion(), "2.0");
}

TEST_F(InitServiceTest, ADatabaseThatCannotBeMadeLetsTheLaunchGoOn) {
  // A folder inside a folder at the database's path keeps the database file from being made.
  std::filesystem::create_directories(databasePath() + "/blocked");
  EXPECT_EQ(launch(), Start::Unavailable);
  // Even when the database is Unavailable, the launch still installs the server configuration.
  ASSERT_NE(ServiceManager::configuration(), nullptr);
}

TEST_F(InitServiceTest, InstallsTheServerSettingsOfTheBundle) {
  launch();
  const auto configuration = ServiceManager::configuration();
  ASSERT_NE(configuration, nullptr);
  EXPECT_EQ(configuration->baseUrl, "127.0.0.1:8080");
  EXPECT_EQ(configuration->timeoutInSeconds, 30u);
  EXPECT_TRUE(configuration->autoresetSession);
  // The app key and secret read from the bundle must each be 32 characters.
  EXPECT_EQ(configuration->appKey.size(), 32u);
  EXPECT_EQ(configuration->secret.size(), 32u);
}

// The shipped settings reach the demo the stand-in serves by default.
TEST_F(InitServiceTest, TheShippedServerSettingsAreTheDemoServers) {
  // Loads straight from the app resources and compares the key and secret with the demo data's
  // open.json.
  const ServiceConfiguration configuration = ServerSettings::load(pf::Bundle(MARLUNE_APP_RESOURCES));
  const pf::Value demo = pf::JsonSerialization::JSONObjectWithString(
      app_test::readText(std::string(MARLUNE_DEMO_DATA) + "/open.json"));
  EXPECT_EQ(pf::Value(configuration.appKey), demo["appKey"]);
  EXPECT_EQ(pf::Value(configuration.secret), demo["secret"]);
}

TEST_F(InitServiceTest, TheEnvironmentReplacesEachServerSetting) {
  // Both variables are set just before the load and unset right after, so later loads and tests do
  // not see them.
  setenv("MARLUNE_SERVER_HOST", "learn.example.com", 1);
  setenv("MARLUNE_APP_SECRET", "0123456789ABCDEF0123456789ABCDEF", 1);
  const ServiceConfiguration configuration = ServerSettings::load(*pf::Bundle::mainBundle());
  unsetenv("MARLUNE_SERVER_HOST");
  unsetenv("MARLUNE_APP_SECRET");
  EXPECT_EQ(configuration.baseUrl, "learn.example.com");
  EXPECT_EQ(configuration.secret, "0123456789ABCDEF0123456789ABCDEF");
  // Neither variable touches the app key, which matches a load made without them.
  EXPECT_EQ(configuration.appKey, ServerSettings::load(*pf::Bundle::mainBundle()).appKey);
}

TEST_F(InitServiceTest, AMissingServerSettingIsABuildFault) {
  // Removing Server.plist makes the load throw ContractViolation instead of falling back to any
  // default.
  std::filesystem::remove(bundlePath() + "/Server.plist");
  relaunch();
  EXPECT_THROW(ServerSettings::load(*pf::Bundle::mainBundle()), pf::ContractViolation);
}

// A home of the earlier one-home layout at ~/.local/share/marlune moves to the desktop's folders at
// launch; the download records, which keep whole paths, follow their files.
TEST_F(InitServiceTest, DownloadRecordsFollowAHomeMovedToTheDesktopsFolders) {
  pf_test::TemporaryFolder user;
  // Each variable that decides the home's folders is saved and unset. Only HOME and XDG_CACHE_HOME
  // are then pointed into the temporary folder.
  const char* saved[] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "MARLUNE_HOME"};
  std::map<std::string, std::optional<std::string>> before;
  for (const char* name : saved) {
    const char* value = std::getenv(name);
    before[name] = value ? std::optional<std::string>(value) : std::nullopt;
    unsetenv(name);
  }
  setenv("HOME", user.path().c_str(), 1);
  setenv("XDG_CACHE_HOME", user.file("cache").c_str(), 1);

  // The first launch runs in the earlier one-home layout. Its download record has a save path
  // inside that home and a temp path outside it.
  pf::Sandbox::setHome(user.file(".local/share/marlune"));
  ASSERT_EQ(launch(), Start::Created);
  const std::string download = pf::Sandbox::cachesPath() + "/Download/unit.mp4";
  std::filesystem::create_directories(pf::Sandbox::cachesPath() + "/Download");
  std::ofstream(download) << "unit";
  VelkDBHelper::instance()->executeUpdate("INSERT INTO sco_download_info (sid, save_path, temp_save_path) VALUES (?, ?, ?)",
                                          {pf::Value("S1"), pf::Value(download), pf::Value("/elsewhere/part")});

  relaunch();
  // Clearing the explicit home makes the sandbox use the desktop's folders.
  pf::Sandbox::setHome("");
  ASSERT_TRUE(pf::Sandbox::usesDesktopFolders());
  // The earlier home's files are moved into the desktop folders. The following launch must rewrite
  // the record's save path to the new caches location.
  EXPECT_TRUE(pf::EarlierHomeMove::run(user.file(".local/share/marlune"), pf::Sandbox::folders()));
  EXPECT_EQ(launch(), Start::Current);
  const auto record =
      std::dynamic_pointer_cast<ScoDownloadInfo>(VelkDBHelper::instance()->queryForObject("ScoDownloadInfo", "S1"));

  // The environment is restored before the assertions, so a failing ASSERT that returns early
  // cannot leave it changed.
  for (const auto& [name, value] : before) {
    if (value) setenv(name.c_str(), value->c_str(), 1); else unsetenv(name.c_str());
  }
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->savePath, user.file("cache/marlune/Download/unit.mp4"));
  EXPECT_EQ(app_test::readText(record->savePath.value_or("")), "unit");
  // The temp path lay outside the moved home, so it keeps its value unchanged.
  EXPECT_EQ(record->tempSavePath, "/elsewhere/part");
}

// A home of the one-folder layout made somewhere else (by scripts/run, say) and then moved whole:
// to the earlier default place, from which the launch moves it into the desktop's folders, or to
// another one home. Fault caught: records rewritten only from the earlier default home, so a home
// made elsewhere and moved kept its downloads pointing at where it was made.
TEST_F(InitServiceTest, DownloadRecordsFollowAHomeMadeElsewhereAndMoved) {
  pf_test::TemporaryFolder user;
  const char* saved[] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "MARLUNE_HOME"};
  std::map<std::string, std::optional<std::string>> before;
  for (const char* name : saved) {
    const char* value = std::getenv(name);
    before[name] = value ? std::optional<std::string>(value) : std::nullopt;
    unsetenv(name);
  }
  setenv("HOME", user.path().c_str(), 1);
  setenv("XDG_CACHE_HOME", user.file("cache").c_str(), 1);
  const struct {
    const char* what;
    std::string movedTo;  // where the home goes
    bool desktop;         // the launch uses the desktop's folders
    std::string expected;
  } cases[] = {
      {"to the earlier default place", user.file(".local/share/marlune"), true,
       user.file("cache/marlune/Download/unit.mp4")},
      {"to another one home", user.file("moved"), false, user.file("moved/Library/Caches/Download/unit.mp4")},
  };
  std::vector<std::optional<std::string>> paths;
  for (const auto& c : cases) {
    // Each case makes its home in a folder of its own, separate from where it will be moved.
    const std::string made = user.file(std::string("made by run ") + (c.desktop ? "1" : "2"));
    pf::Sandbox::setHome(made);
    ASSERT_EQ(launch(), Start::Created);
    const std::string download = pf::Sandbox::cachesPath() + "/Download/unit.mp4";
    std::filesystem::create_directories(pf::Sandbox::cachesPath() + "/Download");
    std::ofstream(download) << "unit";
    VelkDBHelper::instance()->executeUpdate("INSERT INTO sco_download_info (sid, save_path) VALUES (?, ?)",
                                            {pf::Value("S1"), pf::Value(download)});
    relaunch();
    std::filesystem::create_directories(std::filesystem::path(c.movedTo).parent_path());
    // The whole home is renamed, so the record's stored save path still points into the home where
    // it was made.
    std::filesystem::rename(made, c.movedTo);
    // In the desktop case, the earlier-home move runs into the desktop folders. Otherwise the
    // sandbox is simply pointed at the home's new place.
    if (c.desktop) {
      pf::Sandbox::setHome("");
      pf::EarlierHomeMove::run(c.movedTo, pf::Sandbox::folders());
    } else {
      pf::Sandbox::setHome(c.movedTo);
    }
    launch();
    const auto record =
        std::dynamic_pointer_cast<ScoDownloadInfo>(VelkDBHelper::instance()->queryForObject("ScoDownloadInfo", "S1"));
    // A missing record is kept as nullopt, so every case is still compared after the loop.
    paths.push_back(record ? record->savePath : std::nullopt);
    relaunch();
  }
  for (const auto& [name, value] : before) {
    if (value) setenv(name.c_str(), value->c_str(), 1); else unsetenv(name.c_str());
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(paths[i], cases[i].expected);
    EXPECT_EQ(app_test::readText(paths[i].value_or("")), "unit");
  }
}

}  // namespace

}  // namespace app
