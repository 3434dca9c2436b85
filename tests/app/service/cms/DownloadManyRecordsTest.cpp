// The download service's work on the main loop with hundreds of records on the device: what runs for
// every chunk and every finished transfer must not grow with records times units, or a long transfer
// holds the main loop (and every tap) until it ends. Costs are counted in SQLite statements and
// virtual-machine steps, not wall time.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/http/HttpRequest.h"
#include "tests/app/service/cms/DownloadFixture.h"
#include "tests/app/support/SqliteStatementCounter.h"

namespace app {

namespace download_test {
namespace {

// Caption requests the server saw: how many at once at most, and how many answered.
struct CaptionFetches {
  std::atomic<int> running{0}, most{0}, answered{0};
};

bool isCaptions(const std::string& path) {
  return path.ends_with(".vtt") || path.ends_with(".srt");
}

class DownloadManyRecordsTest : public DownloadFixture {
 protected:
  // Adds units [from, to) of course C1, each with the learner's record, finished or waiting.
  void seed(int from, int to, bool finished) {
    auto db = VelkDBHelper::instance();
    for (int i = from; i < to; ++i) {
      const std::string scoId = "S" + std::to_string(i);
      auto sco = std::make_shared<CourseSco>();
      sco->scoId = scoId;
      sco->courseId = "C1";
      ASSERT_TRUE(db->insertObject(sco));
      auto record = std::make_shared<ScoDownloadInfo>();
      record->userId = "U1";
      record->scoId = scoId;
      record->courseId = "C1";
      record->downloadId = scoId;
      record->hasDownloaded = finished;
      record->downloadState = finished ? DownloadInfo::kFinished : DownloadInfo::kWaiting;
      ASSERT_TRUE(db->saveOrUpdateObject(record));
    }
  }
  void addCourse() {
    auto course = std::make_shared<CourseInfo>();
    course->id = "C1";
    ASSERT_TRUE(VelkDBHelper::instance()->insertObject(course));
  }
  // The steps of one rebuild of the downloaded courses, which follows every finished transfer.
  long stepsOfDownloadedCourses() {
    SqliteStatementCounter counter;
    service->getDownloadedCourses();
    return SqliteStatementCounter::steps;
  }
};

// Would catch the summary's query joining every finished record to every unit of its course: four
// times the records then cost sixteen times the steps, after each of hundreds of finished transfers.
TEST_F(DownloadManyRecordsTest, RebuildingDownloadedCoursesGrowsLinearlyWithRecords) {
  addCourse();
  seed(0, 60, true);
  const long few = stepsOfDownloadedCourses();
  ASSERT_EQ(service->downloadedCourses().size(), 1u);
  EXPECT_EQ(service->downloadedCourses()[0]->downloadChapterCount, 60);
  seed(60, 240, true);
  const long many = stepsOfDownloadedCourses();
  ASSERT_EQ(service->downloadedCourses().size(), 1u);
  EXPECT_EQ(service->downloadedCourses()[0]->downloadChapterCount, 240);
  EXPECT_EQ(service->downloadedCourses()[0]->totalCount, 240);
  EXPECT_LT(many, few * 7) << "60 records: " << few << " steps, 240 records: " << many;
}

// Would catch the rebuild after each finished transfer opening a connection (and reading the schema
// again) for each of its four queries a course.
TEST_F(DownloadManyRecordsTest, RebuildingDownloadedCoursesSharesOneConnection) {
  addCourse();
  seed(0, 3, true);
  auto second = std::make_shared<CourseInfo>();
  second->id = "C2";
  ASSERT_TRUE(VelkDBHelper::instance()->insertObject(second));
  auto sco = std::make_shared<CourseSco>();
  sco->scoId = "T1";
  sco->courseId = "C2";
  ASSERT_TRUE(VelkDBHelper::instance()->insertObject(sco));
  auto record = std::make_shared<ScoDownloadInfo>();
  record->userId = "U1";
  record->scoId = "T1";
  record->courseId = "C2";
  record->hasDownloaded = true;
  record->downloadState = DownloadInfo::kFinished;
  ASSERT_TRUE(VelkDBHelper::instance()->saveOrUpdateObject(record));

  SqliteStatementCounter counter;
  service->getDownloadedCourses();
  EXPECT_EQ(SqliteStatementCounter::connections, 1);
  // Nine queries and the connection's setup.
  EXPECT_EQ(SqliteStatementCounter::statements, 10);
  ASSERT_EQ(service->downloadedCourses().size(), 2u);
  EXPECT_EQ(service->downloadedCourses()[0]->courseInfo->id, "C1");
  EXPECT_EQ(service->downloadedCourses()[0]->downloadChapterCount, 3);
  EXPECT_EQ(service->downloadedCourses()[1]->courseInfo->id, "C2");
  EXPECT_EQ(service->downloadedCourses()[1]->totalCount, 1);
}

// Would catch a store write or reload per chunk: with 500 records, progress reports touch only the
// transfer's own record in memory and run no statement.
TEST_F(DownloadManyRecordsTest, ProgressReportsRunNoStatementAndReachOnlyTheirRecord) {
  seed(0, 500, false);
  service->getDownloadInfos();
  ASSERT_EQ(service->downloadingScos().size(), 500u);
  auto request = HttpRequest::requestWithURL(pf::Url::parse(server.url("/v/S250.mp4")));
  request->userInfo.set(pf::Dictionary{{"scoId", pf::Value("S250")}});
  const auto record = service->sdiIndownloadingInfosOfScoId("S250");
  ASSERT_TRUE(record);
  record->totalSize = 1000;

  SqliteStatementCounter counter;
  for (int chunk = 1; chunk <= 200; ++chunk) {
    service->requestDidReceiveBytes(request, 5);
    service->setProgress(static_cast<float>(chunk) / 200);
  }
  EXPECT_EQ(SqliteStatementCounter::statements, 0);
  EXPECT_EQ(service->currentDownloadingSco(), record);
  EXPECT_EQ(record->downloadState, DownloadInfo::kDownloading);
  EXPECT_EQ(record->downloadedSize, 1000u);
  EXPECT_EQ(service->sdiIndownloadingInfosOfScoId("S249")->downloadState, DownloadInfo::kPaused);
  EXPECT_EQ(observer->progressReports, 200);
}

// Would catch a finish writing its row and reading its course's summary on the main thread, on
// connections opened for each statement: every finish then synced the disk and read the schema again
// while the main loop (and every tap) waited, ten milliseconds a unit.
TEST_F(DownloadManyRecordsTest, FinishesTouchTheStoreOffTheMainThreadOnAKeptConnection) {
  addCourse();
  service->getDownloadInfos();
  SqliteStatementCounter counter;
  std::vector<pf::ObjectPtr> units;
  for (int i = 0; i < 6; ++i) {
    auto sco = unit("H" + std::to_string(i), "/held/h" + std::to_string(i) + ".mp4");
    ASSERT_TRUE(VelkDBHelper::instance()->insertObject(sco));
    units.push_back(sco);
  }
  service->startDownloadingScos(units);
  ASSERT_TRUE(runUntil([&] { return heldHalves == 2; }));
  SqliteStatementCounter::reset();
  gate.open();
  ASSERT_TRUE(runUntil([&] { return observer->of("finished").size() == units.size(); }));

  EXPECT_EQ(SqliteStatementCounter::mainThreadStatements, 0);
  EXPECT_EQ(SqliteStatementCounter::connections, 0) << "every row written on the connection kept open";
  EXPECT_GT(SqliteStatementCounter::statements, 0);
  for (int i = 0; i < 6; ++i) {
    const std::string scoId = "H" + std::to_string(i);
    EXPECT_EQ(storedState(scoId), DownloadInfo::kFinished)
        << scoId << " was told finished before it was stored";
  }
  ASSERT_EQ(service->downloadedCourses().size(), 1u);
  EXPECT_EQ(service->downloadedCourses()[0]->downloadChapterCount, 6);
}

// Would catch a start committing each record alone: thousands of starts held the main loop for half
// a minute, a disk sync each.
TEST_F(DownloadManyRecordsTest, StartingManyUnitsWritesTheirRecordsInOneTransaction) {
  service->getDownloadInfos();
  std::vector<pf::ObjectPtr> units;
  for (int i = 0; i < 50; ++i)
    units.push_back(unit("M" + std::to_string(i), "/held/m" + std::to_string(i) + ".mp4"));
  SqliteStatementCounter counter;
  service->startDownloadingScos(units);
  EXPECT_EQ(SqliteStatementCounter::commits, 1);
  EXPECT_EQ(VelkDBHelper::instance()
                ->queryForSingleResult(101, "select count(*) from sco_download_info")
                .intValue(),
            50);
  EXPECT_EQ(service->downloadingScos().size(), 50u);
  EXPECT_EQ(stateOf("M49"), DownloadInfo::kWaiting);
}

// Would catch each finished unit's captions fetched on the shared pool: a burst of finishes then held
// a thread of it per unit in a synchronous request, and the screens' calls waited behind them.
TEST_F(DownloadManyRecordsTest, CaptionsOfABurstOfFinishesAreFetchedOneAtATime) {
  auto fetches = std::make_shared<CaptionFetches>();
  server.route("/cap/*", [fetches](devserver::Exchange& e) {
    const std::string path = e.request().path;
    if (!isCaptions(path)) return devserver::answers::ranged(videoOf(path))(e);
    const int now = ++fetches->running;
    for (int most = fetches->most; most < now && !fetches->most.compare_exchange_weak(most, now);) {
    }
    // Long enough for fetches run side by side to meet here.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    --fetches->running;
    e.respond(404, "");
    ++fetches->answered;
  });
  service->getDownloadInfos();
  std::vector<pf::ObjectPtr> units;
  for (int i = 0; i < 6; ++i)
    units.push_back(unit("P" + std::to_string(i), "/cap/p" + std::to_string(i) + ".mp4"));
  service->startDownloadingScos(units);
  ASSERT_TRUE(runUntil([&] { return fetches->answered == 2 * int(units.size()); }));
  EXPECT_EQ(fetches->most, 1);
}

// Would catch the captions still waiting when the service goes (sign-out, the end of the process)
// fetched all the same: after a burst of finishes, thousands of requests outlived it.
TEST_F(DownloadManyRecordsTest, CaptionsNotYetFetchedGoWithTheService) {
  auto fetches = std::make_shared<CaptionFetches>();
  pf_test::HeldAnswer held;
  server.route("/cap/*", [fetches, hold = held.hold()](devserver::Exchange& e) {
    const std::string path = e.request().path;
    if (!isCaptions(path)) return devserver::answers::ranged(videoOf(path))(e);
    if (++fetches->running == 1) hold.wait();
    e.respond(404, "");
    ++fetches->answered;
  });
  service->getDownloadInfos();
  std::vector<pf::ObjectPtr> units;
  for (int i = 0; i < 4; ++i)
    units.push_back(unit("Q" + std::to_string(i), "/cap/q" + std::to_string(i) + ".mp4"));
  service->startDownloadingScos(units);
  ASSERT_TRUE(
      runUntil([&] { return observer->of("finished").size() == units.size() && fetches->running > 0; }));
  DownloadService::unload();
  held.open();
  ASSERT_TRUE(runUntil([&] { return fetches->answered == 2; }));
  EXPECT_EQ(held.held(), 1) << "the first captions were held until the service went";
  ASSERT_TRUE(runUntilSettled());
  EXPECT_EQ(fetches->answered, 2) << "only the captions of the fetch under way, of the first unit";
}

}  // namespace
}  // namespace download_test

}  // namespace app
