/*
 * Turns the server's exams and papers into what the exam screens show and send. listAllExams
 * stamps each exam with statusTextOfExam, and joinTypeOfExam and showViewAnswerWithExam read that
 * text back, so the three agree only through the text constants. findPaperWithExam fetches a
 * paper, links attachments, makes true/false items and restores answers kept on the device.
 * saveUserAnswerWithExam and deleteUserAnswerWithExam manage those kept rows per user, exam and
 * paper. submitPaperForExam marks with markExam, sends the reduced copy from
 * getSubmitPaperFromExam and, on success, drops the kept rows and lowers the badge.
 */
#include "app/service/ems/ExamService.h"

#include <algorithm>

#include "app/service/cmn/ValueLists.h"
#include "core/db/VelkDBHelper.h"
#include "core/util/CommonUtil.h"

namespace app {

namespace {

// Early enough that every exam is newer.
constexpr double kEveryExamSince = 100'000'000;

// Values of allowViewOldAnswer. kAllowAll restores every delivered answer and shows right answers.
// kShowRight restores only unpassed questions, with right answers. kNoRight restores only unpassed
// questions, without right answers. Any other value restores all and shows no right answers.
constexpr char kAllowAll[] = "allowAll";
constexpr char kShowRight[] = "showRight";
constexpr char kNoRight[] = "noRight";
constexpr char kAnswersHidden[] = "no";

// joinTypeOfExam and showViewAnswerWithExam compare statusText with these exact texts, so changing
// one changes their results.
constexpr char kSoonText[] = "即将开始";
constexpr char kExpiredText[] = "已过期";
constexpr char kJoinText[] = "进入考试";
constexpr char kUnsubmittedText[] = "未交卷";
constexpr char kPassedText[] = "考试通过";
constexpr char kRejoinText[] = "进入补考";
constexpr char kFailedText[] = "考试未通过";
constexpr char kUnjudgedText[] = "等待评卷";

// A missing start or end leaves the window open on that side.
bool beforeStart(const EmsExam& exam, pf::Date date) {
  return exam.startTime && date < *exam.startTime;
}
bool afterEnd(const EmsExam& exam, pf::Date date) {
  return exam.endTime && date > *exam.endTime;
}
// Not the negation of afterEnd: exactly at endTime both afterEnd and beforeEnd are false.
bool beforeEnd(const EmsExam& exam, pf::Date date) {
  return !exam.endTime || date < *exam.endTime;
}

}  // namespace

// Every sub-service gets the same delegate, so their failures reach the same listener.
ExamService::ExamService(std::weak_ptr<ServiceDelegate> delegate)
    : BaseService(delegate),
      openExamService(std::make_shared<OpenExamService>(delegate)),
      openPaperService(std::make_shared<OpenPaperService>(delegate)),
      reminderService(std::make_shared<ReminderService>(delegate)),
      commonService(std::make_shared<CommonService>(delegate)) {}

std::optional<std::vector<std::shared_ptr<EmsExam>>> ExamService::listAllExams() {
  // Asking from kEveryExamSince makes the answer the whole list rather than the changes since a
  // last sync.
  const auto answer = openExamService->loadExamsAfter(pf::Date{kEveryExamSince});
  // nullopt tells a failed call from an empty list; rows that are not EmsExam are skipped below.
  if (!answer || !answer->results) return std::nullopt;
  // One instant for all exams, so they are all judged against the same time.
  const pf::Date now = pf::Date::now();
  std::vector<std::shared_ptr<EmsExam>> exams;
  for (const pf::Value& element : *answer->results) {
    auto exam = element.objectAs<EmsExam>();
    if (!exam) continue;
    exam->statusText = statusTextOfExam(*exam, now);
    exams.push_back(std::move(exam));
  }
  return exams;
}

std::string ExamService::statusTextOfExam(const EmsExam& exam, pf::Date withDate) {
  const std::string status = exam.status.value_or("");
  if (status == EmsExam::kUnjoined) {
    if (beforeStart(exam, withDate)) return kSoonText;
    // Exactly at endTime an unjoined exam still reads kJoinText.
    return afterEnd(exam, withDate) ? kExpiredText : kJoinText;
  }
  if (status == EmsExam::kJoinUnsubmit) return kUnsubmittedText;
  if (status == EmsExam::kPassed) return kPassedText;
  if (status == EmsExam::kUnpassed) {
    // All three are needed: with remainJoinCount 0 the exam reads kFailedText even before its end.
    const bool mayRetake = beforeEnd(exam, withDate) && exam.autoRejoin && exam.remainJoinCount > 0;
    return mayRetake ? kRejoinText : kFailedText;
  }
  if (status == EmsExam::kUnjudged) return kUnjudgedText;
  // An unknown or missing status gives an empty text, which joinTypeOfExam answers with
  // kCannotJoin.
  return {};
}

int ExamService::joinTypeOfExam(const EmsExam& exam, pf::Date withDate) {
  const std::string text = exam.statusText.value_or("");
  if (text == kUnsubmittedText) {
    if (afterEnd(exam, withDate)) return kCannotJoin;
    // examCount 1 gives kJoin and examCount 2 gives kRejoin, unless the exam has ended.
    return exam.examCount < 2 ? kJoin : kRejoin;
  }
  if (text == kJoinText) return kJoin;
  if (text == kRejoinText) return kRejoin;
  if (text == kFailedText) {
    // A failed exam can still be retaken from here when it has not ended and attempts remain, even
    // though the status text said otherwise.
    if (afterEnd(exam, withDate) || exam.remainJoinCount <= 0) return kCannotJoin;
    return kRejoin;
  }
  return kCannotJoin;
}

bool ExamService::showViewAnswerWithExam(const EmsExam& exam) {
  const std::string text = exam.statusText.value_or("");
  const bool finished = text == kPassedText || text == kFailedText || text == kRejoinText ||
                        (text == kUnsubmittedText && exam.examCount >= 2);
  return finished && exam.allowViewOldAnswer != kAnswersHidden;
}

std::shared_ptr<EmsPaper> ExamService::fetchPaper(const EmsExam& exam, bool getLatest) {
  if (getLatest) return openPaperService->getLastPaper(exam.examId);
  const auto papers = openPaperService->loadPapers(exam.examId);
  // Only the first paper is used; a failed call or an empty list gives null.
  return papers && !papers->empty() ? papers->front() : nullptr;
}

std::shared_ptr<EmsPaper> ExamService::findPaperWithExam(const EmsExam& exam, bool getLatest,
                                                         bool viewAnswer) {
  const auto paper = fetchPaper(exam, getLatest);
  if (!paper) return nullptr;
  // Kept answers are loaded once for the whole paper and matched by questionId below.
  const auto kept = loadUserAnswerWithExamId(exam.examId, paper->paperId);
  const bool onlyFailedShown = exam.allowViewOldAnswer == kNoRight || exam.allowViewOldAnswer == kShowRight;
  const bool rightShown = exam.allowViewOldAnswer == kAllowAll || exam.allowViewOldAnswer == kShowRight;
  for (const auto& question : paper->questions) {
    if (!question) continue;
    setQuestionAndItemsRefAttachmentsForQuestion(*question);
    // Attachments and true/false items are set up before any restore below, which sets item
    // selections.
    checkAndInitQuestionItemsForQuestion(*question);
    const bool deliveredShown = !onlyFailedShown || !question->passed;
    // The delivered answer is restored first; a kept answer found below overwrites it.
    if (viewAnswer && deliveredShown) updateQuesInputTextAndItemSelectionByUserAnswer(*question);
    const auto own = std::ranges::find_if(
        kept, [&](const auto& a) { return question->questionId && a->questionId == question->questionId; });
    if (own != kept.end()) {
      question->userAnswer = (*own)->userAnswer;
      updateQuesInputTextAndItemSelectionByUserAnswer(*question);
    }
    // With kShowRight a passed question has deliveredShown false, so its right answer stays
    // hidden.
    question->showRightAnswer = rightShown && viewAnswer && deliveredShown;
  }
  return paper;
}

bool ExamService::saveUserAnswerWithExam(const std::shared_ptr<EmsExam>& exam) {
  // Returning here leaves the kept rows untouched.
  if (!exam || !exam->paper || exam->paper->questions.empty()) return false;
  const EmsPaper& paper = *exam->paper;
  // Rows of nobody could never be found again.
  const auto userId = commonService->getCurrentUserId();
  if (!userId) return false;
  std::vector<std::shared_ptr<EmsUserAnswer>> rows;
  for (const auto& question : paper.questions) {
    if (!question) continue;
    updateUserAnswerWithQuestion(*question);
    // Questions still unanswered after encoding get no row.
    if (!question->userAnswer) continue;
    auto row = std::make_shared<EmsUserAnswer>();
    // Each save makes new sids; the old rows are deleted in the same transaction, so rows do not
    // pile up.
    row->sid = CommonUtil::createNewUUID();
    row->userId = userId;
    row->examId = exam->examId;
    row->paperId = paper.paperId;
    row->questionId = question->questionId;
    row->userAnswer = question->userAnswer;
    rows.push_back(std::move(row));
  }
  // The old set goes only when the new one is in.
  bool written = false;
  const bool ended = dbHelper->queueInTransaction([&](VelkDBHelper& db, bool& rollback) {
    const auto old = loadUserAnswerWithExamId(exam->examId, paper.paperId);
    written = db.deleteObjectsUseBatch(arrayOf(old)) && db.insertObjectsUseBatch(arrayOf(rows));
    // Any failed delete or insert rolls back, leaving the old set in place; success needs both the
    // transaction to end and written.
    rollback = !written;
  });
  return ended && written;
}

std::vector<std::shared_ptr<EmsUserAnswer>> ExamService::loadUserAnswerWithExamId(
    const std::optional<std::string>& examId, const std::optional<std::string>& andPaperId) {
  const auto userId = commonService->getCurrentUserId();
  auto value = [](const std::optional<std::string>& text) { return text ? pf::Value(*text) : pf::Value(); };
  // Without a current user, userId binds a null value, and "user_id = ?" then matches no row, so
  // the list is empty.
  const pf::Array found = dbHelper->queryForList(
      EmsUserAnswer::kClassName,
      "select * from ems_user_answer where exam_id = ? and paper_id = ? and user_id = ?",
      {value(examId), value(andPaperId), value(userId)});
  std::vector<std::shared_ptr<EmsUserAnswer>> answers;
  for (const pf::Value& row : found) {
    if (auto answer = row.objectAs<EmsUserAnswer>()) answers.push_back(std::move(answer));
  }
  return answers;
}

bool ExamService::deleteUserAnswerWithExam(const EmsExam& exam) {
  if (!exam.paper) return false;
  const auto kept = loadUserAnswerWithExamId(exam.examId, exam.paper->paperId);
  // Nothing kept counts as success.
  return kept.empty() || dbHelper->deleteObjectsUseBatch(arrayOf(kept));
}

std::shared_ptr<ExamSubmitResult> ExamService::submitPaperForExam(EmsExam& exam, pf::ErrorPtr* failure) {
  auto result = std::make_shared<ExamSubmitResult>();
  // Starting as kFail makes the early return and a failed call both report failure.
  result->resultCode = ExamSubmitResult::kFail;
  // Nothing to submit: an empty paper would read as a passed attempt.
  if (!exam.paper) return result;
  // Marking first lets the copy carry the score, passed state and credit.
  markExam(exam);
  const auto copy = getSubmitPaperFromExam(exam);
  // Set on the default result so a failed submission still carries the attempt's id.
  result->examResultId = copy->examResultId;
  const auto answer = openPaperService->batchSubmit({copy}, failure);
  // The server's first result replaces the local one whole.
  if (answer && !answer->empty() && answer->front()) result = answer->front();
  if (result->resultCode == ExamSubmitResult::kSuccess) {
    deleteUserAnswerWithExam(exam);
    const int badge = reminderService->getAppReminderWithAppCode(kAppCode);
    // The badge drops by one but not below zero: 0 stays 0.
    reminderService->updateMobileAppReminderWithAppCode(kAppCode, std::max(badge - 1, 0));
  }
  return result;
}

void ExamService::updateQuesInputTextAndItemSelectionByUserAnswer(EmsQuestion& question) {
  question.restoreFromUserAnswer();
}

float ExamService::countTotalScoreForExam(const EmsExam& exam) {
  float total = 0;
  if (!exam.paper) return total;
  for (const auto& question : exam.paper->questions) {
    // Null questions are skipped; the total is the sum of each question's score.
    if (question) total += question->score;
  }
  return total;
}

void ExamService::markExam(EmsExam& exam) {
  if (!exam.paper) return;
  EmsPaper& paper = *exam.paper;
  size_t judged = 0;
  float sum = 0;
  float total = 0;
  for (const auto& question : paper.questions) {
    if (!question) continue;
    updateUserAnswerWithQuestion(*question);
    // Auto-judged questions are scored here. With autoJudge the rest are zeroed; without it they
    // keep the score they already had.
    if (question->canAutoJudge()) {
      // Judging leaves an unanswered question alone; a delivered score must not count for it.
      question->passed = false;
      question->userScore = 0;
      question->updatePassedAndUserScore();
      ++judged;
      sum += question->userScore;
    } else if (exam.autoJudge) {
      question->passed = false;
      question->userScore = 0;
    }
    total += question->score;
  }
  // Without autoJudge, every question must be auto-judged. Ten questions with nine judged leaves
  // the exam kUnjudged. A null entry counts in size but never in judged, so it also blocks
  // marking.
  const bool marked =
      exam.showResultType == EmsExam::kResultOnDevice && (exam.autoJudge || judged == paper.questions.size());
  if (!marked) {
    exam.status = EmsExam::kUnjudged;
    paper.showResult = false;
    return;
  }
  paper.showResult = true;
  // With total 80 and passRate 60, a sum of 48 or more passes; with total 0 any sum passes.
  paper.passed = sum >= total * exam.passRate / 100.0f;
  paper.credit = paper.passed ? exam.credit : 0;
  paper.score = sum;
  exam.totalScore = total;
  exam.userExamScore = sum;
  exam.score = paper.credit;
  exam.status = paper.passed ? EmsExam::kPassed : EmsExam::kUnpassed;
}

void ExamService::updateUserAnswerWithQuestion(EmsQuestion& question) {
  question.encodeUserAnswer();
}

std::shared_ptr<EmsPaper> ExamService::getSubmitPaperFromExam(const EmsExam& exam) {
  auto copy = std::make_shared<EmsPaper>();
  // isJoin is set even when the exam has no paper and the copy stays otherwise empty.
  copy->isJoin = true;
  if (!exam.paper) return copy;
  const EmsPaper& paper = *exam.paper;
  copy->examId = paper.examId;
  copy->paperId = paper.paperId;
  copy->submitTime = paper.submitTime;
  copy->submitState = paper.submitState;
  copy->forceSubmitted = paper.forceSubmitted;
  copy->firstJoinTime = paper.firstJoinTime;
  copy->examResultId = paper.examResultId;
  copy->showResult = paper.showResult;
  copy->credit = paper.credit;
  copy->passed = paper.passed;
  copy->score = paper.score;
  // Only the fields copied here are sent; items and attachments are left out.
  for (const auto& question : paper.questions) {
    if (!question) continue;
    auto sent = std::make_shared<EmsQuestion>();
    sent->paperId = question->paperId;
    sent->questionId = question->questionId;
    sent->type = question->type;
    sent->passed = question->passed;
    sent->userScore = question->userScore;
    sent->score = question->score;
    sent->answer = question->answer;
    sent->userAnswer = question->userAnswer;
    copy->questions.push_back(std::move(sent));
  }
  return copy;
}

void ExamService::checkAndInitQuestionItemsForQuestion(EmsQuestion& question) {
  question.makeTrueFalseItems();
}

void ExamService::setQuestionAndItemsRefAttachmentsForQuestion(EmsQuestion& question) {
  for (const auto& attachment : question.attachments) {
    if (!attachment) continue;
    // Question attachments must name this question. Option attachments go to the item with that
    // itemId. Any other attachment, or one with no matching item, is linked nowhere.
    if (attachment->objectType == EmsAttachment::kOfQuestion && attachment->objectId == question.questionId) {
      question.refAttaments.push_back(attachment);
    } else if (attachment->objectType == EmsAttachment::kOfOption) {
      const auto item = std::ranges::find_if(
          question.items, [&](const auto& i) { return i && i->itemId == attachment->objectId; });
      if (item != question.items.end()) (*item)->refAttaments.push_back(attachment);
    }
  }
}

}  // namespace app
