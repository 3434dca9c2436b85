// A unit whose transfer has ended but whose finish is still being stored and told: between the file
// landing and the record moving to the downloaded side, a start, a pause or a change of learner must
// neither fetch the unit again nor undo or misplace its finish. The finish is held where the service
// hands it to the transfer's report, so the window stays open for as long as a case needs.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/service/cms/FileDownloader.h"
#include "tests/app/service/cms/DownloadFixture.h"

namespace app {

namespace download_test {
namespace {

// The transfer's thread held just after the gate stored its finish, before it marks the transfer
// finished (a busy machine's order): it goes on once the main thread has done what it was about to
// do, or a moment after the main thread began, for an act that waits for the transfer's lock.
class TransferThreadHold {
 public:
  void holdNext() {
    std::lock_guard lock(mutex_);
    held_ = true;
    acting_ = letGo_ = false;
  }
  // Transfer thread.
  void wait() {
    std::unique_lock lock(mutex_);
    if (!held_) return;
    held_ = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    changed_.wait_until(lock, giveUp, [this] { return acting_ || letGo_; });
    changed_.wait_for(lock, std::chrono::milliseconds(500), [this] { return letGo_; });
  }
  void acting() { set(acting_); }
  void letGo() { set(letGo_); }

 private:
  void set(bool& flag) {
    {
      std::lock_guard lock(mutex_);
      flag = true;
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool acting_ = false;
  bool letGo_ = false;
};

class DownloadFinishingTest : public DownloadFixture {
 protected:
  void SetUp() override {
    DownloadFixture::SetUp();
    service->getDownloadInfos();
    const auto downloader = FileDownloader::instance();
    serviceGate_ = downloader->finishGate();
    ASSERT_TRUE(serviceGate_);
    // The service's own gate stores the row; the report it then gives the transfer is held here, or
    // goes to nobody: a stop that meets the transfer's end (a pause as it finishes) clears its
    // listeners between the two.
    downloader->setFinishGate([this](const HttpRequest::Ptr& request, HttpRequest::BasicBlock report) {
      serviceGate_(request, [this, request, report] {
        if (!reportsLost_) return held_.push_back({request, report});
        request->clearDelegatesAndCancel();
        report();
      });
      transferThread_.wait();
    });
  }
  void TearDown() override {
    transferThread_.letGo();
    FileDownloader::instance()->setFinishGate(serviceGate_);
    DownloadFixture::TearDown();
  }

  // Starts the unit and waits until its finish is stored and held.
  void finishHeld(const std::string& scoId) {
    ASSERT_TRUE(service->startDownloadingSco(unit(scoId, "/v/" + scoId + ".mp4")));
    ASSERT_TRUE(runUntil([&] { return !held_.empty(); }));
    ASSERT_EQ(storedState(scoId), DownloadInfo::kFinished);
    ASSERT_NE(stateOf(scoId), DownloadInfo::kFinished) << "the record moved before its report";
  }
  void releaseHeld() {
    for (const auto& [request, report] : std::exchange(held_, {})) report();
  }
  bool transferQueued(const std::string& scoId) {
    const auto record = service->sdiWithScoId(scoId);
    return record && FileDownloader::instance()->isDownloadingResourceWithDownloadInfo(*record);
  }
  // The unit came once, is finished in memory and on disk, and was told finished once.
  void expectFinishedOnce(const std::string& scoId) {
    ASSERT_TRUE(runUntilSettled());
    EXPECT_EQ(requestsTo("/v/" + scoId + "."), 1u);
    EXPECT_EQ(rowCount(scoId), 1);
    EXPECT_EQ(storedState(scoId), DownloadInfo::kFinished);
    EXPECT_EQ(stateOf(scoId), DownloadInfo::kFinished);
    EXPECT_EQ(observer->count("finished " + scoId), 1u);
    EXPECT_EQ(observer->count("paused " + scoId), 0u);
    EXPECT_TRUE(service->downloadingScos().empty());
    EXPECT_EQ(contentOf(*service->sdiWithScoId(scoId)->savePath), videoOf("/v/" + scoId + ".mp4"));
  }

  FileDownloader::FinishGate serviceGate_;
  TransferThreadHold transferThread_;
  bool reportsLost_ = false;
  std::vector<std::pair<HttpRequest::Ptr, HttpRequest::BasicBlock>> held_;
};

// Each act comes once the transfer's thread is done, and once while it has yet to mark the transfer
// finished: a pause then stopped the transfer and cleared its listeners, and its finish was never told.
TEST_F(DownloadFinishingTest, StartsAndPausesOfAUnitFinishingLeaveItToFinishOnce) {
  using Operation = std::function<void(DownloadService&, const std::string& scoId)>;
  const std::vector<std::pair<std::string, Operation>> operations{
      {"S1", [this](DownloadService& s, const std::string& id) { s.startDownloadingSco(unit(id, "/v/" + id + ".mp4")); }},
      {"S2", [this](DownloadService& s, const std::string& id) { s.startDownloadingScos({unit(id, "/v/" + id + ".mp4")}); }},
      {"S3", [](DownloadService& s, const std::string& id) { s.pauseDownloadingSco(id); }},
      {"S4", [](DownloadService& s, const std::string&) { s.pauseAllTasks(); }},
  };
  for (const bool threadBusy : {false, true}) {
    for (const auto& [id, operation] : operations) {
      const std::string scoId = id + (threadBusy ? "-busy" : "");
      SCOPED_TRACE(scoId);
      if (threadBusy) transferThread_.holdNext();
      finishHeld(scoId);
      transferThread_.acting();
      operation(*service, scoId);
      transferThread_.letGo();
      EXPECT_FALSE(transferQueued(scoId)) << "a second transfer of a unit already on disk";
      EXPECT_NE(stateOf(scoId), DownloadInfo::kPaused);
      releaseHeld();
      ASSERT_TRUE(runUntil([&] { return finished(scoId); }));
      expectFinishedOnce(scoId);
    }
  }
}

// A finish whose row the store refused waits for its report to write it; a start meanwhile finds no
// transfer under way and nothing stored, and must still not fetch the unit again.
TEST_F(DownloadFinishingTest, AFinishNotYetStoredIsNotFetchedAgain) {
  const auto store = VelkDBHelper::instance();
  ASSERT_TRUE(store->executeUpdate(
      "create trigger refuse_finish before update of download_state on sco_download_info "
      "when new.download_state = 3 begin select raise(abort, 'refused'); end"));
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/v/S1.mp4")));
  ASSERT_TRUE(runUntil([&] { return !held_.empty(); }));
  ASSERT_NE(storedState("S1"), DownloadInfo::kFinished);
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/v/S1.mp4")));
  EXPECT_FALSE(transferQueued("S1"));
  ASSERT_TRUE(store->executeUpdate("drop trigger refuse_finish"));
  releaseHeld();
  ASSERT_TRUE(runUntil([&] { return finished("S1"); }));
  expectFinishedOnce("S1");
}

// A finish whose report goes to nobody is told all the same, and the unit is not fetched again.
TEST_F(DownloadFinishingTest, AFinishWhoseReportIsLostIsToldAllTheSame) {
  reportsLost_ = true;
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/v/S1.mp4")));
  ASSERT_TRUE(runUntil([&] { return finished("S1"); }, 10));
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/v/S1.mp4")));
  EXPECT_FALSE(transferQueued("S1"));
  expectFinishedOnce("S1");
}

// The first learner's finish stays his: the next one's record of the unit is not finished by it, and
// he hears nothing of it.
TEST_F(DownloadFinishingTest, AFinishPendingAsTheLearnerChangesStaysWithItsLearner) {
  finishHeld("S1");
  auto other = std::make_shared<ScoDownloadInfo>(*service->sdiWithScoId("S1"));
  other->sid = "U2-S1";
  other->userId = "U2";
  other->hasDownloaded = false;
  other->downloadState = DownloadInfo::kPaused;
  ASSERT_TRUE(VelkDBHelper::instance()->insertObject(other));
  signIn("U2");
  service->getDownloadInfos();
  releaseHeld();
  ASSERT_TRUE(runUntilSettled());

  EXPECT_EQ(storedState("S1", "U1"), DownloadInfo::kFinished);
  EXPECT_EQ(storedState("S1", "U2"), DownloadInfo::kPaused);
  EXPECT_EQ(stateOf("S1"), DownloadInfo::kPaused);
  EXPECT_TRUE(service->downloadedCourses().empty());
  EXPECT_TRUE(observer->of("finished").empty());
  EXPECT_EQ(requestsTo("/v/"), 1u);
}

// A sign-out forgets the learner before the service goes: his transfers must stop with it, or they
// run on for nobody and their ends are never recorded.
TEST_F(DownloadFinishingTest, SigningOutStopsTheLearnersTransfers) {
  ASSERT_TRUE(service->startDownloadingSco(unit("S1", "/held/a.mp4")));
  ASSERT_TRUE(runUntil([&] { return heldHalves == 1 && stateOf("S1") == DownloadInfo::kDownloading; }));
  const auto record = service->sdiWithScoId("S1");
  CommonService().updateCurrentUser(nullptr);
  DownloadService::unload();
  EXPECT_FALSE(FileDownloader::instance()->isDownloadingResourceWithDownloadInfo(*record));
  EXPECT_EQ(storedState("S1"), DownloadInfo::kPaused);
  EXPECT_TRUE(exists(record->tempSavePath)) << "the partial file stays for a resume";
}

}  // namespace
}  // namespace download_test

}  // namespace app
