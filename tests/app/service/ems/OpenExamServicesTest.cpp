// What the exam module's remote services send, and how they read answers the server gets wrong.

#include <gtest/gtest.h>

#include "app/model/AppClasses.h"
#include "app/service/ems/OpenExamService.h"
#include "app/service/ems/OpenPaperService.h"
#include "tests/core/open/OpenServerFixture.h"

namespace app {

namespace {

// Every test starts signed in: SetUp asserts that logIn() answers a string, so a failed sign-in
// stops the test before any service call.
class OpenExamServicesTest : public OpenServerFixture {
 protected:
  void SetUp() override {
    OpenServerFixture::SetUp();
    registerAppClasses();
    ASSERT_TRUE(logIn().isString());
  }

  // Scripts the server so that every call to path returns this JSON text; the lambda captures json
  // by value, so the text outlives the argument.
  void answer(const std::string& path, const std::string& json) {
    server.method(path, [json](const devserver::OpenCall&) { return devserver::OpenAnswer::json(json); });
  }
  // Answers the parameters of the latest call to path, or an empty map if no call was made. A
  // later .at() on that empty map throws, and gtest fails the test.
  std::map<std::string, std::string> sent(const std::string& path) {
    const auto calls = server.calls(path);
    return calls.empty() ? std::map<std::string, std::string>{} : calls.back().parameters;
  }

  // Both services share the fixture's delegate, which collects the failure reports counted at the
  // end of the file.
  OpenExamService exams{delegate};
  OpenPaperService papers{delegate};
};

TEST_F(OpenExamServicesTest, MissingExamIdsAreSentAsTheServerExpects) {
  answer("/v1/ems/paper/loadPapers", "[]");
  answer("/v1/ems/paper/getLastPaper", "null");
  // A missing id is sent in two different ways: loadPapers sends the literal text null for
  // examIds, while getLastPaper leaves examId out entirely.
  EXPECT_TRUE(papers.loadPapers(std::nullopt));
  EXPECT_EQ(sent("/v1/ems/paper/loadPapers").at("examIds"), "null");
  EXPECT_EQ(papers.getLastPaper(std::nullopt), nullptr);
  EXPECT_FALSE(sent("/v1/ems/paper/getLastPaper").contains("examId"));
  // An id with an embedded quote must reach the server intact; text("examId") reads back the
  // decoded value E"1.
  papers.getLastPaper("E\"1");
  ASSERT_FALSE(server.calls("/v1/ems/paper/getLastPaper").empty());
  EXPECT_EQ(server.calls("/v1/ems/paper/getLastPaper").back().text("examId"), "E\"1");
}

TEST_F(OpenExamServicesTest, SubmitsPapersAsAListOfObjects) {
  // Each element of the answer array becomes one result object with its resultCode.
  answer("/v1/ems/paper/batchSubmit", R"([{"examResultId": "R1", "resultCode": "success"}])");
  auto paper = std::make_shared<EmsPaper>();
  paper->paperId = "P1";
  paper->isJoin = true;
  auto question = std::make_shared<EmsQuestion>();
  question->questionId = "Q1";
  question->userAnswer = "a``b";
  paper->questions = {question};
  const auto results = papers.batchSubmit({paper});
  ASSERT_TRUE(results);
  ASSERT_EQ(results->size(), 1u);
  EXPECT_EQ(results->front()->resultCode, "success");
  const std::string papersSent = sent("/v1/ems/paper/batchSubmit").at("papers");
  // These searches depend on the serializer's " : " spacing. They show that backquotes in an
  // answer are sent unchanged and that isJoin goes as a JSON boolean, not as a string.
  EXPECT_NE(papersSent.find("\"userAnswer\" : \"a``b\""), std::string::npos) << papersSent;
  EXPECT_NE(papersSent.find("\"isJoin\" : true"), std::string::npos) << papersSent;
}

TEST_F(OpenExamServicesTest, FailedCallsAnswerNothingAndCountsZero) {
  // Only this path is scripted to fail; the test expects the other three calls to fail as well.
  server.method("/v1/ems/exam/myExamReminder",
                [](const devserver::OpenCall&) { return devserver::OpenAnswer::error("ems.down", "down"); });
  EXPECT_EQ(exams.myExamReminder(), 0);
  EXPECT_EQ(exams.loadExamsAfter(pf::Date{1}), nullptr);
  EXPECT_FALSE(papers.loadPapers("E1"));
  // An empty batch still gives false and still counts as a report below.
  EXPECT_FALSE(papers.batchSubmit({}));
  // Reports reach the delegate through the main queue, so the queue must be drained before they
  // are counted: four calls, four reports.
  drainMainQueue();
  EXPECT_EQ(delegate->reports->size(), 4u);
}

}  // namespace

}  // namespace app
