// The demo's exams through the exam module's remote services: the list with each exam's standing,
// entering a paper, marking a submission against the right answers kept by the server, the badges.

#include <gtest/gtest.h>

#include "app/model/AppClasses.h"
#include "app/model/ems/EmsExam.h"
#include "app/service/ems/OpenExamService.h"
#include "app/service/ems/OpenPaperService.h"
#include "tests/core/open/OpenServerFixture.h"
#include "tools/devserver/demo/DemoEms.h"

namespace app {

namespace {

// Each test gets a fresh OpenServerFixture server with the demo exam methods installed from the
// demo data folder, plus a logged-in session. The helpers below fetch again from the server after
// every step, so the checks see the server's standing rather than objects the test still holds.
class DemoEmsTest : public OpenServerFixture {
 protected:
  // A fatal ASSERT here stops SetUp, and gtest then skips the test body. So every test can rely on
  // logIn having yielded a string.
  void SetUp() override {
    OpenServerFixture::SetUp();
    registerAppClasses();
    devserver::installDemoEms(server, MARLUNE_DEMO_DATA);
    ASSERT_TRUE(logIn().isString());
  }

  // Takes the whole exam list since the fixed date and returns the first element that converts to
  // EmsExam and has this examId. It returns nullptr on a failed call, on missing results or when
  // no exam matches. Callers that dereference the result directly depend on the id being in the
  // demo data.
  std::shared_ptr<EmsExam> exam(const std::string& examId) {
    const auto answer = exams.loadExamsAfter(pf::Date{100'000'000});
    if (!answer || !answer->results) return nullptr;
    for (const pf::Value& element : *answer->results) {
      auto exam = element.objectAs<EmsExam>();
      if (exam && exam->examId == examId) return exam;
    }
    return nullptr;
  }

  // Accepts only an answer of exactly one paper. No papers or several papers give nullptr, which
  // the tests catch with ASSERT_TRUE.
  std::shared_ptr<EmsPaper> enter(const std::string& examId) {
    const auto papers = papers_.loadPapers(examId);
    return papers && papers->size() == 1 ? papers->front() : nullptr;
  }

  // The paper with these answers, by question id, and a claim of full marks the server must ignore.
  std::optional<std::string> submit(const std::shared_ptr<EmsPaper>& paper,
                                    const std::map<std::string, std::string>& answers) {
    // Every question gets the mapped answer or no answer at all. A question without a questionId
    // is looked up under "", so it stays unanswered unless the map has that key.
    for (const auto& question : paper->questions) {
      const auto it = answers.find(question->questionId.value_or(""));
      question->userAnswer = it == answers.end() ? std::nullopt : std::optional(it->second);
      // Each question claims a pass and its full score. The later checks (40 points and "unpassed"
      // on a partly wrong paper) prove the server ignores these fields and marks the paper itself.
      question->passed = true;
      question->userScore = question->score;
    }
    // A batch of one paper. Any count of results other than one becomes "no result", so the
    // caller's comparison fails with a readable value.
    const auto results = papers_.batchSubmit({paper});
    if (!results || results->size() != 1) return "no result";
    // The result must name the same attempt as the submitted paper.
    EXPECT_EQ(results->front()->examResultId, paper->examResultId);
    return results->front()->resultCode;
  }

  // Both services report errors to the fixture's one delegate.
  OpenExamService exams{delegate};
  OpenPaperService papers_{delegate};
};

// Fault caught: demo exams that force-submit after 5 to 15 idle seconds, before anyone can read a
// question. Each allows minutes or has no limit; one short limit is kept on purpose for trying it.
TEST_F(DemoEmsTest, IdleLimitsAreMinutesButForOneShortOne) {
  // Collects the ids of exams whose idle limit is above 0 and below 300. A limit of 0 means none
  // and is left out. EX-PRODUCT's 15 counts as short, and a limit of 300 would not.
  const auto answer = exams.loadExamsAfter(pf::Date{100'000'000});
  ASSERT_TRUE(answer && answer->results);
  std::vector<std::string> short_;
  for (const pf::Value& element : *answer->results) {
    auto listed = element.objectAs<EmsExam>();
    ASSERT_TRUE(listed);
    if (listed->maxIdleTime > 0 && listed->maxIdleTime < 300) short_.push_back(listed->examId.value_or(""));
  }
  EXPECT_EQ(short_, std::vector<std::string>{"EX-PRODUCT"});
  EXPECT_EQ(exam("EX-PRODUCT")->maxIdleTime, 15);
}

TEST_F(DemoEmsTest, ListsEveryExamWithTheLearnersStanding) {
  const auto answer = exams.loadExamsAfter(pf::Date{100'000'000});
  ASSERT_TRUE(answer && answer->results);
  // The demo data holds ten exams in all.
  EXPECT_EQ(answer->results->size(), 10u);
  // The expectations are one attempt used and one left, a score of 0 against a total of 100, and a
  // status of "unpassed".
  const auto quality = exam("EX-QUALITY");
  ASSERT_TRUE(quality);
  EXPECT_EQ(quality->status, "unpassed");
  EXPECT_EQ(quality->examCount, 1);
  EXPECT_EQ(quality->remainJoinCount, 1);
  EXPECT_FLOAT_EQ(quality->userExamScore, 0);
  EXPECT_FLOAT_EQ(quality->totalScore, 100);
  const auto compliance = exam("EX-COMPLIANCE");
  ASSERT_TRUE(compliance && compliance->startTime);
  // The start time is later than the current time, so this exam is not yet open.
  EXPECT_GT(compliance->startTime->seconds, pf::Date::now().seconds);
  EXPECT_EQ(exam("EX-ETHICS")->status, "passed");
  const auto device = exam("EX-DEVICE");
  ASSERT_TRUE(device);
  // An attempt has been entered but not submitted, and the count stands at 2.
  EXPECT_EQ(device->status, "join_unsubmit");
  EXPECT_EQ(device->examCount, 2);
  EXPECT_EQ(exam("EX-TEAM")->status, "unjudged");
  const auto infosec = exam("EX-INFOSEC");
  ASSERT_TRUE(infosec);
  // An idle limit of 0 means no limit. A pass rate of 59.5 checks that a fractional value arrives
  // intact.
  EXPECT_EQ(infosec->maxIdleTime, 0);
  EXPECT_FLOAT_EQ(infosec->passRate, 59.5f);
  // Open and not joined: safety, service, product, information security; going on: device.
  EXPECT_EQ(exams.myExamReminder(), 6);
  // One exam awaits marking before any submission. TypedAnswersWaitForAMarker sees this count rise
  // to 2.
  EXPECT_EQ(exams.judgingExamReminder(), 1);
}

TEST_F(DemoEmsTest, MarksASubmissionWithItsOwnRightAnswers) {
  const auto paper = enter("EX-SAFETY");
  ASSERT_TRUE(paper);
  ASSERT_EQ(paper->questions.size(), 4u);
  // A multiple-choice key is its option ids, each followed by "``". The paper sent to the app
  // carries this key.
  EXPECT_EQ(paper->questions[1]->answer, "S2-A``S2-B``S2-D``");
  // Entering the paper by itself moves the exam to "join_unsubmit".
  EXPECT_EQ(exam("EX-SAFETY")->status, "join_unsubmit");

  // Multiple choice in the wrong order and one question left out: 20 + 20 of 100 fails at 60%.
  EXPECT_EQ(submit(paper, {{"Q-SAFE-1", "S1-C"}, {"Q-SAFE-2", "S2-B``S2-A``S2-D"}, {"Q-SAFE-3", "false"}}),
            "success");
  auto marked = exam("EX-SAFETY");
  EXPECT_EQ(marked->status, "unpassed");
  EXPECT_FLOAT_EQ(marked->userExamScore, 40);
  // After one marked attempt, two attempts remain.
  EXPECT_EQ(marked->remainJoinCount, 2);

  // The stored paper keeps the learner's text as sent. The second question, whose options come in
  // a different order from the key, is marked not passed, while the first earns its 20 points.
  const auto last = papers_.getLastPaper("EX-SAFETY");
  ASSERT_TRUE(last);
  ASSERT_EQ(last->questions.size(), 4u);
  EXPECT_EQ(last->questions[1]->userAnswer, "S2-B``S2-A``S2-D");
  EXPECT_FALSE(last->questions[1]->passed);
  EXPECT_TRUE(last->questions[0]->passed);
  EXPECT_FLOAT_EQ(last->questions[0]->userScore, 20);

  // Sending the same examResultId again is refused with "notJoined".
  EXPECT_EQ(submit(paper, {}), "notJoined") << "an attempt is submitted once";

  // Entering again opens a new attempt with a new examResultId.
  const auto retake = enter("EX-SAFETY");
  ASSERT_TRUE(retake);
  EXPECT_NE(retake->examResultId, paper->examResultId);
  // This time the options follow the key's order but lack the trailing "``", and the result is
  // "success" and "passed".
  EXPECT_EQ(submit(retake, {{"Q-SAFE-1", "S1-C"},
                            {"Q-SAFE-2", "S2-A``S2-B``S2-D"},
                            {"Q-SAFE-3", "false"},
                            {"Q-SAFE-4", "true"}}),
            "success");
  marked = exam("EX-SAFETY");
  EXPECT_EQ(marked->status, "passed");
  EXPECT_EQ(marked->examCount, 2);
  EXPECT_FLOAT_EQ(marked->score, 2);
}

// A paper with typed answers is left "unjudged". The marking badge goes from 1 to 2, and the
// open-exam badge drops from 6 to 5 because this exam is no longer waiting to be joined.
TEST_F(DemoEmsTest, TypedAnswersWaitForAMarker) {
  const auto paper = enter("EX-SERVICE");
  ASSERT_TRUE(paper);
  EXPECT_EQ(submit(paper, {{"Q-SERV-4", "false``隐私"}, {"Q-SERV-5", "首问负责"}}), "success");
  EXPECT_EQ(exam("EX-SERVICE")->status, "unjudged");
  EXPECT_EQ(exams.judgingExamReminder(), 2);
  EXPECT_EQ(exams.myExamReminder(), 5);
}

// Faults caught: picture addresses left as bare paths the app cannot load.
TEST_F(DemoEmsTest, PicturesOfAPaperCarryTheStandInsAddress) {
  // The demo data gives EX-INFOSEC 11 questions. The first has three pictures, and the second has
  // one picture tied to an option.
  const auto paper = enter("EX-INFOSEC");
  ASSERT_TRUE(paper);
  ASSERT_EQ(paper->questions.size(), 11u);
  ASSERT_EQ(paper->questions[0]->attachments.size(), 3u);
  ASSERT_EQ(paper->questions[1]->attachments.size(), 1u);
  EXPECT_EQ(paper->questions[1]->attachments[0]->objectType, "OPTION");
  // Calling rfind(prefix, 0) can only match at position 0, so a result of 0 means the URL starts
  // with the server's /media/ems/ address.
  for (const auto& attachment : paper->questions[0]->attachments)
    EXPECT_EQ(attachment->url.value_or("").rfind(server.url("/media/ems/"), 0), 0u) << attachment->url.value_or("");
}

TEST_F(DemoEmsTest, RefusesPapersItDoesNotKnow) {
  // This paper has an id the server does not know and has no questions, so submit's loop does
  // nothing and the server answers "paperNotFound".
  auto stranger = std::make_shared<EmsPaper>();
  stranger->examId = "EX-SAFETY";
  stranger->paperId = "PA-OTHER";
  EXPECT_EQ(submit(stranger, {}), "paperNotFound");
  // An unknown exam gives an empty list of papers, not a failed call.
  const auto none = papers_.loadPapers("EX-NONE");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

}  // namespace

}  // namespace app
