/*
 * Loads the whole survey list in one sync, labels each survey for the moment of the load and
 * orders the list. A submission sends a trimmed copy of the survey and then lowers the badge held
 * by the reminder service.
 */
#include "app/service/qsm/QsmService.h"

#include <algorithm>

namespace app {

QsmService::QsmService(std::weak_ptr<ServiceDelegate> delegate)
    : BaseService(delegate),
      openSurveyService_(std::make_unique<OpenSurveyService>(delegate)),
      reminderService_(std::make_unique<ReminderService>(delegate)) {}

std::optional<QsmService::Surveys> QsmService::listAllSurveys() {
  const std::shared_ptr<SyncResult> answer = openSurveyService_->sync(pf::Date{kFullListSince});
  if (!answer) return std::nullopt;
  const pf::Date now = pf::Date::now();
  Surveys surveys;
  // A missing results list gives an empty vector, not nullopt; elements that are not QsmSurvey are
  // dropped.
  if (answer->results) {
    for (const pf::Value& element : *answer->results) {
      if (auto survey = element.objectAs<QsmSurvey>()) surveys.push_back(std::move(survey));
    }
  }
  for (const auto& survey : surveys) {
    if (std::optional<std::string> text = statusTextOfSurvey(*survey, now)) survey->statusText = std::move(text);
  }
  // stable_sort keeps the server's order among surveys that compare equal, such as two with no
  // publication time.
  std::stable_sort(surveys.begin(), surveys.end(), surveySort);
  return surveys;
}

bool QsmService::submitSurvey(const std::shared_ptr<QsmSurvey>& survey, pf::ErrorPtr* failure) {
  if (!survey) return false;
  // The server receives only the trimmed copy; when the call fails the badge is left untouched.
  if (!openSurveyService_->batchSubmit({getSubmitSurveyFromSurvey(*survey)}, failure)) return false;
  const int count = reminderService_->getAppReminderWithAppCode(kAppCode);
  // Clamped at zero: a count of 0 stays 0 and a count of 3 becomes 2.
  reminderService_->updateMobileAppReminderWithAppCode(kAppCode, std::max(count - 1, 0));
  return true;
}

std::optional<std::string> QsmService::statusTextOfSurvey(const QsmSurvey& survey, pf::Date now) {
  if (survey.joined) return kStatusDone;
  if (!survey.startTime) return std::nullopt;
  if (now < *survey.startTime) return kStatusWaiting;
  if (!survey.endTime) return std::nullopt;
  // With a start at 10:00 and an end at 12:00, 11:00 gives kStatusOpen. At exactly 12:00 the
  // result is kStatusExpired, because now is no longer before the end.
  if (now < *survey.endTime) return kStatusOpen;
  return kStatusExpired;
}

bool QsmService::surveySort(const std::shared_ptr<QsmSurvey>& a, const std::shared_ptr<QsmSurvey>& b) {
  // When either side lacks a time, a comes first only if it alone has one; two surveys without a
  // time compare equal.
  if (!a->publishTime || !b->publishTime) return a->publishTime.has_value() && !b->publishTime.has_value();
  return *a->publishTime > *b->publishTime;
}

std::shared_ptr<QsmSurvey> QsmService::getSubmitSurveyFromSurvey(const QsmSurvey& survey) {
  auto submitted = std::make_shared<QsmSurvey>();
  submitted->surveyId = survey.surveyId;
  submitted->userAnswers = userAnswersOfSurvey(survey);
  return submitted;
}

std::vector<std::shared_ptr<QsmUserAnswer>> QsmService::userAnswersOfSurvey(const QsmSurvey& survey) {
  std::vector<std::shared_ptr<QsmUserAnswer>> answers;
  if (!survey.questions) return answers;
  for (const auto& question : *survey.questions) {
    if (!question) continue;
    auto answer = std::make_shared<QsmUserAnswer>();
    answer->questionId = question->questionId;
    const QsmQuestion::Options chosen = question->selectedItems();
    if (!chosen.empty()) {
      std::string ids;
      for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (i > 0) ids += QsmUserAnswer::kOptionSeparator;
        // Option ids are joined in order by the separator. An option without an id still takes its
        // place as an empty string, leaving a bare separator in the text.
        ids += chosen[i]->optionId.value_or("");
      }
      answer->userSelect = ids;
    }
    if (question->canInputText()) answer->userInput = question->inputText;
    // Every non-null question gives one answer, even with nothing chosen and no input; such an
    // answer carries only the question id.
    answers.push_back(std::move(answer));
  }
  return answers;
}

}  // namespace app
