// The study-record sync of a learner with many courses over the HTTP engine, its memory limits made
// small: an answer several times the limit is written whole, a batch of records at a time, from a file
// that is gone afterwards; one cut off or unreadable midway says so and leaves only whole records,
// which the next sync completes. The request, several times the limit too, is written from the store a
// batch at a time into a file and sent from there, and the stand-in reads it from a file of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/service/cms/CourseSyncService.h"
#include "app/service/cms/OpenPhoneCourseStudyRecordService.h"
#include "core/http/ResponseSpool.h"
#include "core/open/HttpRemoteTransport.h"
#include "core/open/OpenError.h"
#include "core/open/RequestUtil.h"
#include "core/reflect/TypeCode.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "tests/app/support/DemoServerSandbox.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/BodyFile.h"
#include "tools/devserver/demo/DemoCms.h"
#include "tools/devserver/demo/GeneratedCatalogue.h"

namespace app {

namespace {

constexpr char kLargeSyncLearner[] = "U0001";
constexpr int kLargeSyncCourses = 300;
constexpr int kLargeSyncUnits = 20;
constexpr std::uint64_t kLargeSyncMemoryLimit = 128 * 1024;
constexpr std::size_t kLargeSyncBatch = 40;

// The HTTP engine with the small limit, noting how the study records' answer came.
class LargeAnswerTransport : public RemoteTransport {
 public:
  Answer send(const Request& request) override {
    Answer answer = engine_.send(request);
    if (request.url.find(OpenPhoneCourseStudyRecordService::kSyncPath) != std::string::npos) {
      bytesInMemory = answer.body.size();
      bytesInFile = answer.spooledBody ? answer.spooledBody->size() : 0;
      requestBytesInMemory = request.body.size();
      requestBytesInFile = request.bodyFile ? request.bodyFile->size() : 0;
      requestPeakBytesInMemory = request.bodyPeakBytesInMemory;
    }
    return answer;
  }

  std::size_t bytesInMemory = 0;
  std::uint64_t bytesInFile = 0;
  std::size_t requestBytesInMemory = 0;
  std::uint64_t requestBytesInFile = 0;
  std::size_t requestPeakBytesInMemory = 0;

 private:
  HttpRemoteTransport engine_{kLargeSyncMemoryLimit};
};

// The server's records of every generated course, nothing studied: about 2 kB a course.
std::string largeSyncRecordsAnswer() {
  std::string text = "[";
  for (int c = 0; c < kLargeSyncCourses; ++c) {
    const std::string course = devserver::generatedCourseId(c);
    text += std::string(c ? "," : "") + R"({"courseId": ")" + course + R"(", "userId": ")" + kLargeSyncLearner +
            R"(", "studyRate": 0, "scoStudyRecordList": [)";
    for (int u = 0; u < kLargeSyncUnits; ++u)
      text += std::string(u ? "," : "") + R"({"scoId": ")" + devserver::generatedUnitId(c, u) +
              R"(", "courseId": ")" + course + R"(", "userId": ")" + kLargeSyncLearner +
              R"(", "currentPosition": 0, "studyComplete": false})";
    text += "]}";
  }
  return text + "]";
}

class CourseSyncLargeAnswerTest : public DemoServerSandbox {
 protected:
  void SetUp() override {
    DemoServerSandbox::SetUp();
    requestBodyMemory = kLargeSyncMemoryLimit;
    startServer([&](devserver::OpenServer& standIn) {
      standIn.setBodyMemoryLimit(kLargeSyncMemoryLimit);
      std::string problem;
      const std::string data = devserver::writeGeneratedCatalogue(data_.path(), kLargeSyncCourses, kLargeSyncUnits, kLargeSyncLearner);
      ASSERT_TRUE(devserver::installDemoCms(standIn, data, &problem)) << problem;
    });
    if (HasFatalFailure()) return;
    openSession();
    becomeCurrentUser(kLargeSyncLearner);
    RequestUtil::setTransport(transport);
    syncer = std::make_unique<CourseSyncService>(delegate, kLargeSyncBatch);
  }

  void TearDown() override {
    RequestUtil::setTransport(nullptr);
    DemoServerSandbox::TearDown();
  }

  // One sync in batches of kLargeSyncBatch; the caches folder's entries are as they were before it.
  void sync() {
    const std::set<std::filesystem::path> cachesBefore = cachesEntries();
    syncer->syncCourseInfoAndStudyRecord();
    EXPECT_EQ(cachesEntries(), cachesBefore) << "no file left in the caches";
    EXPECT_EQ(ResponseSpool::openCount(), 0) << "the answer's and the request's files are closed, so gone";
    EXPECT_EQ(devserver::BodyFile::openCount(), 0) << "so is the stand-in's";
  }

  static std::set<std::filesystem::path> cachesEntries() {
    std::set<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(pf::Sandbox::cachesPath()))
      entries.insert(entry.path());
    return entries;
  }

  // The paths and error codes of the failures reported since the last look.
  std::vector<std::string> reported() {
    bool drained = false;
    pf::DispatchQueue::main()->async([&] { drained = true; });
    EXPECT_TRUE(pf::RunLoop::main()->runUntilTrue([&] { return drained; }, 120));
    std::vector<std::string> found;
    for (const auto& report : *delegate->reports) {
      const auto info = OpenError::firstOrDefaultErrorInfo(*report.error);
      found.push_back(report.requestUri + " " + (info && info->errorCode ? *info->errorCode : "(none)"));
    }
    delegate->reports->clear();
    return found;
  }

  static int count(const std::string& sql) {
    return VelkDBHelper::instance()->queryForSingleResult(TypeCode::Int, sql).intValue();
  }
  static int records() { return count("select count(*) from course_study_record where user_id = 'U0001'"); }
  static int positions() { return count("select sum(current_position) from sco_study_record where user_id = 'U0001'"); }
  static int unitRecords() { return count("select count(*) from sco_study_record where user_id = 'U0001'"); }

  std::shared_ptr<LargeAnswerTransport> transport = std::make_shared<LargeAnswerTransport>();
  std::unique_ptr<CourseSyncService> syncer;

 private:
  pf_test::TemporaryFolder data_;
};

TEST_F(CourseSyncLargeAnswerTest, AnAnswerPastTheMemoryLimitIsWrittenWholeABatchAtATime) {
  for (const char* round : {"all new", "all updates"}) {
    SCOPED_TRACE(round);
    sync();
    EXPECT_TRUE(reported().empty());
    EXPECT_EQ(records(), kLargeSyncCourses);
    EXPECT_EQ(unitRecords(), kLargeSyncCourses * kLargeSyncUnits);
    EXPECT_GT(transport->bytesInFile, 4 * kLargeSyncMemoryLimit);
    EXPECT_EQ(transport->bytesInMemory, 0u);
    EXPECT_GT(syncer->peakRecordsHeld(), 0u);
    EXPECT_LE(syncer->peakRecordsHeld(), kLargeSyncBatch);
  }
}

// Each unit moved on by the device: the server takes every one of them from the request (a later
// device with nothing gets them back), though no more than the limit and one batch of records were
// ever held to write it.
TEST_F(CourseSyncLargeAnswerTest, ARequestPastTheMemoryLimitIsSentWholeFromAFile) {
  sync();
  ASSERT_EQ(unitRecords(), kLargeSyncCourses * kLargeSyncUnits);
  ASSERT_TRUE(VelkDBHelper::instance()->executeUpdate("update sco_study_record set current_position = rowid"));
  const int moved = positions();
  ASSERT_GT(moved, 0);

  sync();
  EXPECT_TRUE(reported().empty());
  EXPECT_EQ(positions(), moved) << "the server's answer holds the device's progress";
  EXPECT_GT(transport->requestBytesInFile, 4 * kLargeSyncMemoryLimit);
  EXPECT_EQ(transport->requestBytesInMemory, 0u);
  EXPECT_LE(transport->requestPeakBytesInMemory,
            kLargeSyncMemoryLimit + OpenPhoneCourseStudyRecordService::kRequestPieceBytes + 4096);
  EXPECT_GT(syncer->peakRecordsSentHeld(), 0u);
  EXPECT_LE(syncer->peakRecordsSentHeld(), kLargeSyncBatch);
  const auto calls = server->calls(OpenPhoneCourseStudyRecordService::kSyncPath);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().parameters.at("clientRecords"), "") << "the stand-in read the records from a file";

  ASSERT_TRUE(VelkDBHelper::instance()->executeUpdate("delete from course_study_record"));
  ASSERT_TRUE(VelkDBHelper::instance()->executeUpdate("delete from sco_study_record"));
  sync();
  EXPECT_EQ(positions(), moved) << "every unit's progress reached the server";
}

TEST_F(CourseSyncLargeAnswerTest, AnAnswerCutOffOrUnreadableMidwayLeavesWholeRecordsAndSaysSo) {
  using namespace devserver::answers;
  const std::string whole = largeSyncRecordsAnswer();
  ASSERT_GT(whole.size(), 4 * kLargeSyncMemoryLimit);
  const std::string half = whole.substr(0, whole.size() / 2);
  // Between two records, where a stray character is no string's content.
  const std::size_t between = whole.find(R"(},{"courseId")", half.size()) + 2;
  const devserver::Headers json{{"Content-Type", "application/json;charset=UTF-8"}};
  const struct {
    const char* name;
    devserver::Handler answer;
    const char* code;
    bool someWritten;
  } cases[] = {
      {"the connection breaks", resetMidBody(whole, whole.size() / 2, json), "error.networkStatusError", false},
      {"the list stops midway", text(200, half, json), "error.jsonParseError", true},
      {"garbage midway", text(200, whole.substr(0, between) + "@" + whole.substr(between), json), "error.jsonParseError", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(VelkDBHelper::instance()->executeUpdate("delete from course_study_record"));
    ASSERT_TRUE(VelkDBHelper::instance()->executeUpdate("delete from sco_study_record"));
    server->planFaults(OpenPhoneCourseStudyRecordService::kSyncPath, {c.answer});
    sync();

    EXPECT_EQ(reported(), std::vector<std::string>{std::string(OpenPhoneCourseStudyRecordService::kSyncPath) + " " +
                                                   c.code});
    EXPECT_EQ(records() > 0, c.someWritten);
    EXPECT_LT(records(), kLargeSyncCourses);
    EXPECT_EQ(records() % static_cast<int>(kLargeSyncBatch), 0) << "whole batches only";
    EXPECT_EQ(unitRecords(), records() * kLargeSyncUnits) << "each record with all of its units";

    sync();
    EXPECT_TRUE(reported().empty());
    EXPECT_EQ(records(), kLargeSyncCourses) << "the next sync completes it";
    EXPECT_EQ(unitRecords(), kLargeSyncCourses * kLargeSyncUnits);
  }
}

}  // namespace

}  // namespace app
