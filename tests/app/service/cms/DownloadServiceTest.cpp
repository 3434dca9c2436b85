// The download service's transfers against the loopback server: two at a time, failures that stay
// with their unit, 404 and error pages, pause and resume by range, servers that ignore the range,
// units that share a file name, repeated starts, learners who share a file, and calls from a
// background thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/util/FileTool.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "tests/app/service/cms/DownloadFixture.h"

namespace app {

namespace download_test {
namespace {

class DownloadServiceTest : public DownloadFixture {
 protected:
  void SetUp() override {
    DownloadFixture::SetUp();
    service->getDownloadInfos();
  }
};

// Three starts leave three transfers queued but only two running; counts are compared as
// differences from baselines because the downloader's queue may still hold operations from earlier
// cases.
TEST_F(DownloadServiceTest, ThreeStartsRunTwoAndQueueTheThird) {
  ASSERT_TRUE(runUntilSettled());  // the queue holds nothing of an earlier case
  const std::size_t queuedBefore = transfersQueued();
  const std::size_t runningBefore = transfersRunning();
  for (const char* id : {"S1", "S2", "S3"}) {
    // Each start returns true and stores the record as waiting at once, before any byte reaches
    // the service.
    ASSERT_TRUE(service->startDownloadingSco(unit(id, std::string("/held/") + id + ".mp4")));
    EXPECT_EQ(storedState(id), DownloadInfo::kWaiting) << id;
  }
  // The queue decides as each is added: the third waits, whenever the first two reach the server.
  EXPECT_EQ(transfersQueued(), queuedBefore + 3);
  EXPECT_EQ(transfersRunning(), runningBefore + 2);
  // heldHalves counts answers that sent their first half and then blocked on the gate, so a value
  // of 2 means both running transfers reached the server.
  ASSERT_TRUE(runUntil([&] { return heldHalves == 2; }));
  // The bytes sent reach the main thread as a running state in their own time on a loaded machine.
  EXPECT_TRUE(runUntil([&] {
    return stateOf("S1") == DownloadInfo::kDownloading && stateOf("S2") == DownloadInfo::kDownloading;
  }));
  EXPECT_EQ(transfersRunning(), runningBefore + 2);
  // Two requests while the two answers are held shows that the third unit has not reached the
  // server yet.
  EXPECT_EQ(requestsTo("/held/"), 2u);
  EXPECT_EQ(stateOf("S3"), DownloadInfo::kWaiting);

  // Opening the gate lets the held answers send the rest of their bytes; when a transfer finishes,
  // its slot goes to the waiting third unit.
  gate.open();
  ASSERT_TRUE(runUntil([&] { return finished("S1") && finished("S2") && finished("S3"); }));
  for (const char* id : {"S1", "S2", "S3"}) {
    const auto record = service->sdiWithScoId(id);
    // The held answer for /held/X.mp4 must join up into the same bytes as videoOf("/v/X.mp4"), so
    // the two halves make one whole file.
    EXPECT_EQ(contentOf(*record->savePath), videoOf(std::string("/v/") + id + ".mp4")) << id;
    EXPECT_FALSE(exists(record->tempSavePath)) << id;
    EXPECT_EQ(storedState(id), DownloadInfo::kFinished) << id;
    // The recorded total and the downloaded count agree once the transfer has finished.
    EXPECT_EQ(record->totalSize, record->downloadedSize);
    EXPECT_EQ(service->vedioPathWithScoID(id), record->savePath);
  }
  // Three requests in all shows no unit was asked for twice.
  EXPECT_EQ(requestsTo("/held/"), 3u);
  EXPECT_TRUE(service->downloadingScos().empty());
  EXPECT_EQ(service->downloadedCount(), 3);
  std::vector<std::string> finishedUnits = observer->of("finished");
  std::sort(finishedUnits.begin(), finishedUnits.end());  // the first two end in either order
  EXPECT_EQ(finishedUnits, (std::vector<std::string>{"S1", "S2", "S3"}));
  EXPECT_GT(observer->progressReports, 0);
  // offMainThread stays false only when every observer report arrived on the main thread.
  EXPECT_FALSE(observer->offMainThread);
}

// A finished unit asks the store about its own course only, whatever else the learner has downloaded:
// the same statements with one other downloaded course as with thirty, none of them bound to another
// course, unit or record, and only its course's entry of the downloaded courses changes. How the writes
// fall into transactions (begin, commit, savepoints) is the write queue's business and not compared.
TEST_F(DownloadServiceTest, AFinishedUnitAsksTheStoreAboutItsOwnCourseOnly) {
  const auto store = VelkDBHelper::instance();
  std::map<int, std::vector<std::string>> statements;
  // The case runs twice, with 1 and with 30 other downloaded courses; the statements of each round
  // are kept under that count and compared at the end.
  for (const int others : {1, 30}) {
    SCOPED_TRACE(others);
    // Both tables are emptied so each round holds only its own others plus the new unit.
    store->executeUpdate("delete from sco_download_info");
    store->executeUpdate("delete from course_sco");
    std::set<std::string> otherIds, askedAboutOthers;
    for (int i = 0; i < others; ++i) {
      const std::string n = std::to_string(i);
      // otherIds holds each id of the other rows (unit K, course D, record R); any bound argument
      // equal to one of them means a query touched another course.
      otherIds.insert({"K" + n, "D" + n, "R" + n});
      store->executeUpdate("insert into course_sco (sco_id, course_id) values ('K" + n + "', 'D" + n + "')");
      store->executeUpdate(
          "insert into sco_download_info (sid, sco_id, course_id, user_id, download_state, has_downloaded) "
          "values ('R" + n + "', 'K" + n + "', 'D" + n + "', 'U1', 3, 1)");
    }
    // The id differs between rounds (N1, N30), so the equal statement lists at the end also
    // require the unit's id to be bound as an argument rather than written into the SQL text.
    const std::string id = "N" + std::to_string(others);
    store->executeUpdate("insert into course_sco (sco_id, course_id) values ('" + id + "', 'C1')");
    // The records are reloaded so downloadedCourses reflects the rows just inserted, one course
    // for each other unit.
    service->getDownloadInfos();
    ASSERT_EQ(service->downloadedCourses().size(), std::size_t(others));
    const auto before = service->downloadedCourses();

    // SQL logging is switched on only around this unit's start and finish, so the capture holds
    // its statements.
    store->setShowSql(true);
    {
      pf::Log::Capture log;
      ASSERT_TRUE(service->startDownloadingSco(unit(id, "/v/" + id + ".mp4")));
      ASSERT_TRUE(runUntil([&] { return finished(id); }));
      for (const auto& line : log.lines()) {
        // A line with "obj: " reports a bound argument; the value after the five-character marker
        // is checked against the other ids.
        const std::size_t argument = line.find("obj: ");
        if (argument != std::string::npos) {
          const std::string value = line.substr(argument + 5);
          if (otherIds.contains(value)) askedAboutOthers.insert(value);
          continue;
        }
        // Any other line counts only if it reports an executed statement; the SQL follows the next
        // ": ", with its leading spaces removed.
        const std::size_t executed = line.find(" execute");
        if (executed == std::string::npos) continue;
        std::string sql = line.substr(line.find(": ", executed) + 2);
        sql.erase(0, sql.find_first_not_of(' '));
        const bool transactionControl = sql.starts_with("begin ") || sql.starts_with("commit ") ||
                                        sql.starts_with("rollback ") || sql.starts_with("savepoint ") ||
                                        sql.starts_with("release ");
        if (!transactionControl) statements[others].push_back(sql);
      }
    }
    store->setShowSql(false);
    // The lists are sorted so the order of writes does not matter, only which statements ran and
    // how often.
    std::sort(statements[others].begin(), statements[others].end());
    EXPECT_TRUE(askedAboutOthers.empty()) << "asked about " << askedAboutOthers.size() << " others, first "
                                          << (askedAboutOthers.empty() ? "" : *askedAboutOthers.begin());

    const auto after = service->downloadedCourses();
    ASSERT_EQ(after.size(), std::size_t(others) + 1);
    // The earlier entries must match one for one, with the new course C1 added at the end.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin())) << "other courses kept as they were";
    // C1 has one unit and it has finished, so one of one.
    EXPECT_EQ(after.back()->downloadChapterCount, 1);
    EXPECT_EQ(after.back()->totalCount, 1);
  }
  // A non-empty first list keeps the final equality from passing when nothing was captured.
  EXPECT_FALSE(statements[1].empty());
  EXPECT_EQ(statements[30], statements[1]);
}

// S1 is held at the gate, so it is still under way when S2's transfer fails.
TEST_F(DownloadServiceTest, ANetworkFailureFailsOnlyItsOwnUnit) {
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/held/a.mp4")));
  ASSERT_TRUE(service->startDownloadingSco(unit("S2", "/broken/b.mp4")));
  ASSERT_TRUE(runUntil([&] { return stateOf("S2") == DownloadInfo::kFailed; }));
  EXPECT_EQ(storedState("S2"), DownloadInfo::kFailed);
  EXPECT_EQ(observer->of("failed"), std::vector<std::string>{"S2"});
  // A failure of S2 must not mark the held S1 as failed.
  EXPECT_NE(stateOf("S1"), DownloadInfo::kFailed);

  gate.open();
  ASSERT_TRUE(runUntil([&] { return finished("S1"); }));
  EXPECT_EQ(contentOf(*service->sdiWithScoId("S1")->savePath), videoOf("/v/a.mp4"));
  // The failed unit leaves no saved file.
  EXPECT_FALSE(exists(service->sdiWithScoId("S2")->savePath));
  // Still one failure after S1 finishes: S1's completion is not also reported as a failure.
  EXPECT_EQ(observer->of("failed"), std::vector<std::string>{"S2"});
}

TEST_F(DownloadServiceTest, OnlyASuccessfulAnswerFinishesAUnit) {
  const struct {
    const char* path;
    int state;
  } cases[] = {{"/missing/a.mp4", DownloadInfo::kNotFound}, {"/error/a.mp4", DownloadInfo::kFailed}};
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string id = "S" + std::to_string(++index);
    ASSERT_TRUE(service->startDownloadingSco(unit(id, c.path)));
    ASSERT_TRUE(
        runUntil([&] { return !observer->of("failed").empty() && observer->of("failed").back() == id; }));
    const auto record = service->sdiWithScoId(id);
    EXPECT_EQ(record->downloadState, c.state);
    EXPECT_EQ(storedState(id), c.state);
    EXPECT_FALSE(record->hasDownloaded);
    EXPECT_FALSE(exists(record->savePath));
    // With no successful answer, there is no video path for the unit.
    EXPECT_EQ(service->vedioPathWithScoID(id), std::nullopt);
  }
  EXPECT_EQ(service->downloadedCount(), 0);
  EXPECT_TRUE(observer->of("finished").empty());
}

TEST_F(DownloadServiceTest, PauseKeepsThePartialFileAndTheRestartAsksForTheRest) {
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/held/a.mp4")));
  // The pause comes after the server has sent half and the service shows the unit as downloading,
  // so there are partial bytes to keep.
  ASSERT_TRUE(runUntil([&] { return heldHalves == 1 && stateOf("S1") == DownloadInfo::kDownloading; }));
  // The pause takes effect before it returns: the record, the store and the observer show paused
  // with no turn of the loop.
  service->pauseDownloadingSco("S1");
  const auto record = service->sdiWithScoId("S1");
  EXPECT_EQ(record->downloadState, DownloadInfo::kPaused);
  EXPECT_EQ(storedState("S1"), DownloadInfo::kPaused);
  EXPECT_EQ(observer->of("paused"), std::vector<std::string>{"S1"});
  ASSERT_TRUE(exists(record->tempSavePath));
  // The partial size is kept because the restart must ask for exactly the bytes after it.
  const auto partial = std::filesystem::file_size(*record->tempSavePath);
  EXPECT_GT(partial, 0u);
  EXPECT_FALSE(exists(record->savePath));

  gate.open();
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/held/a.mp4")));
  ASSERT_TRUE(runUntil([&] { return finished("S1"); }));
  // The first request carried no Range; the second asks from the kept size on, so with 500 bytes
  // kept it sends "bytes=500-".
  EXPECT_EQ(rangesSentTo("/held/a.mp4"),
            (std::vector<std::string>{"(none)", "bytes=" + std::to_string(partial) + "-"}));
  EXPECT_EQ(contentOf(*record->savePath), videoOf("/v/a.mp4"));
  // The total is the whole video's size, not the size of the remainder.
  EXPECT_EQ(record->totalSize, videoOf("/v/a.mp4").size());
  EXPECT_FALSE(exists(record->tempSavePath));
}

// A server that sends nothing at all: the pause must stop the transfer itself, not give up waiting for
// it while it lingers until its time-out.
TEST_F(DownloadServiceTest, PauseStopsATransferWhoseServerSendsNothing) {
  // asked is set on the server's thread, so it is atomic.
  std::atomic<bool> asked{false};
  server.route("/stalled/*", [&asked](devserver::Exchange& e) {
    asked = true;
    devserver::answers::stall(600)(e);
  });
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/stalled/a.mp4")));
  ASSERT_TRUE(runUntil([&] { return asked.load(); }));
  pf::Log::Capture log;
  service->pauseDownloadingSco("S1");
  // If the service's give-up message is absent, the transfer stopped inside the pause call.
  EXPECT_FALSE(log.contains("did not stop in time"));
  EXPECT_EQ(stateOf("S1"), DownloadInfo::kPaused);
  EXPECT_EQ(storedState("S1"), DownloadInfo::kPaused);
  EXPECT_EQ(observer->of("paused"), std::vector<std::string>{"S1"});
  // All pending run-loop work must drain within 10, which fails while the stalled transfer is
  // still alive.
  EXPECT_TRUE(runUntil([] { return pf::RunLoop::pendingWorkCount() == 0; }, 10)) << "the transfer lingers";
}

TEST_F(DownloadServiceTest, AServerThatIgnoresTheRangeRestartsTheFileCleanly) {
  // The planned record gives the unit's paths before any start.
  const auto planned = service->scoDownloadInfoWithScoInfoReference(unit("S1", "/norange/a.mp4"));
  // 1000 bytes of filler in the temporary file make the start ask for "bytes=1000-".
  std::ofstream(*planned->tempSavePath, std::ios::binary) << std::string(1000, 'x');
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/norange/a.mp4")));
  ASSERT_TRUE(runUntil([&] { return finished("S1"); }));
  EXPECT_EQ(rangesSentTo("/norange/a.mp4"), std::vector<std::string>{"bytes=1000-"});
  // The saved file equals the video, so the filler was dropped when the server answered with the
  // whole file instead of the range.
  EXPECT_EQ(contentOf(*planned->savePath), videoOf("/v/a.mp4"));
}

// Both addresses end in video.mp4, so a name taken from the last path part alone would collide.
TEST_F(DownloadServiceTest, UnitsEndingInTheSameFileNameKeepTheirOwnFiles) {
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/v/one/video.mp4")));
  ASSERT_TRUE(service->startDownloadingSco(unit("S2", "/v/two/video.mp4")));
  ASSERT_TRUE(runUntil([&] { return finished("S1") && finished("S2"); }));
  const auto first = service->sdiWithScoId("S1");
  const auto second = service->sdiWithScoId("S2");
  EXPECT_NE(first->savePath, second->savePath);
  EXPECT_NE(first->tempSavePath, second->tempSavePath);
  EXPECT_EQ(contentOf(*first->savePath), videoOf("/v/one/video.mp4"));
  EXPECT_EQ(contentOf(*second->savePath), videoOf("/v/two/video.mp4"));
  // The two videos differ, so matching contents cannot pass by accident.
  EXPECT_NE(videoOf("/v/one/video.mp4"), videoOf("/v/two/video.mp4"));
  for (const auto& record : {first, second}) {
    // Each file sits directly in its download folder, not in a subfolder made from the address.
    EXPECT_EQ(std::filesystem::path(*record->savePath).parent_path(), FileTool::getDownloadDir());
    EXPECT_EQ(std::filesystem::path(*record->tempSavePath).parent_path(), FileTool::getDownloadTmpDir());
  }
}

TEST_F(DownloadServiceTest, AddressesWithoutAUsableFileNameAreRefusedWithTheAlert) {
  // Each address lacks a usable last name: empty, the root, a parent step, an encoded parent step,
  // and the current folder.
  const char* paths[] = {"", "/", "/v/..", "/v/%2E%2E", "/v/."};
  int index = 0;
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    // Alerts are reset each round, so exactly one alert is counted per refusal.
    pf::AlertView::resetVisibleAlerts();
    const std::string id = "S" + std::to_string(++index);
    auto sco = unit(id, path);
    // For the empty path the address is cleared entirely, which covers a unit with no video
    // address.
    if (std::string(path).empty()) sco->videoUrl = std::nullopt;
    EXPECT_FALSE(service->startDownloadingSco(sco));
    ASSERT_EQ(pf::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(pf::AlertView::visibleAlerts()[0]->message(), DownloadService::kNoVideoMessage);
    // A refused unit leaves neither a stored row nor an in-memory record.
    EXPECT_EQ(rowCount(id), 0);
    EXPECT_EQ(service->sdiWithScoId(id), nullptr);
  }
  // No refused address led to any request.
  EXPECT_EQ(requestsTo("/"), 0u);
  // Encoded separators are only part of the last name: the file stays in the folder.
  const auto planned = service->scoDownloadInfoWithScoInfoReference(unit("S9", "/v/a%2F..%2F..%2Fescape"));
  // The encoded separators stay inside the file name, so the save path's folder is still the
  // download folder.
  EXPECT_EQ(std::filesystem::path(*planned->savePath).parent_path(), FileTool::getDownloadDir());
}

TEST_F(DownloadServiceTest, StartingAUnitUnderWayAgainQueuesNoSecondTransfer) {
  ASSERT_TRUE(runUntilSettled());
  const std::size_t queuedBefore = transfersQueued();
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/held/a.mp4")));
  // The second start comes while the first transfer waits, and the third while it downloads;
  // neither adds to the queue.
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/held/a.mp4")));  // still waiting
  EXPECT_EQ(transfersQueued(), queuedBefore + 1);
  ASSERT_TRUE(runUntil([&] { return heldHalves == 1 && stateOf("S1") == DownloadInfo::kDownloading; }));
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/held/a.mp4")));  // downloading
  EXPECT_EQ(transfersQueued(), queuedBefore + 1);
  EXPECT_EQ(stateOf("S1"), DownloadInfo::kDownloading);
  gate.open();
  ASSERT_TRUE(runUntil([&] { return finished("S1"); }));
  // The queue settles before requests are counted, so a late duplicate would show up as a second
  // request.
  ASSERT_TRUE(runUntilSettled());
  EXPECT_EQ(requestsTo("/held/"), 1u);
  EXPECT_EQ(observer->of("finished"), std::vector<std::string>{"S1"});
  EXPECT_EQ(contentOf(*service->sdiWithScoId("S1")->savePath), videoOf("/v/a.mp4"));
}

TEST_F(DownloadServiceTest, StartingAFinishedUnitStartsNothing) {
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/v/a.mp4")));
  ASSERT_TRUE(runUntil([&] { return finished("S1"); }));
  ASSERT_TRUE(runUntilSettled());  // the finished transfer has left the queue
  const std::size_t queuedBefore = transfersQueued();
  // Starting a finished unit still returns true, but it queues nothing and sends no request.
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/v/a.mp4")));
  EXPECT_EQ(transfersQueued(), queuedBefore);
  ASSERT_TRUE(runUntilSettled());
  EXPECT_EQ(requestsTo("/v/"), 1u);
  EXPECT_EQ(stateOf("S1"), DownloadInfo::kFinished);
}

TEST_F(DownloadServiceTest, AFinishedUnitWhoseFileWasDeletedDownloadsAgain) {
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/v/a.mp4")));
  ASSERT_TRUE(runUntil([&] { return finished("S1"); }));
  const std::string file = *service->sdiWithScoId("S1")->savePath;
  std::filesystem::remove(file);
  // Once the file is gone, the video path is empty, but the record still counts as downloaded
  // until the next start.
  EXPECT_EQ(service->vedioPathWithScoID("S1"), std::nullopt);
  EXPECT_EQ(service->downloadedCount(), 1);  // until it is started again

  // The new start stores the unit as waiting again and downloads it to the same path.
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/v/a.mp4")));
  EXPECT_EQ(storedState("S1"), DownloadInfo::kWaiting);
  ASSERT_TRUE(runUntil([&] { return finished("S1"); }));
  EXPECT_EQ(requestsTo("/v/"), 2u);
  EXPECT_EQ(contentOf(file), videoOf("/v/a.mp4"));
  EXPECT_EQ(service->vedioPathWithScoID("S1"), file);
}

TEST_F(DownloadServiceTest, LearnersShareAFinishedFileUntilTheLastOneRemovesIt) {
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/v/a.mp4")));
  ASSERT_TRUE(runUntil([&] { return finished("S1"); }));
  const std::string file = *service->sdiWithScoId("S1")->savePath;

  signIn("U2");
  service->getDownloadInfos();
  // The second learner has no record of S1 of their own yet.
  EXPECT_EQ(service->sdiWithScoId("S1"), nullptr);
  ASSERT_TRUE(runUntilSettled());  // the finished transfer has left the queue
  const std::size_t queuedBefore = transfersQueued();
  // Starting S1 for U2 reuses U1's finished file: U2 gets a finished row and no transfer is
  // queued.
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/v/a.mp4")));
  EXPECT_EQ(transfersQueued(), queuedBefore);
  ASSERT_TRUE(runUntilSettled());
  EXPECT_EQ(requestsTo("/v/"), 1u);
  const auto copy = service->sdiWithScoId("S1");
  EXPECT_EQ(copy->downloadState, DownloadInfo::kFinished);
  EXPECT_EQ(copy->userId, "U2");
  EXPECT_EQ(storedState("S1", "U2"), DownloadInfo::kFinished);
  EXPECT_EQ(service->vedioPathWithScoID("S1"), file);
  EXPECT_TRUE(service->downloadingScos().empty());

  // Removal acts only on entries marked selected, so the unmarked one leaves both learners' rows.
  service->removeDownloadScosInMarkableDownloadScos(
      std::vector{std::make_shared<SelectedObject>(pf::Value(copy))});  // not ticked: nothing happens
  EXPECT_EQ(rowCount("S1"), 2);
  auto ticked = std::make_shared<SelectedObject>(pf::Value(copy));
  ticked->selected = true;
  // Removing U2's copy drops only U2's row; the file stays because U1's row still uses it.
  service->removeDownloadScosInMarkableDownloadScos(std::vector{ticked});
  EXPECT_EQ(rowCount("S1"), 1);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(observer->of("removed"), std::vector<std::string>{"S1"});

  signIn("U1");
  service->getDownloadInfos();
  auto mine = std::make_shared<SelectedObject>(pf::Value(service->sdiWithScoId("S1")));
  mine->selected = true;
  // When the last learner removes the unit, the row count reaches zero and the file is deleted.
  service->removeDownloadScosInMarkableDownloadScos(std::vector{mine});
  EXPECT_EQ(rowCount("S1"), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(DownloadServiceTest, AnotherLearnersPartialDownloadIsResumedFromTheSharedFile) {
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/held/a.mp4")));
  ASSERT_TRUE(runUntil([&] { return heldHalves == 1 && stateOf("S1") == DownloadInfo::kDownloading; }));
  // pauseAllTasks stores the paused state before returning, so the partial size can be read at
  // once.
  service->pauseAllTasks();
  EXPECT_EQ(storedState("S1"), DownloadInfo::kPaused);
  const auto partial = std::filesystem::file_size(*service->sdiWithScoId("S1")->tempSavePath);

  signIn("U2");
  service->getDownloadInfos();
  gate.open();
  // U2's start resumes from the temporary file U1 left, so the last request asks from U1's partial
  // size on.
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/held/a.mp4")));
  // A row of the second learner's own, stored at the start; the resumed rest is answered at once, so on a
  // loaded machine the transfer may already be under way or finished when the test looks.
  EXPECT_TRUE(std::set<int>({DownloadInfo::kWaiting, DownloadInfo::kDownloading, DownloadInfo::kFinished})
                  .contains(storedState("S1", "U2")))
      << storedState("S1", "U2");
  ASSERT_TRUE(runUntil([&] { return finished("S1"); }));
  ASSERT_FALSE(rangesSentTo("/held/a.mp4").empty());
  EXPECT_EQ(rangesSentTo("/held/a.mp4").back(), "bytes=" + std::to_string(partial) + "-");
  EXPECT_EQ(contentOf(*service->sdiWithScoId("S1")->savePath), videoOf("/v/a.mp4"));
}

// A first answer of unknown length, paused halfway; the resumed answer's "Content-Range" names the whole
// file, which is the size to record from its head on (progress mid-transfer and the total kept after a
// crash), not the remainder's length.
TEST_F(DownloadServiceTest, AResumedDownloadRecordsTheWholeFilesSizeFromItsHead) {
  const std::string video = videoOf("/v/a.mp4");
  // Shared with the server's thread, which may still be writing when a failed assertion ends the test.
  pf_test::HeldAnswer resumedGate;
  // resumedHeld is owned by a shared pointer the server's handler also holds, so it outlives the
  // test if the handler is still running.
  auto resumedHeld = std::make_shared<std::atomic<bool>>(false);
  server.route("/unsized/*", [this, video, resumedHold = resumedGate.hold(), resumedHeld](devserver::Exchange& e) {
    if (const auto range = e.request().header("Range")) {
      // substr(6) skips "bytes=" and stoul reads the start, stopping at the dash.
      const std::size_t from = std::stoul(range->substr(6));
      // For a 1000-byte video resumed at 500, the head names "bytes 500-999/1000" with a
      // Content-Length of 500.
      e.sendHead(206, {{"Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(video.size() - 1) +
                                             "/" + std::to_string(video.size())},
                       {"Content-Length", std::to_string(video.size() - from)}});
      // After 100 bytes the handler marks itself held and waits, so the service can be checked
      // mid-transfer.
      e.write(std::string_view(video).substr(from, 100));
      *resumedHeld = true;
      resumedHold.wait();
      e.write(std::string_view(video).substr(from + 100));
      return;
    }
    // The first answer closes its connection and gives no Content-Length, so its length is
    // unknown.
    e.sendHead(200, {{"Connection", "close"}});
    e.write(std::string_view(video).substr(0, video.size() / 2));
    ++heldHalves;
    gate.hold().wait();
    e.write(std::string_view(video).substr(video.size() / 2));
    e.closeConnection();
  });
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/unsized/a.mp4")));
  ASSERT_TRUE(runUntil([&] {
    const auto record = service->sdiWithScoId("S1");
    // The pause waits until the temporary file has bytes, so the restart has something to resume
    // from.
    return heldHalves == 1 && record && record->tempSavePath && exists(record->tempSavePath) &&
           std::filesystem::file_size(*record->tempSavePath) > 0;
  }));
  service->pauseDownloadingSco("S1");
  gate.open();
  // With no length in the first answer, the recorded total is still zero.
  ASSERT_EQ(service->sdiWithScoId("S1")->totalSize, 0u) << "the first answer named no length";

  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/unsized/a.mp4")));
  // Held after its first bytes, once the answer's head has reached the service.
  const bool held = runUntil([&] { return resumedHeld->load() && service->sdiWithScoId("S1")->totalSize > 0; });
  const unsigned long long midway = service->sdiWithScoId("S1")->totalSize;
  // The stored total is read while the answer is held, so it must already be written from the
  // head.
  const long long stored =
      VelkDBHelper::instance()
          ->queryForSingleResult(101, "select total_size from sco_download_info where sco_id = 'S1'")
          .longLongValue();
  resumedGate.open();
  ASSERT_TRUE(held);
  EXPECT_EQ(midway, video.size());
  EXPECT_EQ(stored, static_cast<long long>(video.size()));
  ASSERT_TRUE(runUntil([&] { return finished("S1"); }));
  EXPECT_EQ(contentOf(*service->sdiWithScoId("S1")->savePath), video);
  // One hold shows that both totals were read while the resumed answer was stopped mid-way.
  EXPECT_EQ(resumedGate.held(), 1) << "the resumed answer was held mid-way";
}

TEST_F(DownloadServiceTest, RemovingADownloadingUnitStopsItAndLeavesNoFile) {
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/held/a.mp4")));
  ASSERT_TRUE(runUntil([&] { return heldHalves == 1 && stateOf("S1") == DownloadInfo::kDownloading; }));
  const auto record = service->sdiWithScoId("S1");
  auto ticked = std::make_shared<SelectedObject>(pf::Value(record));
  ticked->selected = true;
  // Removing the marked unit mid-transfer reports a pause before the removal, and the removal is
  // the last event.
  service->removeDownloadScosInMarkableDownloadScos(std::vector{ticked});
  ASSERT_FALSE(observer->events.empty());
  EXPECT_EQ(observer->events.back(), "removed S1");
  EXPECT_EQ(observer->count("paused S1"), 1u);
  EXPECT_LT(
      std::find(observer->events.begin(), observer->events.end(), "paused S1") - observer->events.begin(),
      std::find(observer->events.begin(), observer->events.end(), "removed S1") - observer->events.begin());

  gate.open();
  // Once the gate opens and the queue settles, the held answer's rest must not bring back a file,
  // row or record.
  ASSERT_TRUE(runUntilSettled());
  EXPECT_FALSE(exists(record->savePath));
  EXPECT_FALSE(exists(record->tempSavePath));
  EXPECT_EQ(rowCount("S1"), 0);
  EXPECT_EQ(service->sdiWithScoId("S1"), nullptr);
  EXPECT_TRUE(observer->of("finished").empty());
}

TEST_F(DownloadServiceTest, CallsFromABackgroundThreadRunOnTheMainQueueAndReportThere) {
  // The apostrophe in the id must survive each store statement the lookups and the removal run.
  ASSERT_TRUE(service->startDownloadingSco(unit("S'1", "/v/a.mp4")));
  ASSERT_TRUE(runUntil([&] { return finished("S'1"); }));
  std::atomic<bool> done{false};
  // The calls are made on a background queue; done is atomic because it is set there and read on
  // the main thread.
  pf::DispatchQueue::global()->async([&] {
    service->getDownloadInfos();
    auto ticked = std::make_shared<SelectedObject>(pf::Value(service->sdiWithScoId("S'1")));
    ticked->selected = true;
    service->removeDownloadScosInMarkableDownloadScos(std::vector{ticked});
    done = true;
  });
  // The wait needs both the block's end and one removal report, which arrives on the main thread.
  ASSERT_TRUE(runUntil([&] { return done && observer->count("removed S'1") == 1; }));
  EXPECT_FALSE(observer->offMainThread);
  EXPECT_EQ(rowCount("S'1"), 0);
  EXPECT_EQ(service->downloadedCount(), 0);
}

}  // namespace
}  // namespace download_test

}  // namespace app
