// Downloaded-course summaries, lookups and removal over a seeded table: a learner sees his own study
// record and counts, removal deletes a file only when no other learner's record refers to it, and a
// change of learner empties the lists.

#include <gtest/gtest.h>

#include "app/model/cms/CourseStudyRecord.h"
#include "app/model/cms/ScoStudyRecord.h"
#include "tests/app/service/cms/DownloadFixture.h"

namespace app {

namespace download_test {
namespace {

// Each test starts from the same seeded table. U1 has finished rows for S1, S2 and S4 and a paused
// row for S3. U2 has a finished row for S1 only. C1 holds three units and C2 holds one.
class DownloadRemovalTest : public DownloadFixture {
 protected:
  void SetUp() override {
    DownloadFixture::SetUp();
    auto db = VelkDBHelper::instance();
    for (const char* id : {"C1", "C2"}) {
      auto course = std::make_shared<CourseInfo>();
      course->id = id;
      course->courseTitle = std::string("course ") + id;
      ASSERT_TRUE(db->insertObject(course));
    }
    // Units of C1 out of show order; C2 has one.
    const std::vector<std::tuple<const char*, const char*, const char*>> units = {
        {"S1", "C1", "10"}, {"S2", "C1", "2"}, {"S3", "C1", "1.5"}, {"S4", "C2", "1"}};
    // Show orders are strings ("10", "2", "1.5"). ListsOfACourse expects S2 before S1, so the
    // order must be numeric, not textual.
    for (const auto& [scoId, courseId, order] : units) {
      auto sco = std::make_shared<CourseSco>();
      sco->scoId = scoId;
      sco->courseId = courseId;
      sco->showOrder = order;
      ASSERT_TRUE(db->insertObject(sco));
    }
    // The other learner's study record of C1 comes first in the table.
    for (const char* userId : {"U2", "U1"}) {
      auto record = std::make_shared<CourseStudyRecord>();
      record->courseId = "C1";
      record->userId = userId;
      ASSERT_TRUE(db->saveObject(record));
      auto unitRecord = std::make_shared<ScoStudyRecord>();
      unitRecord->scoId = "S1";
      unitRecord->courseId = "C1";
      unitRecord->userId = userId;
      ASSERT_TRUE(db->saveObject(unitRecord));
    }
    auto c2Record = std::make_shared<CourseStudyRecord>();
    c2Record->courseId = "C2";
    c2Record->userId = "U1";
    ASSERT_TRUE(db->saveObject(c2Record));

    // Both S1 rows build the same save path from the unit id, so U1 and U2 share one file; U2's
    // seed rewrites it, and its return value is not kept.
    sharedFile = seed("U1", "S1", "C1", true);
    seed("U2", "S1", "C1", true);
    ownFile = seed("U1", "S2", "C1", true);
    partialFile = seed("U1", "S3", "C1", false);
    seed("U1", "S4", "C2", true);
    // Loads the seeded rows into the service; the lists the tests read come from this load.
    service->getDownloadInfos();
  }

  // A row with its file (the finished one or the partial one); answers that file.
  std::string seed(const std::string& userId, const std::string& scoId, const std::string& courseId,
                   bool complete) {
    auto record = std::make_shared<ScoDownloadInfo>();
    record->userId = userId;
    record->scoId = scoId;
    record->courseId = courseId;
    record->downloadId = scoId;
    record->downloadUrlStr = server.url("/v/" + scoId + ".mp4");
    // Both paths are built from the unit id alone, with no learner in them, which is what lets two
    // learners' rows share one file.
    record->savePath = FileTool::getDownloadDir() + "/" + scoId + ".mp4";
    record->tempSavePath = FileTool::getDownloadTmpDir() + "/" + scoId + ".mp4";
    record->hasDownloaded = complete;
    // A complete row is stored finished at progress 1; any other row is stored paused at half.
    record->downloadState = complete ? DownloadInfo::kFinished : DownloadInfo::kPaused;
    record->progress = complete ? 1.0f : 0.5f;
    // The file is written only at the path its state uses, so a paused row has a file in the
    // temporary directory and none in the download directory.
    const std::string file = complete ? *record->savePath : *record->tempSavePath;
    std::ofstream(file, std::ios::binary) << "video of " << scoId;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(VelkDBHelper::instance()->saveOrUpdateObject(record));
    return file;
  }

  // Wraps a value as a selection item; passing false yields an unticked item, which removal must
  // pass over.
  static std::shared_ptr<SelectedObject> ticked(pf::Value value, bool selected = true) {
    auto item = std::make_shared<SelectedObject>(std::move(value));
    item->selected = selected;
    return item;
  }
  // Course ids of the service's summaries in its own order; "?" stands for a summary without an
  // id.
  std::vector<std::string> summaryCourses() {
    std::vector<std::string> ids;
    for (const auto& summary : service->downloadedCourses())
      ids.push_back(summary->courseInfo->id.value_or("?"));
    return ids;
  }

  std::string sharedFile;
  std::string ownFile;
  std::string partialFile;
};

TEST_F(DownloadRemovalTest, SummariesCountTheLearnersFinishedUnitsWithHisOwnStudyRecord) {
  EXPECT_EQ(summaryCourses(), (std::vector<std::string>{"C1", "C2"}));
  const auto summary = service->courseDownloadInfoOfCourse("C1");
  ASSERT_NE(summary->courseInfo, nullptr);
  EXPECT_EQ(summary->courseInfo->courseTitle, "course C1");
  ASSERT_NE(summary->studyRecord, nullptr);
  EXPECT_EQ(summary->studyRecord->userId, "U1");
  // S1 and S2 are U1's finished units of C1, while totalCount counts all three units of the
  // course. The overall downloadedCount of 3 adds S4, and the paused S3 is not counted as an
  // undownloaded task.
  EXPECT_EQ(summary->downloadChapterCount, 2);
  EXPECT_EQ(summary->totalCount, 3);
  const auto none = service->courseDownloadInfoOfCourse("C9");
  EXPECT_EQ(none->downloadChapterCount, 0);
  EXPECT_EQ(none->courseInfo, nullptr);
  EXPECT_EQ(service->downloadedCount(), 3);
  EXPECT_FALSE(service->chechUnDownloadedTask());
}

TEST_F(DownloadRemovalTest, ListsOfACourse) {
  std::vector<std::string> finished;
  const auto units = service->downloadedScosOfCourse("C1");
  ASSERT_TRUE(units);
  for (const auto& sco : *units) finished.push_back(*sco->scoId);
  EXPECT_EQ(finished, (std::vector<std::string>{"S2", "S1"}));  // show order 2 before 10
  // Both an empty id and a nil id answer nil rather than an empty list.
  EXPECT_EQ(service->downloadedScosOfCourse(""), std::nullopt);
  EXPECT_EQ(service->downloadedScosOfCourse(std::nullopt), std::nullopt);
  auto held = service->scoDownloadedWithCourseID("C1");
  std::sort(held.begin(), held.end());
  // This lookup includes the paused S3, while downloadedSdisOfCourse returns only the two finished
  // rows.
  EXPECT_EQ(held, (std::vector<std::string>{"S1", "S2", "S3"}));  // the paused one too
  EXPECT_EQ(service->downloadedSdisOfCourse("C1").size(), 2u);
  EXPECT_EQ(service->courseInfoWithCourseId("C2")->id, "C2");
  EXPECT_EQ(service->courseInfoWithCourseId(std::nullopt), nullptr);
  ASSERT_NE(service->scoInfoWithScoId("S3"), nullptr);
  const auto study = service->scoStudyInfoOfScoInfo(service->scoInfoWithScoId("S1"));
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(study->userId, "U1");
  EXPECT_EQ(service->scoStudyInfoOfScoInfo(nullptr), nullptr);
}

// Cases run in order on one service. After all three, U1 has no unit of C1 left, so only C2's
// summary remains.
TEST_F(DownloadRemovalTest, RemovingAUnitDeletesOnlyFilesNoOtherLearnerHolds) {
  const struct {
    const char* scoId;
    std::string file;
    bool fileStays;
    int rowsLeft;
  } cases[] = {
      {"S1", sharedFile, true, 1},    // U2 holds it too
      {"S2", ownFile, false, 0},      // finished, only U1
      {"S3", partialFile, false, 0},  // partial, only U1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scoId);
    service->removeDownloadScosInMarkableDownloadScos(
        std::vector{ticked(pf::Value(service->sdiWithScoId(c.scoId)))});
    EXPECT_EQ(std::filesystem::exists(c.file), c.fileStays);
    EXPECT_EQ(rowCount(c.scoId), c.rowsLeft);
    EXPECT_EQ(service->sdiWithScoId(c.scoId), nullptr);
    ASSERT_FALSE(observer->events.empty());
    EXPECT_EQ(observer->events.back(), std::string("removed ") + c.scoId);
  }
  EXPECT_EQ(storedState("S1", "U2"), DownloadInfo::kFinished);
  EXPECT_EQ(summaryCourses(), std::vector<std::string>{"C2"});
  // Nothing to do for a nil list or an item without a record.
  service->removeDownloadScosInMarkableDownloadScos(std::nullopt);
  service->removeDownloadScosInMarkableDownloadScos(std::vector{ticked(pf::Value(unit("S9", "/v/x.mp4")))});
  EXPECT_EQ(observer->events.size(), 3u);
}

// One "removed -" event is expected per call, even when nothing is ticked.
TEST_F(DownloadRemovalTest, RemovingCoursesTakesTheirFinishedUnitsAndAlwaysReportsOnce) {
  const auto summaries = service->downloadedCourses();
  service->removeDownloadedCoursesInMarkableDownlaodedCourses(
      std::vector{ticked(pf::Value(summaries[0]), false)});
  EXPECT_EQ(observer->events, std::vector<std::string>{"removed -"});
  EXPECT_EQ(summaryCourses(), (std::vector<std::string>{"C1", "C2"}));

  service->removeDownloadedCoursesInMarkableDownlaodedCourses(std::vector{ticked(pf::Value(summaries[0]))});
  EXPECT_EQ(observer->events, (std::vector<std::string>{"removed -", "removed -"}));
  EXPECT_EQ(summaryCourses(), std::vector<std::string>{"C2"});
  // Removing C1 deletes S2's file but keeps S1's, which U2 still holds. The paused S3 keeps its
  // file and its state. Only S4 then counts as downloaded.
  EXPECT_TRUE(std::filesystem::exists(sharedFile));
  EXPECT_FALSE(std::filesystem::exists(ownFile));
  EXPECT_TRUE(std::filesystem::exists(partialFile));  // not finished: untouched
  EXPECT_EQ(storedState("S3"), DownloadInfo::kPaused);
  EXPECT_EQ(rowCount("S1"), 1);
  EXPECT_EQ(service->downloadedCount(), 1);
}

// Signing in another learner empties the lists at once, before any reload. U3 has no rows, so
// loading gives empty study records and summaries.
TEST_F(DownloadRemovalTest, AChangeOfLearnerEmptiesTheListsUntilHisAreLoaded) {
  EXPECT_EQ(service->downloadInfos().size(), 4u);
  EXPECT_FALSE(service->scoStudyRecords().empty());
  signIn("U3");
  EXPECT_TRUE(service->downloadInfos().empty());
  EXPECT_EQ(service->sdiWithScoId("S2"), nullptr);
  EXPECT_EQ(service->vedioPathWithScoID("S2"), std::nullopt);
  service->getDownloadInfos();
  EXPECT_TRUE(service->scoStudyRecords().empty());
  EXPECT_TRUE(service->downloadedCourses().empty());

  // U2's load finds the S1 file shared with U1 and returns only U2's own study record.
  signIn("U2");
  service->getDownloadInfos();
  EXPECT_EQ(service->vedioPathWithScoID("S1"), sharedFile);
  ASSERT_EQ(service->scoStudyRecords().size(), 1u);
  EXPECT_EQ(service->scoStudyRecords()[0]->userId, "U2");
}

TEST_F(DownloadRemovalTest, TransfersLeftByAnEndedProcessReadAsPaused) {
  // S3 is stored once as downloading and once as waiting. Each reload reads it as paused, and it
  // stays the only unit in the downloading list.
  for (const int state : {DownloadInfo::kDownloading, DownloadInfo::kWaiting}) {
    auto record = service->sdiWithScoId("S3");
    record->downloadState = state;
    ASSERT_TRUE(VelkDBHelper::instance()->updateObject(record));
    service->getDownloadInfos();
    EXPECT_EQ(stateOf("S3"), DownloadInfo::kPaused) << state;
    ASSERT_EQ(service->downloadingScos().size(), 1u);
  }
}

}  // namespace
}  // namespace download_test

}  // namespace app
