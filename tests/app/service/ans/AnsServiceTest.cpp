// The questions-and-answers service on a launched device over a scripted network: the nil guards
// that send nothing, the client type it adds, and the topic check with its alert.

#include "app/service/ans/AnsService.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/service/ans/TopicText.h"
#include "tests/app/support/RemoteServiceSandbox.h"

namespace app {

namespace {

// RemoteServiceSandbox supplies the delegate, the scripted transport, drainMainQueue and
// sentParameters that these tests use.
class AnsServiceTest : public RemoteServiceSandbox {
 protected:
  void SetUp() override {
    RemoteServiceSandbox::SetUp();
    service = std::make_unique<AnsService>(delegate);
    // Every request would succeed, so a call that comes back empty proves a guard stopped it
    // before sending, not that the network failed.
    transport->answerAll(FakeTransport::ok(R"({"success": true})"));
  }

  std::unique_ptr<AnsService> service;
  // An empty optional stands for the missing string argument in the cases below.
  const std::optional<std::string> nil;
  // A non-null page is shared by the paged cases, so in each of them only the other argument is
  // missing.
  const std::shared_ptr<Page> page = std::make_shared<Page>();
};

// Each case reports whether anything came back. Pointer results must be null, optionals empty, and
// flag results false.
TEST_F(AnsServiceTest, ANilArgumentAnswersNothingWithoutACall) {
  const struct {
    const char* name;
    std::function<bool()> answeredSomething;
  } cases[] = {
      {"addQuestion", [&] { return service->addQuestion(nullptr) != nullptr; }},
      {"updateQuestion", [&] { return service->updateQuestion(nullptr) != nullptr; }},
      {"getQuestionById", [&] { return service->getQuestionById(nil) != nullptr; }},
      {"getTopicNameByQuestionId", [&] { return service->getTopicNameByQuestionId(nil).has_value(); }},
      {"shareQuestionWithQuestionId", [&] { return service->shareQuestionWithQuestionId(nil, "看看"); }},
      {"loadQuestionByContent", [&] { return service->loadQuestionByContent("考试", nullptr) != nullptr; }},
      {"loadMyAskedQuestions", [&] { return service->loadMyAskedQuestions(nullptr) != nullptr; }},
      {"loadMyAnsweredQuestions", [&] { return service->loadMyAnsweredQuestions(nullptr) != nullptr; }},
      {"loadMyFavoriteQuestions", [&] { return service->loadMyFavoriteQuestions(nullptr) != nullptr; }},
      {"loadTopicQuestionsByTopicId: topic",
       [&] { return service->loadTopicQuestionsByTopicId(nil, page) != nullptr; }},
      {"loadTopicQuestionsByTopicId: page",
       [&] { return service->loadTopicQuestionsByTopicId("T1", nullptr) != nullptr; }},
      {"collect", [&] { return service->collect(nil); }},
      {"cancelCollect", [&] { return service->cancelCollect(nil); }},
      {"isFavoriteQuestion", [&] { return service->isFavoriteQuestion(nil); }},
      {"answerStatusOfQuestion", [&] { return service->answerStatusOfQuestion(nil); }},
      {"addAnswer", [&] { return service->addAnswer(nullptr) != nullptr; }},
      {"updateAnswer", [&] { return service->updateAnswer(nullptr) != nullptr; }},
      {"agree", [&] { return service->agree(nil); }},
      {"loadAnswersOfQuestion: question",
       [&] { return service->loadAnswersOfQuestion(nil, page) != nullptr; }},
      {"loadAnswersOfQuestion: page",
       [&] { return service->loadAnswersOfQuestion("Q1", nullptr) != nullptr; }},
      {"getQuestionByFilterText", [&] { return service->getQuestionByFilterText(nil) != nullptr; }},
      {"loadLatestTopicsBySearchText",
       [&] { return service->loadLatestTopicsBySearchText("安", nullptr) != nullptr; }},
      {"followTopicById", [&] { return service->followTopicById(nil); }},
      {"cancelFollowTopicById", [&] { return service->cancelFollowTopicById(nil); }},
      {"isAttentionTopic", [&] { return service->isAttentionTopic(nil); }},
      {"getUserInfoByUserId", [&] { return service->getUserInfoByUserId(nil) != nullptr; }},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.answeredSomething()) << c.name;
    EXPECT_TRUE(transport->sent().empty()) << c.name;
    // Clearing the record lets each case's "nothing sent" check see only that case's requests.
    transport->forget();
  }
  // Draining the main queue delivers any error reports still queued. An empty list shows the
  // guards report nothing to the delegate.
  drainMainQueue();
  EXPECT_TRUE(delegate->reports->empty());
}

// Unlike question ids, filter texts may be missing: the request still goes out, with the filter
// sent as JSON null.
TEST_F(AnsServiceTest, FiltersMayBeNilAndTheClientTypeGoesWithAskingAndSharing) {
  EXPECT_EQ(service->clientType(), CommonService::kClientTypeDesktop);
  transport->answerAll(FakeTransport::ok(R"({"total": 0, "rows": []})"));
  EXPECT_TRUE(service->loadQuestionByContent(nil, page));
  // sentParameters reads the one request recorded since the last forget, hence the forget calls
  // between steps.
  EXPECT_EQ(sentParameters().at("title"), "null");
  transport->forget();
  EXPECT_TRUE(service->loadLatestTopicsBySearchText(nil, page));
  EXPECT_EQ(sentParameters().at("content"), "null");

  transport->answerAll(FakeTransport::ok(R"({"questionId": "QA-9", "title": "新问题"})"));
  transport->forget();
  auto question = std::make_shared<QaQuestion>();
  question->title = "新问题";
  ASSERT_TRUE(service->addQuestion(question));
  // The desktop client type is sent as the JSON string "LINUX_DESKTOP", quoted like every string
  // parameter.
  EXPECT_EQ(sentParameters().at("clientType"), "\"LINUX_DESKTOP\"");

  transport->answerAll(FakeTransport::ok(R"({"success": true})"));
  transport->forget();
  // setClientType changes what later calls send: the share carries APPLE_PAD, and its missing
  // content goes as null.
  service->setClientType(CommonService::kClientTypePad);
  EXPECT_TRUE(service->shareQuestionWithQuestionId("QA-9", nil));
  EXPECT_EQ(sentParameters(),
            (std::map<std::string, std::string>{
                {"questionId", "\"QA-9\""}, {"content", "null"}, {"clientType", "\"APPLE_PAD\""}}));

  transport->forget();
  // updateQuestionReminder must send no request.
  service->updateQuestionReminder();
  EXPECT_TRUE(transport->sent().empty()) << "the badge reset is local";
}

// The check runs locally. An illegal text yields false plus exactly one alert that explains why,
// and a legal text yields true with no alert.
TEST_F(AnsServiceTest, ARejectedTopicTextShowsWhyInAnAlert) {
  const struct {
    const char* text;
    bool legal;
    const char* message;
  } cases[] = {
      {"安全,质量，效率", true, nullptr},
      {"", true, nullptr},
      {"a,b,c,d,e，f", false, TopicText::kTooManyMessage},
      {"a,b,c,d,e,这个话题的名字太长了一点点", false, TopicText::kTooLongMessage},
  };
  for (const auto& c : cases) {
    // Alerts from the previous case are reset so each case counts only its own.
    pf::AlertView::resetVisibleAlerts();
    EXPECT_EQ(service->checkTopicLegalWithTopicName(c.text), c.legal) << c.text;
    const auto alerts = pf::AlertView::visibleAlerts();
    if (c.legal) {
      EXPECT_TRUE(alerts.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(alerts.size(), 1u) << c.text;
    EXPECT_EQ(alerts[0]->title(), AnsService::kAlertTitle);
    EXPECT_EQ(alerts[0]->message(), c.message);
    ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), AnsService::kAlertButton);
    // The alert holds no live delegate, so its single button does nothing but close it.
    EXPECT_TRUE(alerts[0]->delegate().expired());
  }
  EXPECT_TRUE(transport->sent().empty());
  // Trace: ",,安全, 安全," splits into two empty pieces, "安全", " 安全" and a trailing empty piece. The
  // leading and trailing empties go. " 安全" differs from "安全" by its space, so it is not a repeat;
  // its space is then removed, and the two are joined with a full-width comma.
  EXPECT_EQ(service->reBuiltTopicNameOfTopicName(",,安全, 安全,"), "安全，安全");
}

}  // namespace

}  // namespace app
