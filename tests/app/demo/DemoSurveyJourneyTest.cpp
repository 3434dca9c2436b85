// The demo learner's surveys and questions from the app's services, over the HTTP engine against the
// stand-in serving the demo folder: what the learner sees on the list and what answering changes.

#include <gtest/gtest.h>

#include <memory>

#include "app/service/ans/AnsService.h"
#include "app/service/qsm/QsmService.h"
#include "core/open/OpenExtension.h"
#include "core/open/RequestUtil.h"
#include "core/open/ServiceManager.h"
#include "platform/foundation/RunLoop.h"
#include "tests/app/support/DemoServerSandbox.h"
#include "tests/core/open/ServiceErrorRecorder.h"
#include "tools/devserver/demo/DemoAns.h"
#include "tools/devserver/demo/DemoQsm.h"
#include "tools/devserver/open/OpenDataFolder.h"

namespace app {

namespace {

// DemoServerSandbox starts a server with the survey and Q&A demo methods. An ASSERT inside
// startServer only returns from that call, so HasFatalFailure keeps a failed start from going on
// to openSession.
class DemoSurveyJourneyTest : public DemoServerSandbox {
 protected:
  void SetUp() override {
    DemoServerSandbox::SetUp();
    startServer([](devserver::OpenServer& standIn) {
      devserver::installDemoQsm(standIn, MARLUNE_DEMO_DATA);
      devserver::installDemoAns(standIn, MARLUNE_DEMO_DATA);
    });
    if (HasFatalFailure()) return;
    openSession();
  }

  // Pairs each survey's id with its status text, using "?" when there is none, in the order the
  // service returns. A failed call gives an empty list.
  std::vector<std::pair<std::string, std::string>> listed(QsmService& surveys) {
    std::vector<std::pair<std::string, std::string>> listed;
    const auto all = surveys.listAllSurveys();
    if (!all) return listed;
    for (const auto& survey : *all) listed.emplace_back(*survey->surveyId, survey->statusText.value_or("?"));
    return listed;
  }

};

TEST_F(DemoSurveyJourneyTest, TheLearnerAnswersAnOpenSurveyOnce) {
  QsmService surveys(delegate);
  using Listed = std::vector<std::pair<std::string, std::string>>;
  // The expected order is the service's own and not the order of the ids, so a change in sorting
  // fails this check.
  EXPECT_EQ(listed(surveys), (Listed{{"QS-003", "等待"},
                                     {"QS-002", "进入"},
                                     {"QS-006", "进入"},
                                     {"QS-001", "进入"},
                                     {"QS-005", "完成"},
                                     {"QS-004", "过期"}}));

  const auto all = surveys.listAllSurveys();
  ASSERT_TRUE(all);
  std::shared_ptr<QsmSurvey> survey;
  for (const auto& s : *all) {
    if (s->surveyId == "QS-001") survey = s;
  }
  ASSERT_TRUE(survey && survey->questions);
  // Selects each question's last option and fills in text wherever text is allowed. Every question
  // must count as answered before the survey is sent.
  for (const auto& question : *survey->questions) {
    if (question->items && !question->items->empty()) question->items->back()->selected = true;
    if (question->canInputText()) question->inputText = "按实际填写 \"ok\"";
    EXPECT_TRUE(question->isAnswered()) << *question->questionId;
  }
  EXPECT_TRUE(surveys.submitSurvey(survey));
  // QS-001 keeps its fourth place in the list but now shows the same status text as the already
  // finished QS-005.
  EXPECT_EQ(listed(surveys)[3], (std::pair<std::string, std::string>{"QS-001", "完成"}));
  EXPECT_FALSE(surveys.submitSurvey(survey)) << "a second submission";
}

TEST_F(DemoSurveyJourneyTest, TheLearnerAsksWithNormalisedTopics) {
  AnsService answers(delegate);
  const std::string typed = "考试, 考试,新 话题,";
  // The typed topics contain spaces, a repeated topic and a trailing comma, yet they still pass
  // the check.
  ASSERT_TRUE(answers.checkTopicLegalWithTopicName(typed));
  auto question = std::make_shared<QaQuestion>();
  question->title = "断网后答案还在吗？";
  question->topicName = answers.reBuiltTopicNameOfTopicName(typed);
  const auto asked = answers.addQuestion(question);
  ASSERT_TRUE(asked);
  // The rebuilt topic name drops spaces and the empty last topic and keeps the repeat, joining the
  // topics with full-width commas.
  EXPECT_EQ(answers.getTopicNameByQuestionId(asked->questionId), "考试，考试，新话题");
  EXPECT_TRUE(answers.getQuestionByFilterText("新话题"));
  const auto mine = answers.loadMyAskedQuestions(std::make_shared<Page>());
  ASSERT_TRUE(mine && mine->rows);
  // The total counts the learner's earlier demo question as well as the new one.
  EXPECT_EQ(mine->total, 2) << "the demo learner had asked one before";
}

}  // namespace

}  // namespace app
