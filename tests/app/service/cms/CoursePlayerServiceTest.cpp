// The study-progress rules: what a stretch of playback or reading does to a unit's and a course's
// progress for each course standard, in the caller's views and in the learner's rows.

#include "app/service/cms/CoursePlayerService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/model/cms/CourseStandard.h"
#include "platform/foundation/Log.h"
#include "tests/app/service/cms/CourseStoreFixture.h"

namespace app {

namespace {

// Runs the player service against the course store, with the learner U1's rows seeded for each
// course.
class CoursePlayerServiceTest : public CourseStoreFixture {
 protected:
  void SetUp() override {
    CourseStoreFixture::SetUp();
    player = std::make_unique<CoursePlayerService>(delegate);
  }

  // Stores the pass rate as text under the corp's key. With none, every setting is deleted so the
  // service finds no stored rate.
  void setPassRate(std::optional<float> rate) {
    if (rate)
      store()->setValue(std::to_string(*rate), CourseService::corpStudyRateKey("corp"));
    else
      store()->executeUpdate("delete from settings");
  }

  // A held course with one video unit per id, each with the learner's rows.
  std::shared_ptr<CourseViewInfo> course(const std::string& standard, std::vector<std::string> unitIds,
                                         float minStudyTime = 0, float rate = 0) {
    // The course id is "C-" plus the standard, so courses of different standards keep separate
    // rows. A course row for U1 at the given rate and a unit row for each id are stored alongside
    // the views.
    auto view = std::make_shared<CourseViewInfo>();
    view->id = "C-" + standard;
    view->courseStandard = standard;
    view->userId = "U1";
    view->minStudyTime = minStudyTime;
    view->studyRate = rate;
    storeRecord("U1", *view->id, rate);
    for (const auto& id : unitIds) {
      auto unit = std::make_shared<ScoViewInfo>();
      unit->courseId = view->id;
      unit->scoId = id;
      unit->userId = "U1";
      view->scoInfoList.push_back(unit);
      storeUnitRecord("U1", *view->id, id);
    }
    return view;
  }

  // Reads one float column from the first row the query finds.
  static float storedFloat(const std::string& sql) {
    return store()->queryForSingleResult(TypeCode::Float, sql).floatValue();
  }

  std::unique_ptr<CoursePlayerService> player;
};

TEST_F(CoursePlayerServiceTest, VideoRulesByStandard) {
  const struct {
    const char* what;
    const char* standard;
    std::optional<float> passRate;
    long long unitMinimum;
    float courseMinimum;
    float courseRate;
    int position;
    double studied, length;
    float unitRate;
    bool complete;
    float courseRateAfter;
    float studyTimeAfter;
  } cases[] = {
      {"A at the pass rate", "THREESCREEN", 80, 0, 0, 0, 80000, 10, 100, 100, true, 100, 0},
      {"A just below", "THREESCREEN", 80, 0, 0, 0, 79999, 10, 100,
       static_cast<float>(79999 / 100000.0 * 100.0), false, 0, 0},
      {"A half", "THREESCREEN", 80, 0, 0, 0, 50000, 10, 100, 50, false, 0, 0},
      {"A without a stored rate", "THREESCREEN", std::nullopt, 0, 0, 0, 1, 10, 100, 100, true, 100, 0},
      {"A without a stored rate at position 0", "THREESCREEN", std::nullopt, 0, 0, 0, 0, 10, 100, 100, true, 100,
       0},
      {"A at position 0", "THREESCREEN", 80, 0, 0, 0, 0, 10, 100, 0, false, 0, 0},
      {"A of length 0", "THREESCREEN", 80, 0, 0, 0, 5000, 10, 0, 100, true, 100, 0},
      {"A of length 0 at position 0", "THREESCREEN", 80, 0, 0, 0, 0, 10, 0, 0, false, 0, 0},
      {"B below 99.8", "TWOSCREEN", 80, 60000, 0, 0, 59879, 10, 300, 59879.0f / 60000.0f * 100.0f, false, 0,
       0},
      {"B at 99.83", "TWOSCREEN", 80, 60000, 0, 0, 59900, 10, 300, 100, true, 100, 0},
      {"B minimum beyond the length", "TWOSCREEN", 80, 600000, 0, 0, 59900, 10, 300,
       59900.0f / 300000.0f * 100.0f, false, 0, 0},
      {"B without a minimum", "TWOSCREEN", 80, 0, 0, 0, 10, 10, 300, 100, true, 100, 0},
      {"B without a minimum at position 0", "TWOSCREEN", 80, 0, 0, 0, 0, 10, 300, 100, true, 100, 0},
      {"B without a minimum of length 0", "TWOSCREEN", 80, -1, 0, 0, 0, 10, 0, 100, true, 100, 0},
      {"B at position 0", "TWOSCREEN", 80, 60000, 0, 0, 0, 10, 300, 0, false, 0, 0},
      {"B of length 0", "TWOSCREEN", 80, 60000, 0, 0, 5000, 10, 0, 100, true, 100, 0},
      {"B of length 0 at position 0", "TWOSCREEN", 80, 60000, 0, 0, 0, 10, 0, 0, false, 0, 0},
      {"C over the top", "ONLINEPACKAGE", 80, 0, 600000, 90, 1000, 70, 0, 0, false, 100, 70000},
      {"C exactly 100", "OLINEURL", 80, 0, 600000, 0, 1000, 600, 0, 0, false, 100, 600000},
      {"C a tenth", "ONLINEDOC", 80, 0, 600000, 0, 1000, 60, 0, 0, false, 10, 60000},
      {"C without a minimum", "ONLINEPACKAGE", 80, 0, 0, 0, 1000, 1, 0, 0, false, 100, 1000},
      {"C on a broken duration", "ONLINEPACKAGE", 80, 0, 600000, 0, 1000, std::nan(""), 0, 0, false, 0, 0},
  };
  // A at 80 000 ms of a 100 s video is 80, which meets the pass rate of 80 and completes at 100,
  // while 79 999 ms stays at 79.999. B judges against the unit minimum: 59 900 of 60 000 ms is
  // 99.83, so it completes, while 59 879 is 99.798. With a minimum of 600 000 past a 300 s length,
  // the length divides instead. C adds the stretch to the course time: 60 s of a 600 000 ms
  // minimum gives 10.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both record tables are cleared for each case so rows from an earlier case can't meet the
    // next.
    store()->executeUpdate("delete from course_study_record");
    store()->executeUpdate("delete from sco_study_record");
    // Without a stored pass rate, any position, even 0, completes a three-screen unit. With one,
    // position 0 stays at 0.
    setPassRate(c.passRate);
    const auto view = course(c.standard, {"S1"}, c.courseMinimum, c.courseRate);
    const auto unit = view->scoInfoList[0];
    unit->minStudyTime = c.unitMinimum;
    unit->currentPosition = c.position;

    // The stretch and the length are in seconds, and the unit's position is in milliseconds.
    player->saveStudyRecordWithCourse(view, unit, c.studied, c.length);

    EXPECT_EQ(unit->studyRate, c.unitRate);
    EXPECT_EQ(unit->studyComplete, c.complete);
    EXPECT_EQ(view->studyRate, c.courseRateAfter);
    // The case with a NaN duration must leave a number, 0, not NaN.
    EXPECT_FALSE(std::isnan(view->studyRate));
    EXPECT_EQ(view->studyTime, c.studyTimeAfter);
    // The position is written as given, whatever the standard.
    EXPECT_EQ(count("select current_position from sco_study_record where sco_id = 'S1' and user_id = 'U1'"),
              c.position);
    EXPECT_EQ(storedFloat("select study_rate from course_study_record where user_id = 'U1'"),
              c.courseRateAfter);
    // Standards with unit progress keep it in the unit row, where the length is stored in
    // milliseconds (100 s as 100 000). The others keep their time in the course row.
    if (CourseStandard::hasUnitProgress(std::string(c.standard))) {
      EXPECT_EQ(storedFloat("select study_rate from sco_study_record where sco_id = 'S1'"), c.unitRate);
      EXPECT_EQ(count("select study_complete from sco_study_record where sco_id = 'S1'"), c.complete ? 1 : 0);
      EXPECT_EQ(count("select total_time from sco_study_record where sco_id = 'S1'"),
                static_cast<int>(c.length * 1000));
    } else {
      EXPECT_EQ(storedFloat("select study_time from course_study_record where user_id = 'U1'"),
                c.studyTimeAfter);
    }
  }
}

// Faults caught: a completed unit recounting the course badge once where the rules recount it as the
// unit completes and again with the course's rate; a recount on a save that completes nothing (work on
// every pause of the player); a recount after the unit's row was written.
TEST_F(CoursePlayerServiceTest, CompletingAUnitRecountsTheBadgeTwiceBeforeItsRowIsWritten) {
  setPassRate(80);
  const struct {
    const char* what;
    const char* standard;
    bool lecture;
    long long unitMinimum;
    int position;
    double studied, length;
    int recounts;
  } cases[] = {
      {"A completes", "THREESCREEN", false, 0, 90000, 10, 100, 2},
      {"A below the pass rate", "THREESCREEN", false, 0, 50000, 10, 100, 0},
      {"B completes", "TWOSCREEN", false, 60000, 59900, 10, 300, 2},
      {"B below 99.8", "TWOSCREEN", false, 60000, 30000, 10, 300, 0},
      {"D completes", "TWOSCREEN", true, 60000, 0, 60, 0, 2},
      {"D halfway", "TWOSCREEN", true, 60000, 0, 30, 0, 0},
  };
  // Logging the SQL lets the loop find the recount query and see where it falls against the unit
  // row's update.
  store()->setShowSql(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store()->executeUpdate("delete from course_study_record");
    store()->executeUpdate("delete from sco_study_record");
    const auto view = course(c.standard, {"S1", "S2"});
    const auto unit = view->scoInfoList[0];
    unit->minStudyTime = c.unitMinimum;
    unit->currentPosition = c.position;
    // Captures only the log lines of this case's save.
    pf::Log::Capture log;
    if (c.lecture)
      player->saveStudyRecordOnlyLectureWithCourse(view, unit, c.studied);
    else
      player->saveStudyRecordWithCourse(view, unit, c.studied, c.length);
    int recounts = 0;
    bool unitRowWritten = false;
    for (const auto& line : log.lines()) {
      if (line.find("update sco_study_record") != std::string::npos) unitRowWritten = true;
      // A recount is the query counting unfinished course rows, and each one must come before the
      // unit row's update.
      if (line.find("from course_study_record where study_rate < 100") == std::string::npos) continue;
      ++recounts;
      EXPECT_FALSE(unitRowWritten) << "the badge counts the rows as they were before this save";
    }
    EXPECT_EQ(recounts, c.recounts);
    // The unit row is written whether or not anything completed.
    EXPECT_TRUE(unitRowWritten);
  }
  store()->setShowSql(false);
}

TEST_F(CoursePlayerServiceTest, AUnitKeepsItsBestRateAndCompleteIsFinal) {
  setPassRate(80);
  const auto view = course(CourseStandard::kTwoScreen, {"S1"});
  const auto unit = view->scoInfoList[0];
  unit->minStudyTime = 60000;
  unit->currentPosition = 30000;
  player->saveStudyRecordWithCourse(view, unit, 10, 300);
  // 30 000 ms of a 60 000 ms minimum is 50.
  EXPECT_EQ(unit->studyRate, 50);
  unit->currentPosition = 6000;
  player->saveStudyRecordWithCourse(view, unit, 10, 300);
  EXPECT_EQ(unit->studyRate, 50) << "a lower position keeps the rate";
  unit->currentPosition = 60000;
  player->saveStudyRecordWithCourse(view, unit, 10, 300);
  ASSERT_TRUE(unit->studyComplete);
  unit->currentPosition = 1000;
  // A shorter stretch on a completed unit keeps it complete at 100 but still stores the new
  // length, 200 s as 200 000 ms.
  player->saveStudyRecordWithCourse(view, unit, 10, 200);
  EXPECT_TRUE(unit->studyComplete);
  EXPECT_EQ(unit->studyRate, 100);
  EXPECT_EQ(count("select total_time from sco_study_record where sco_id = 'S1'"), 200000)
      << "length still written";
}

// A movie header may claim nearly 2^64 seconds and the server a huge minimum study time: the stored
// length was an undefined cast (INT_MIN here); it is the longest the record holds, and the rate is judged.
TEST_F(CoursePlayerServiceTest, AnEndlessMovieStoresTheLongestLengthTheRecordHolds) {
  setPassRate(80);
  for (const char* standard : {CourseStandard::kThreeScreen, CourseStandard::kTwoScreen}) {
    const auto view = course(standard, {"S1"});
    const auto unit = view->scoInfoList[0];
    // A minimum of the largest long long and a length of 1.8e19 s both go past what an int holds
    // in milliseconds.
    unit->minStudyTime = std::numeric_limits<long long>::max();
    unit->currentPosition = 30000;
    player->saveStudyRecordWithCourse(view, unit, 10, 1.8e19);
    // The stored length clamps to the largest int, in the view and in the row alike. 30 000 ms
    // against such a length is far from complete.
    EXPECT_EQ(unit->totalTime, std::numeric_limits<int>::max()) << standard;
    EXPECT_EQ(count("select total_time from sco_study_record where sco_id = 'S1' and course_id = ?",
                    {pf::Value(*view->id)}),
              std::numeric_limits<int>::max())
        << standard;
    EXPECT_FALSE(unit->studyComplete) << standard;
  }
}

// A later stretch that ends further back neither lowers the stored rate nor completes on it.
TEST_F(CoursePlayerServiceTest, ALowerPositionLaterKeepsTheRateAndJudgesOnlyItsOwnStretch) {
  const struct {
    const char* what;
    const char* standard;
    long long unitMinimum;
    float storedRate;
    int lowerPosition;
  } cases[] = {
      {"three screens at 50", CourseStandard::kThreeScreen, 0, 50, 20000},
      {"two screens at 99.9", CourseStandard::kTwoScreen, 60000, 99.9f, 30000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store()->executeUpdate("delete from course_study_record");
    store()->executeUpdate("delete from sco_study_record");
    // A pass rate of 99.95 keeps the lower stretch from completing under either rule.
    setPassRate(99.95f);
    const auto view = course(c.standard, {"S1"});
    const auto unit = view->scoInfoList[0];
    unit->minStudyTime = c.unitMinimum;
    // The unit already holds a rate above what the stretch reaches: 20 000 of 100 000 ms is 20
    // against a stored 50, and 30 000 of 60 000 ms is 50 against 99.9.
    unit->studyRate = c.storedRate;
    unit->currentPosition = c.lowerPosition;
    player->saveStudyRecordWithCourse(view, unit, 10, 100);
    EXPECT_EQ(unit->studyRate, c.storedRate);
    EXPECT_FALSE(unit->studyComplete);
    EXPECT_EQ(storedFloat("select study_rate from sco_study_record where sco_id = 'S1'"), c.storedRate);
    EXPECT_EQ(count("select study_complete from sco_study_record where sco_id = 'S1'"), 0);
  }
}

TEST_F(CoursePlayerServiceTest, TheCourseRateCountsCompletedUnitsButNotChapterHeadings) {
  setPassRate(80);
  // Four units, with a chapter heading put at the front below, so the units sit at indices 1 to 4.
  const auto view = course(CourseStandard::kThreeScreen, {"S1", "S2", "S3", "S4"});
  auto heading = std::make_shared<ScoViewInfo>();
  heading->scoId = "H";
  heading->isChapter = true;
  view->scoInfoList.insert(view->scoInfoList.begin(), heading);
  view->scoInfoList[1]->studyComplete = true;
  view->scoInfoList[2]->currentPosition = 90000;
  // S2 at 90 000 of 100 000 ms passes 80 and completes. With S1 preset complete, 2 of 4 units give
  // 50.
  player->saveStudyRecordWithCourse(view, view->scoInfoList[2], 10, 100);
  EXPECT_EQ(view->studyRate, 50) << "2 of 4 units";
  EXPECT_EQ(storedFloat("select study_rate from course_study_record where user_id = 'U1'"), 50);

  for (int i : {3, 4}) {
    view->scoInfoList[i]->currentPosition = 100000;
    player->saveStudyRecordWithCourse(view, view->scoInfoList[i], 10, 100);
  }
  EXPECT_EQ(view->studyRate, 100) << "every unit studied, the heading aside";

  // A copy of a unit rather than the list's element counts too.
  const auto other = course(CourseStandard::kThreeScreen, {"T1", "T2"});
  other->id = "OTHER";
  storeRecord("U1", "OTHER");
  // The copy is a separate object equal to T1, so identity with the list's element can't be what
  // counts it. T1 completing makes 1 of 2.
  auto copy = std::make_shared<ScoViewInfo>(*other->scoInfoList[0]);
  copy->currentPosition = 100000;
  player->saveStudyRecordWithCourse(other, copy, 10, 100);
  EXPECT_EQ(other->studyRate, 50);

  const auto empty = std::make_shared<CourseViewInfo>();
  empty->id = "EMPTY";
  empty->studyRate = 30;
  // A course with no units keeps its stored rate instead of dividing by zero.
  player->updateCourseStudyRateWithCourseViewInfo(empty);
  EXPECT_EQ(empty->studyRate, 30) << "no units: no rate to derive, and no NaN";
  // Counts the four completed units and leaves the heading out.
  EXPECT_EQ(CoursePlayerService::completeScoCountWithScoLists(view->scoInfoList), 4u);
}

TEST_F(CoursePlayerServiceTest, LectureRules) {
  setPassRate(80);
  // THREESCREEN lectures record nothing.
  const auto three = course(CourseStandard::kThreeScreen, {"L3"});
  player->saveStudyRecordOnlyLectureWithCourse(three, three->scoInfoList[0], 600);
  EXPECT_EQ(three->scoInfoList[0]->studyRate, 0);
  EXPECT_EQ(count("select count(*) from sco_study_record where study_rate > 0"), 0);

  // TWOSCREEN lectures progress by reading time against the unit's minimum.
  const auto two = course(CourseStandard::kTwoScreen, {"L2", "V2"});
  const auto lecture = two->scoInfoList[0];
  lecture->minStudyTime = 60000;
  // 15 s of a 60 000 ms minimum is 25.
  player->saveStudyRecordOnlyLectureWithCourse(two, lecture, 15);
  EXPECT_EQ(lecture->studyRate, 25);
  EXPECT_EQ(storedFloat("select study_rate from sco_study_record where sco_id = 'L2'"), 25);
  // With 15 s read before, the 45 s reach the 60 s minimum and complete the lecture. One of the
  // two units done makes the course 50.
  player->saveStudyRecordOnlyLectureWithCourse(two, lecture, 45);
  EXPECT_TRUE(lecture->studyComplete);
  EXPECT_EQ(count("select study_complete from sco_study_record where sco_id = 'L2'"), 1);
  EXPECT_EQ(two->studyRate, 50);
  const auto noMinimum = two->scoInfoList[1];
  // A unit without a minimum completes on any reading time, which brings the course to 100.
  player->saveStudyRecordOnlyLectureWithCourse(two, noMinimum, 1);
  EXPECT_TRUE(noMinimum->studyComplete);
  EXPECT_EQ(two->studyRate, 100);

  // Other standards: the package rule on the course; a finished course's row is left alone.
  const auto package = course(CourseStandard::kOnlinePackage, {"P1"}, 600000, 90);
  // No unit is passed, so the 70 s go to the course, whose 90 rises to 100 with 70 000 ms stored.
  player->saveStudyRecordOnlyLectureWithCourse(package, nullptr, 70);
  EXPECT_EQ(package->studyRate, 100);
  EXPECT_EQ(storedFloat("select study_time from course_study_record where course_id = 'C-ONLINEPACKAGE'"),
            70000);
  // Once the course is at 100, a further save leaves its row as it is, so the 5 written here
  // survives.
  store()->executeUpdate("update course_study_record set study_time = 5 where course_id = 'C-ONLINEPACKAGE'");
  player->saveStudyRecordOnlyLectureWithCourse(package, nullptr, 70);
  EXPECT_EQ(storedFloat("select study_time from course_study_record where course_id = 'C-ONLINEPACKAGE'"), 5);
}

// What a learner would see go wrong in the course's own record: time lost, a rate from a lecture that
// records nothing, another learner's record changed.
TEST_F(CoursePlayerServiceTest, TheCourseRecordGrowsOnlyForTheSignedInLearnerAndOnlyByItsRules) {
  setPassRate(80);
  const auto package = course(CourseStandard::kOnlinePackage, {"P1"}, 600000);
  package->studyTime = 30000;
  store()->executeUpdate("update course_study_record set study_time = 30000 where course_id = 'C-ONLINEPACKAGE'");
  // A package course gets the stretch added to the time it already stored.
  player->saveStudyRecordWithCourse(package, package->scoInfoList[0], 60, 0);
  EXPECT_EQ(package->studyTime, 90000) << "30 s stored and a stretch of 60 s";
  EXPECT_EQ(storedFloat("select study_time from course_study_record where course_id = 'C-ONLINEPACKAGE'"), 90000);

  const auto three = course(CourseStandard::kThreeScreen, {"L3"}, 0, 40);
  player->saveStudyRecordOnlyLectureWithCourse(three, three->scoInfoList[0], 600);
  EXPECT_EQ(three->studyRate, 40) << "a lecture of a three-screen course records nothing";
  EXPECT_EQ(storedFloat("select study_rate from course_study_record where course_id = 'C-THREESCREEN'"), 40);

  const auto two = course(CourseStandard::kTwoScreen, {"S1", "S2"});
  // A row of the same course for U2, which the save for U1 must not touch.
  storeRecord("U2", "C-TWOSCREEN", 10);
  two->scoInfoList[0]->currentPosition = 60000;
  // S1 completes, making 1 of 2 units, so only U1's row becomes 50.
  player->saveStudyRecordWithCourse(two, two->scoInfoList[0], 60, 60);
  ASSERT_TRUE(two->scoInfoList[0]->studyComplete);
  EXPECT_EQ(storedFloat("select study_rate from course_study_record where course_id = 'C-TWOSCREEN' and "
                        "user_id = 'U1'"),
            50);
  EXPECT_EQ(storedFloat("select study_rate from course_study_record where course_id = 'C-TWOSCREEN' and "
                        "user_id = 'U2'"),
            10)
      << "another learner's record of the course is left alone";
}

TEST_F(CoursePlayerServiceTest, AUnitWithoutARowGetsOneForTheSignedInLearner) {
  setPassRate(80);
  const auto view = course(CourseStandard::kThreeScreen, {});
  auto unit = std::make_shared<ScoViewInfo>();  // as listed for a unit never opened: no record fields
  unit->courseId = view->id;
  unit->scoId = "NEW";
  view->scoInfoList.push_back(unit);
  unit->currentPosition = 40000;
  // The first save inserts the unit's row with the signed-in learner, the course id and the
  // position.
  player->saveStudyRecordWithCourse(view, unit, 40, 100);
  EXPECT_EQ(count("select count(*) from sco_study_record where sco_id = 'NEW' and user_id = 'U1' and "
                  "course_id = 'C-THREESCREEN'"),
            1);
  EXPECT_EQ(count("select current_position from sco_study_record where sco_id = 'NEW'"), 40000);
  // A second save updates that row instead of adding another.
  player->saveStudyRecordWithCourse(view, unit, 40, 100);
  EXPECT_EQ(count("select count(*) from sco_study_record where sco_id = 'NEW'"), 1);
}

}  // namespace

}  // namespace app
