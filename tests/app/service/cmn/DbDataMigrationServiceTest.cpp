// The launch-time migration of the previous release's data on a launched device: resource folders,
// partial download names, and the earlier database carried into the current tables once.

#include "app/service/cmn/DbDataMigrationService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/model/AppClasses.h"
#include "app/model/cms/CourseStudyRecord.h"
#include "app/model/cms/ScoDownloadInfo.h"
#include "app/model/cms/ScoStudyRecord.h"
#include "core/util/FileTool.h"
#include "core/util/MD5HexDigest.h"
#include "tests/app/support/AppSandbox.h"
#include "tests/app/support/EarlierReleaseDatabase.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// Each test starts from a first launch that must report Created, so the current tables exist
// before any migration runs. The app classes are then registered so that rows read back by
// stored() can be built as model objects.
class DbDataMigrationServiceTest : public AppSandbox {
 protected:
  void SetUp() override {
    AppSandbox::SetUp();
    ASSERT_EQ(launch(), InitService::DatabaseStart::Created);
    registerAppClasses();
  }

  // The migration looks for the earlier release's database at this path. Tests that write one here
  // make the migration carry data; the first test leaves it absent.
  std::string earlierDatabase() const { return FileTool::getDocumentPath() + "/Marlune/Marlune.db"; }
  // This is the migration's working folder. It must be gone after a full success, and it stays
  // while any step has failed.
  std::string workingFolder() const { return FileTool::getDocumentPath() + "/dbTem"; }

  // Reads every row of T's table, sorted by the given column, and converts each row to T. The
  // default "rowid" gives insertion order. tables.at throws for any class outside the three
  // listed.
  template <typename T>
  static std::vector<std::shared_ptr<T>> stored(const std::string& order = "rowid") {
    const std::map<std::string, std::string> tables{{CourseStudyRecord::kClassName, "course_study_record"},
                                                    {ScoStudyRecord::kClassName, "sco_study_record"},
                                                    {ScoDownloadInfo::kClassName, "sco_download_info"}};
    std::vector<std::shared_ptr<T>> rows;
    for (const auto& row : VelkDBHelper::instance()->queryForList(
             T::kClassName, "select * from " + tables.at(T::kClassName) + " order by " + order)) {
      rows.push_back(row.template objectAs<T>());
    }
    return rows;
  }
  // Creates the parent folders first, because an ofstream does not make folders. It then writes
  // one byte so the file exists.
  static void touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
  }
};

// With no earlier database, only the file layout changes. The three resource folders must no
// longer sit under the caches path. Partial download names lose their trailing ".temp".
TEST_F(DbDataMigrationServiceTest, WithoutAnEarlierDatabaseOnlyFoldersAndPartialNamesChange) {
  touch(FileTool::getCourseResourcePath() + "/a/index.html");
  touch(FileTool::getMicroBlogResourcePath() + "/b.png");
  touch(FileTool::getQAResourcePath() + "/c.png");
  const std::string temp = FileTool::getDownloadTmpDir();
  touch(temp + "/s1.mp4.temp");
  touch(temp + "/s2.temp.mp4.temp");
  touch(temp + "/s3.mp4");
  // The database's write time is captured here. Comparing it afterwards proves the migration never
  // touched the current database when there was nothing to carry.
  const auto databaseBefore = fs::last_write_time(databasePath());

  DbDataMigrationService().beginMigrations();

  EXPECT_FALSE(fs::exists(FileTool::getCachesPath() + "/Course"));
  EXPECT_FALSE(fs::exists(FileTool::getCachesPath() + "/MicroBlog"));
  EXPECT_FALSE(fs::exists(FileTool::getCachesPath() + "/QuestionAndAnswer"));
  // Worked names: "s1.mp4.temp" becomes "s1.mp4", "s2.temp.mp4.temp" becomes "s2.mp4", and
  // "s3.mp4" is left as it is.
  EXPECT_EQ(FileTool::getFileListFromDir(temp), (std::vector<std::string>{"s1.mp4", "s2.mp4", "s3.mp4"}));
  EXPECT_FALSE(fs::exists(workingFolder()));
  EXPECT_TRUE(stored<CourseStudyRecord>().empty());
  EXPECT_TRUE(stored<ScoStudyRecord>().empty());
  EXPECT_TRUE(stored<ScoDownloadInfo>().empty());
  EXPECT_EQ(fs::last_write_time(databasePath()), databaseBefore);
}

TEST_F(DbDataMigrationServiceTest, CarriesRecordsAndOneDownloadPerEarlierDownloadThenRemovesTheFolders) {
  app_test::EarlierReleaseDatabase::write(earlierDatabase());
  DbDataMigrationService migration;
  migration.beginMigrations();

  // Sorting by user_id fixes which of the two carried courses is checked at each index.
  const auto courses = stored<CourseStudyRecord>("user_id");
  ASSERT_EQ(courses.size(), 2u);
  EXPECT_EQ(courses[0]->courseName, "安全生产");
  EXPECT_FLOAT_EQ(courses[0]->minStudyTime, 30);
  // The first course's modify time equals its last study time. The second's is 60 seconds after
  // kLastStudy, so the two values are carried separately.
  EXPECT_EQ(courses[0]->lastModifyTime, courses[0]->lastStudyTime);
  ASSERT_TRUE(courses[1]->lastModifyTime);
  EXPECT_EQ(courses[1]->lastModifyTime->seconds, app_test::EarlierReleaseDatabase::kLastStudy + 60);

  const auto units = stored<ScoStudyRecord>();
  ASSERT_EQ(units.size(), 6u);
  EXPECT_FLOAT_EQ(units[0]->studyRate, 55.5f);
  EXPECT_EQ(units[0]->currentPosition, 120);
  EXPECT_EQ(units[0]->courseId, "C1");

  // Sorting by sco_id makes the rows S1, S2, S3, matching the expected table below.
  const auto downloads = stored<ScoDownloadInfo>("sco_id");
  ASSERT_EQ(downloads.size(), 3u);
  struct Expected {
    const char* scoId;
    const char* userId;
    int state;
    bool whole;
    float progress;
    const char* file;
  };
  // A finished download is whole with progress 1. The other two are paused partial downloads with
  // the progress they had reached.
  const Expected expected[] = {{"S1", "U1", DownloadInfo::kFinished, true, 1.0f, "s1.mp4"},
                               {"S2", "U1", DownloadInfo::kPaused, false, 0.25f, "s2.mp4"},
                               {"S3", "U2", DownloadInfo::kPaused, false, 0.0f, "s3.mp4"}};
  std::set<std::string> keys;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].scoId);
    const auto& record = *downloads[i];
    EXPECT_EQ(record.scoId, expected[i].scoId);
    EXPECT_EQ(record.userId, expected[i].userId);
    // The download id of each carried record is the unit id itself.
    EXPECT_EQ(record.downloadId, expected[i].scoId);
    EXPECT_EQ(record.downloadState, expected[i].state);
    EXPECT_EQ(record.hasDownloaded, expected[i].whole);
    EXPECT_FLOAT_EQ(record.progress, expected[i].progress);
    // The saved file and its partial copy share one name, under the download and temp folders
    // respectively.
    EXPECT_EQ(record.savePath, FileTool::getDownloadDir() + "/" + expected[i].file);
    EXPECT_EQ(record.tempSavePath, FileTool::getDownloadTmpDir() + "/" + expected[i].file);
    // Keys are pooled from 3 downloads, 6 units and 2 courses, 11 rows in all. A set of 11 means
    // no two rows share a key. A missing sid would add an empty string, which sorts first and
    // would fail the 32-character check.
    keys.insert(record.sid.value_or(""));
  }
  for (const auto& unit : units) keys.insert(unit->sid.value_or(""));
  for (const auto& course : courses) keys.insert(course->sid.value_or(""));
  EXPECT_EQ(keys.size(), 11u);
  EXPECT_EQ(keys.begin()->size(), 32u);

  // After a full success, the earlier data folder and the working folder are gone. The migration's
  // connection to the earlier database is closed.
  EXPECT_FALSE(fs::exists(FileTool::getDocumentPath() + "/Marlune"));
  EXPECT_FALSE(fs::exists(workingFolder()));
  ASSERT_NE(migration.db, nullptr);
  EXPECT_FALSE(migration.db->goodConnection());

  // The earlier database is gone, so a second run adds nothing and the download count stays at 3.
  DbDataMigrationService().beginMigrations();  // the next launch finds nothing to carry
  EXPECT_EQ(stored<ScoDownloadInfo>().size(), 3u);
}

// The earlier release kept downloads under the last name of their address alone, so two units whose
// addresses end alike shared one file. The first record keeps the file; a record of another address
// gets paths of its own and starts over; two learners' downloads of one address still share.
TEST_F(DbDataMigrationServiceTest, DownloadsWhoseAddressesEndAlikeNoLongerShareAFile) {
  // Two rows are added to the earlier database's download log. One is a second learner's download
  // of S1's address with a query string appended. The other is unit S4, whose different address
  // also ends in "s1.mp4".
  app_test::EarlierReleaseDatabase::write(earlierDatabase());
  const std::string otherAddress = "http://files/other/s1.mp4";
  {
    auto earlier = SqlDatabase::databaseWithPath(earlierDatabase());
    ASSERT_TRUE(earlier->open());
    ASSERT_TRUE(earlier->executeUpdate(
        "INSERT INTO filedownlog VALUES ('S1', 'U2', 'C1', 'http://files/u/s1.mp4?v=2', 1000, 1000)"));
    ASSERT_TRUE(earlier->executeUpdate("INSERT INTO filedownlog VALUES ('S4', 'U1', 'C2', ?, 800, 800)",
                                       otherAddress));
    earlier->close();
  }
  // The file already on disk is the one the earlier release shared between these records.
  const std::string shared = FileTool::getDownloadDir() + "/s1.mp4";
  touch(shared);
  DbDataMigrationService().beginMigrations();

  std::map<std::string, std::shared_ptr<ScoDownloadInfo>> byUnitAndUser;
  for (const auto& record : stored<ScoDownloadInfo>())
    byUnitAndUser[*record->scoId + "/" + *record->userId] = record;
  // The 3 original downloads plus the 2 added rows give 5 records.
  ASSERT_EQ(byUnitAndUser.size(), 5u);
  const std::string own = MD5HexDigest::MD5TO32Lower(otherAddress) + "_s1.mp4";
  const struct {
    const char* key;
    std::string savePath;
    std::string tempSavePath;
    int state;
    unsigned long long downloaded;
    float progress;
  } cases[] = {
      {"S1/U1", shared, FileTool::getDownloadTmpDir() + "/s1.mp4", DownloadInfo::kFinished, 1000, 1.0f},
      {"S1/U2", shared, FileTool::getDownloadTmpDir() + "/s1.mp4", DownloadInfo::kFinished, 1000, 1.0f},
      {"S4/U1", FileTool::getDownloadDir() + "/" + own, FileTool::getDownloadTmpDir() + "/" + own,
       DownloadInfo::kPaused, 0, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const auto& record = byUnitAndUser.at(c.key);
    EXPECT_EQ(record->savePath, c.savePath);
    EXPECT_EQ(record->tempSavePath, c.tempSavePath);
    EXPECT_EQ(record->downloadState, c.state);
    EXPECT_EQ(record->hasDownloaded, c.state == DownloadInfo::kFinished);
    EXPECT_EQ(record->downloadedSize, c.downloaded);
    EXPECT_FLOAT_EQ(record->progress, c.progress);
  }
  // The total size of 800 is carried over, even though the downloaded size starts again at 0.
  EXPECT_EQ(byUnitAndUser.at("S4/U1")->totalSize, 800u);
  // The shared file stays in place for the two records that keep it.
  EXPECT_TRUE(fs::exists(shared));
}

// Passing false leaves the earlier database without the unit table that addUnitTable adds later.
// The unit step therefore fails, while the course and download steps still succeed.
TEST_F(DbDataMigrationServiceTest, AFailedStepKeepsTheFoldersAndIsRetriedAloneAtTheNextLaunch) {
  app_test::EarlierReleaseDatabase::write(earlierDatabase(), false);
  DbDataMigrationService().beginMigrations();
  EXPECT_EQ(stored<CourseStudyRecord>().size(), 2u);
  EXPECT_TRUE(stored<ScoStudyRecord>().empty());
  EXPECT_EQ(stored<ScoDownloadInfo>().size(), 3u);
  // One failed step keeps both the earlier database and the working folder, so the next launch can
  // retry.
  EXPECT_TRUE(fs::exists(earlierDatabase()));
  EXPECT_TRUE(fs::exists(workingFolder()));

  // Still failing at the next launch: nothing doubles.
  relaunch();
  // The database already exists, so the relaunch reports Current rather than Created.
  ASSERT_EQ(InitService().initAll(), InitService::DatabaseStart::Current);
  DbDataMigrationService().beginMigrations();
  // The steps that already succeeded are not run again, so no rows are doubled while the unit step
  // keeps failing.
  EXPECT_EQ(stored<CourseStudyRecord>().size(), 2u);
  EXPECT_EQ(stored<ScoDownloadInfo>().size(), 3u);

  {
    auto earlier = SqlDatabase::databaseWithPath(earlierDatabase());
    ASSERT_TRUE(earlier->open());
    app_test::EarlierReleaseDatabase::addUnitTable(*earlier);
    earlier->close();
  }
  relaunch();
  ASSERT_EQ(InitService().initAll(), InitService::DatabaseStart::Current);
  // With the unit table present, only the unit step has anything left to do. Once it succeeds,
  // both folders are removed.
  DbDataMigrationService().beginMigrations();
  EXPECT_EQ(stored<CourseStudyRecord>().size(), 2u);
  EXPECT_EQ(stored<ScoStudyRecord>().size(), 6u);
  EXPECT_EQ(stored<ScoDownloadInfo>().size(), 3u);
  EXPECT_FALSE(fs::exists(FileTool::getDocumentPath() + "/Marlune"));
  EXPECT_FALSE(fs::exists(workingFolder()));
}

// migrateWithRelationObj returns false for a step with no querySql, with no resultClassName, or
// with an empty one.
TEST_F(DbDataMigrationServiceTest, AStepWithoutQueryOrClassFails) {
  DbDataMigrationService migration;
  auto noQuery = std::make_shared<DataTransferObj>();
  noQuery->resultClassName = "ScoStudyRecord";
  auto noClass = std::make_shared<DataTransferObj>();
  noClass->querySql = "select 1";
  // This copy of noClass keeps its querySql, so only the empty class name sets it apart.
  auto emptyClass = std::make_shared<DataTransferObj>(*noClass);
  emptyClass->resultClassName = "";
  for (const auto& step : {noQuery, noClass, emptyClass})
    EXPECT_FALSE(migration.migrateWithRelationObj(step));
}

}  // namespace

}  // namespace app
