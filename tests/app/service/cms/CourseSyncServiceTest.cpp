// The course and study-record sync against a scripted server: what each phase changes, that a failed
// first phase still runs the second, that a second sync meanwhile returns at once, and that progress
// a player writes while the sync runs is not overwritten by the server's answer.

#include "app/service/cms/CourseSyncService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include "app/model/cms/CourseStandard.h"
#include "app/service/cms/CoursePlayerService.h"
#include "app/service/cms/DownloadService.h"
#include "tests/app/service/cms/CourseStoreFixture.h"

namespace app {

namespace {

// Runs its action when the scope ends, however it ends.
class ScopeExit {
 public:
  explicit ScopeExit(std::function<void()> action) : action_(std::move(action)) {}
  // The action runs from the destructor, also while an exception or failed ASSERT unwinds the
  // scope, so it must not throw.
  ~ScopeExit() { action_(); }
  // Copying is deleted so no two copies can run the same action twice.
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  std::function<void()> action_;
};

// Each test gets a fresh CourseSyncService over the fixture's delegate in sync; a test that needs
// a second, concurrent sync builds its own instance.
class CourseSyncServiceTest : public CourseStoreFixture {
 protected:
  void SetUp() override {
    CourseStoreFixture::SetUp();
    sync = std::make_unique<CourseSyncService>(delegate);
  }

  // The course ids of the records the device sent in its last study-record sync.
  std::vector<std::string> sentRecordCourses() {
    std::vector<std::string> ids;
    for (const auto& request : transport->sent()) {
      if (FakeTransport::methodPath(request) != OpenPhoneCourseStudyRecordService::kSyncPath) continue;
      // Cleared at each study-record request, so only the last one's records remain: two syncs
      // sending A and then B return just B.
      ids.clear();
      // clientRecords carries the device's records as JSON array text; each element contributes
      // its courseId.
      const pf::Value records =
          pf::JsonSerialization::JSONObjectWithString(FakeTransport::parameters(request).at("clientRecords"));
      for (const pf::Value& record : *records.array()) ids.push_back(*record["courseId"].string());
    }
    return ids;
  }

  std::unique_ptr<CourseSyncService> sync;
};

TEST_F(CourseSyncServiceTest, CoursesAreAddedUpdatedAndDeletedForThisLearnerOnly) {
  storeCourse("SHARED", CourseStandard::kThreeScreen, "旧标题");  // another learner already holds it
  storeRecord("U2", "SHARED");
  for (const char* id : {"KEEP", "DROP"}) {
    storeCourse(id, CourseStandard::kThreeScreen);
    storeUnit(id, std::string(id) + "-1", "1");
    storeRecord("U1", id);
    storeUnitRecord("U1", id, std::string(id) + "-1", 1000);
  }
  // U2 also holds DROP with a unit record and a download, so deleting DROP for U1 must keep U2's
  // rows and the course_info and course_sco rows they rest on.
  storeRecord("U2", "DROP");
  storeUnitRecord("U2", "DROP", "DROP-1", 2000);
  storeDownload("U1", "DROP", "DROP-1");
  storeDownload("U2", "DROP", "DROP-1");
  // SHARED is already stored yet comes in addList, so an add of a known course must update its
  // title rather than fail or duplicate the row.
  serve(OpenCourseInfoService::kSyncCoursePath, R"({
      "addList": [{"id": "SHARED", "courseTitle": "新标题"}, {"id": "NEW", "courseTitle": "新课"}],
      "updateList": [{"id": "KEEP", "courseTitle": "改过"}],
      "deleteList": [{"id": "DROP"}]})");
  // An empty study-record answer leaves phase 2 changing nothing, so every effect checked below
  // comes from phase 1.
  serve(OpenPhoneCourseStudyRecordService::kSyncPath, "[]");

  sync->syncCourseInfoAndStudyRecord();

  EXPECT_EQ(count("select count(*) from course_info"), 4) << "SHARED, NEW, KEEP and DROP (held by U2)";
  EXPECT_EQ(store()->queryForSingleResult(TypeCode::String,
                                          "select course_title from course_info where id = 'SHARED'"),
            pf::Value("新标题"));
  EXPECT_EQ(store()->queryForSingleResult(TypeCode::String,
                                          "select course_title from course_info where id = 'KEEP'"),
            pf::Value("改过"));
  // U1's course record, unit records and download of DROP are gone; U2's remain, as does the
  // course's unit row.
  EXPECT_EQ(count("select count(*) from course_study_record where user_id = 'U1' and course_id = 'DROP'"), 0);
  EXPECT_EQ(count("select count(*) from sco_study_record where user_id = 'U1' and course_id = 'DROP'"), 0);
  EXPECT_EQ(count("select count(*) from sco_study_record where user_id = 'U2' and course_id = 'DROP'"), 1);
  EXPECT_EQ(count("select count(*) from course_sco where course_id = 'DROP'"), 1);
  EXPECT_EQ(count("select count(*) from sco_download_info where user_id = 'U1'"), 0);
  EXPECT_EQ(count("select count(*) from sco_download_info where user_id = 'U2'"), 1);
  EXPECT_EQ(sentRecordCourses(), std::vector<std::string>{"KEEP"})
      << "the dropped course is gone before phase 2";
  // The sync flag is down once the sync has returned.
  EXPECT_FALSE(CourseSyncService::isSyncCourse());
}

TEST_F(CourseSyncServiceTest, TheServersRecordsAreInsertedOrWrittenOverTheLearnersOwn) {
  for (const char* id : {"A", "B", "THEIRS"}) storeCourse(id, CourseStandard::kThreeScreen);
  storeRecord("U2", "THEIRS", 10);  // only another learner holds it on this device
  storeRecord("U1", "A", 90);
  storeUnitRecord("U1", "A", "A-1", 90000, true, 100);
  storeUnitRecord("U1", "A", "A-2", 5000);
  storeRecord("U2", "A", 10);
  storeUnitRecord("U2", "A", "A-1", 7000);
  // An empty course answer leaves the stored courses as they are.
  serve(OpenCourseInfoService::kSyncCoursePath, "{}");
  serve(OpenPhoneCourseStudyRecordService::kSyncPath, R"([
      {"courseId": "A", "userId": "U1", "courseName": "甲", "studyRate": 40, "studyTime": 1000,
       "scoStudyRecordList": [{"scoId": "A-1", "courseId": "A", "userId": "U1", "currentPosition": 3000},
                              {"scoId": "A-3", "courseId": "A", "userId": "U1", "currentPosition": 8000,
                               "studyComplete": true}]},
      {"courseId": "B", "userId": "U1", "studyRate": 20,
       "scoStudyRecordList": [{"scoId": "B-1", "courseId": "B", "userId": "U1", "currentPosition": 100},
                              {"scoId": "B-2", "courseId": "B", "userId": "U1"}]},
      {"courseId": "THEIRS", "userId": "U1", "studyRate": 30, "scoStudyRecordList": []}])");

  sync->syncCourseInfoAndStudyRecord();

  // Only A is sent: it is the one course with a U1 record before the sync, while THEIRS is held
  // only by U2 and B by no one.
  EXPECT_EQ(sentRecordCourses(), std::vector<std::string>{"A"});
  // The server wins over higher local progress, for this learner only.
  EXPECT_EQ(count("select study_rate from course_study_record where user_id = 'U1' and course_id = 'A'"), 40);
  // A-1's 90000 and completion give way to the server's 3000, and the answer's missing
  // studyComplete stores as 0.
  EXPECT_EQ(count("select current_position from sco_study_record where user_id = 'U1' and sco_id = 'A-1'"),
            3000);
  EXPECT_EQ(count("select study_complete from sco_study_record where user_id = 'U1' and sco_id = 'A-1'"), 0);
  // A-2 is absent from the answer, so its row keeps the device's 5000.
  EXPECT_EQ(count("select current_position from sco_study_record where user_id = 'U1' and sco_id = 'A-2'"),
            5000);
  EXPECT_EQ(count("select study_complete from sco_study_record where user_id = 'U1' and sco_id = 'A-3'"), 1)
      << "a unit studied elsewhere gets its row";
  // U2's rows of the same course and unit keep their values.
  EXPECT_EQ(count("select current_position from sco_study_record where user_id = 'U2' and sco_id = 'A-1'"),
            7000);
  EXPECT_EQ(count("select study_rate from course_study_record where user_id = 'U2' and course_id = 'A'"), 10);
  // A course the device had no record of: inserted with fresh keys and all of its unit records.
  EXPECT_EQ(count("select count(*) from course_study_record where user_id = 'U1' and course_id = 'B'"), 1);
  EXPECT_EQ(count("select count(*) from sco_study_record where user_id = 'U1' and course_id = 'B'"), 2);
  EXPECT_EQ(count("select study_rate from course_study_record where user_id = 'U1' and course_id = 'THEIRS'"), 30)
      << "another learner's hold on the course does not make it this learner's";
  EXPECT_EQ(count("select study_rate from course_study_record where user_id = 'U2' and course_id = 'THEIRS'"), 10);
  // Equal counts of distinct sid and of rows prove no two unit rows share a key.
  EXPECT_EQ(count("select count(distinct sid) from sco_study_record"),
            count("select count(*) from sco_study_record"));
}

TEST_F(CourseSyncServiceTest, ACourseUpdatedByTheSyncShowsItsNewTitleInTheDownloadLists) {
  storeCourse("KEEP", CourseStandard::kThreeScreen, "旧标题");
  storeUnit("KEEP", "KEEP-1", "1");
  storeRecord("U1", "KEEP");
  storeDownload("U1", "KEEP", "KEEP-1");
  auto titles = [] {
    std::vector<std::string> out;
    // A missing title shows as "?" instead of failing.
    for (const auto& course : DownloadService::instance()->courseInfos())
      out.push_back(course->courseTitle.value_or("?"));
    return out;
  };
  // Loads the download lists once so the service holds the stored title; the check below shows the
  // sync refreshes that list, not only the course_info row.
  DownloadService::instance()->getDownloadInfos();
  ASSERT_EQ(titles(), std::vector<std::string>{"旧标题"});
  serve(OpenCourseInfoService::kSyncCoursePath, R"({"updateList": [{"id": "KEEP", "courseTitle": "改过"}]})");
  serve(OpenPhoneCourseStudyRecordService::kSyncPath, "[]");

  sync->syncCourseInfoAndStudyRecord();

  EXPECT_EQ(titles(), std::vector<std::string>{"改过"});
}

TEST_F(CourseSyncServiceTest, AFailedCourseSyncStillSendsTheStudyRecords) {
  storeCourse("A", CourseStandard::kThreeScreen);
  storeRecord("U1", "A", 30);
  // No course answer is served, so the course sync fails as a lost connection.
  serve(OpenPhoneCourseStudyRecordService::kSyncPath,
        R"([{"courseId": "A", "userId": "U1", "studyRate": 60}])");
  sync->syncCourseInfoAndStudyRecord();
  // Both paths are still sent, the course sync first.
  EXPECT_EQ(transport->sentPaths(), (std::vector<std::string>{OpenCourseInfoService::kSyncCoursePath,
                                                              OpenPhoneCourseStudyRecordService::kSyncPath}));
  // Rate 30 on the device becomes the server's 60.
  EXPECT_EQ(count("select study_rate from course_study_record where user_id = 'U1'"), 60);
  // Failure reports arrive through the main queue, so it is drained before they are counted.
  drainMainQueue();
  // Exactly one report, for the course sync alone.
  ASSERT_EQ(delegate->reports->size(), 1u);
  EXPECT_EQ(delegate->reports->front().requestUri, OpenCourseInfoService::kSyncCoursePath);

  // An empty answer of the study records changes nothing.
  serve(OpenPhoneCourseStudyRecordService::kSyncPath, "[]");
  sync->syncCourseInfoAndStudyRecord();
  EXPECT_EQ(count("select study_rate from course_study_record where user_id = 'U1'"), 60);
}

// The sync runs on a background thread and is held while the server "answers" the study records;
// meanwhile a second sync returns at once and the player completes a unit on the main thread,
// through a connection of its own. The server's older values must not overwrite that progress. The
// request goes from a file (its memory limit made tiny), so the guard holds without the records sent.
TEST_F(CourseSyncServiceTest, ASecondSyncReturnsAtOnceAndPlayerWritesMeanwhileSurvive) {
  // A request memory limit of 64 bytes sends the study records from a file, which the script below
  // requires through request.bodyFile.
  ServiceConfiguration tiny = *ServiceManager::configuration();
  tiny.requestBodyMemoryBytes = 64;
  ServiceManager::initConfiguration(tiny);
  // Stores a corp study rate of 80 for corp "corp", so the player's save below can mark A-1
  // complete.
  store()->setValue("80.000000", CourseService::corpStudyRateKey("corp"));
  storeCourse("A", CourseStandard::kThreeScreen);
  storeUnit("A", "A-1", "1");
  storeUnit("A", "A-2", "2");
  storeRecord("U1", "A", 0);
  storeUnitRecord("U1", "A", "A-1", 1000);
  storeUnitRecord("U1", "A", "A-2", 1000);
  serve(OpenCourseInfoService::kSyncCoursePath, "{}");
  const std::string answer = R"([{"courseId": "A", "userId": "U1", "studyRate": 0, "studyTime": 5,
      "scoStudyRecordList": [{"scoId": "A-1", "courseId": "A", "userId": "U1", "currentPosition": 2000},
                             {"scoId": "A-2", "courseId": "A", "userId": "U1", "currentPosition": 3000}]}])";
  std::atomic<bool> answering{false};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Replaces the fixture's script. The course sync always succeeds. The study-record request
  // blocks until released. Any other path, or a record request not sent from a file, fails.
  transport->setScript([&, released](const RemoteTransport::Request& request) {
    const std::string path = FakeTransport::methodPath(request);
    if (path == OpenCourseInfoService::kSyncCoursePath) return FakeTransport::ok("{}");
    if (path != OpenPhoneCourseStudyRecordService::kSyncPath || !request.bodyFile)
      return FakeTransport::failure(HttpRequestErrorCode::ConnectionFailure);
    // Set before blocking, so the main thread sees that the first sync is inside its study-record
    // request.
    answering = true;
    pf::DispatchQueue::main()->async([] {});  // wakes the main loop to look
    released.wait();
    return FakeTransport::ok(answer);
  });

  std::atomic<bool> done{false};
  // set_value throws if called twice on one promise; the flag lets both the normal path and
  // ScopeExit call releaseOnce.
  bool releasedOnce = false;
  auto releaseOnce = [&] {
    if (!releasedOnce) release.set_value();
    releasedOnce = true;
  };
  // A CourseSyncService of its own; isSyncCourse is static, so the fixture's sync below sees this
  // one running.
  std::thread background([&] {
    CourseSyncService(delegate).syncCourseInfoAndStudyRecord();
    done = true;
    pf::DispatchQueue::main()->async([] {});
  });
  // A failed assertion returns early: the sync is let go and joined first, or std::terminate would end
  // the whole test binary.
  const ScopeExit joinBackground([&] {
    releaseOnce();
    if (background.joinable()) background.join();
  });
  // Runs the main loop, up to a limit of 120, until the script holds the study-record request.
  ASSERT_TRUE(pf::RunLoop::main()->runUntilTrue([&] { return answering.load(); }, 120));
  EXPECT_TRUE(CourseSyncService::isSyncCourse());

  const std::size_t sentBefore = transport->sent().size();
  sync->syncCourseInfoAndStudyRecord();
  EXPECT_EQ(transport->sent().size(), sentBefore) << "the second sync sent nothing";

  CoursePlayerService player(delegate);
  CourseService courses(delegate);
  const auto course = courses.getCourseViewInfoWithCourseID("A");
  ASSERT_TRUE(course);
  ASSERT_EQ(course->scoInfoList.size(), 2u);
  // A-1, whose 95000 is far past the 2000 the server is about to answer.
  const auto unit = course->scoInfoList[0];
  unit->currentPosition = 95000;
  // Written through the player's own connection while the background sync's answer is still
  // pending.
  player.saveStudyRecordWithCourse(course, unit, 94, 100);
  ASSERT_TRUE(unit->studyComplete);

  // Only now does the server answer, with A-1 at 2000 and A-2 at 3000.
  releaseOnce();
  ASSERT_TRUE(pf::RunLoop::main()->runUntilTrue([&] { return done.load(); }, 120));
  background.join();
  EXPECT_FALSE(CourseSyncService::isSyncCourse());

  // A-1 keeps the player's 95000 and completion. The course rate of 50 matches one of its two
  // units complete, not the server's 0.
  EXPECT_EQ(count("select current_position from sco_study_record where sco_id = 'A-1'"), 95000);
  EXPECT_EQ(count("select study_complete from sco_study_record where sco_id = 'A-1'"), 1);
  EXPECT_EQ(count("select study_rate from course_study_record where course_id = 'A'"), 50);
  EXPECT_EQ(count("select current_position from sco_study_record where sco_id = 'A-2'"), 3000)
      << "untouched: server";
}

// The server's answer replaces a row only while it still holds what the device sent: a course's rate
// within a ten-thousandth and its time within half a second, a unit's rate within a ten-thousandth.
// A row further off was moved by a player meanwhile and keeps the player's progress.
TEST_F(CourseSyncServiceTest, TheServersProgressReplacesOnlyRowsStillAsTheyWereSent) {
  struct Case {
    float storedRate;
    float storedTime;
    float storedUnitRate;
    bool courseTakesServer;
    bool unitTakesServer;
  };
  // The device sends rate 40, time 10 and unit rate 30 for each case. Case 0 stored exactly that,
  // so both rows take the server's 77 and 500. Case 1 is 0.001 off in both rates, past a
  // ten-thousandth, so both keep theirs. Case 2's time is 0.25 s off, within half a second. Case
  // 3's 0.75 s keeps only the course, since the unit is compared by rate alone. Case 4 differs in
  // both rates.
  const Case cases[] = {
      {40, 10, 30, true, true},
      {40.001f, 10, 30.001f, false, false},
      {40, 10.25f, 30, true, true},
      {40, 10.75f, 30, false, true},
      {20, 10, 10, false, false},
  };
  // sent and answer are filled in the same order, one course per case.
  CourseSyncService::Records sent, answer;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string course = "C" + std::to_string(i), unit = course + "-1";
    storeRecord("U1", course, cases[i].storedRate);
    // storeRecord takes no time, so study_time is set by a direct update.
    ASSERT_TRUE(store()->executeUpdate("update course_study_record set study_time = ? where course_id = ?",
                                       {pf::Value(cases[i].storedTime), pf::Value(course)}));
    // Position 100 is what the unit row shows when it keeps the device's values.
    storeUnitRecord("U1", course, unit, 100, false, cases[i].storedUnitRate);
    const auto record = [&](float rate, float time, int position, float unitRate) {
      auto made = std::make_shared<CourseStudyRecord>();
      made->userId = "U1";
      made->courseId = course;
      made->studyRate = rate;
      made->studyTime = time;
      auto sco = std::make_shared<ScoStudyRecord>();
      sco->userId = "U1";
      sco->courseId = course;
      sco->scoId = unit;
      sco->currentPosition = position;
      sco->studyRate = unitRate;
      made->scoStudyRecordList.push_back(sco);
      return made;
    };
    sent.push_back(record(40, 10, 100, 30));
    answer.push_back(record(77, 99, 500, 90));
  }

  // Called directly with the sent records, with no transport, so each stored row is compared with
  // what the device claims to have sent.
  sync->updateCourseStudyRecordWithArr(answer, *store(), sent);

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const std::string course = "C" + std::to_string(i);
    // Rates read back as int, so a kept 40.001 reads 40; the expectation casts storedRate the same
    // way.
    EXPECT_EQ(count("select study_rate from course_study_record where course_id = ?", {pf::Value(course)}),
              cases[i].courseTakesServer ? 77 : static_cast<int>(cases[i].storedRate));
    EXPECT_EQ(count("select current_position from sco_study_record where course_id = ?", {pf::Value(course)}),
              cases[i].unitTakesServer ? 500 : 100);
  }
}

}  // namespace

}  // namespace app
