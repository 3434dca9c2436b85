/*
 * Questions carry the right answer and the learner's answer as encoded text (see EmsAnswerCode)
 * alongside option items whose selected flags, plus inputText, drive the screens.
 * restoreFromUserAnswer turns the stored userAnswer into selections and text, encodeUserAnswer
 * turns them back, and the question type picks the answer form both use. updatePassedAndUserScore
 * marks a question by string comparison with the right answer, and makeTrueFalseItems supplies the
 * two options a true/false question needs.
 */
#include "app/model/ems/EmsQuestion.h"

#include <algorithm>

namespace app {

// Only these three types are marked on the device; others wait for a person.
bool EmsQuestion::canAutoJudge() const {
  return isOfType(kSingle) || isOfType(kMultiple) || isOfType(kJudgment);
}

// A kAscertain question takes text only while its chosen option is the false one, so the result
// changes with the current selection.
bool EmsQuestion::canInputText() const {
  if (isOfType(kFill) || isOfType(kQuestions)) return true;
  if (!isOfType(kAscertain)) return false;
  const auto chosen = firstOrDefaultSelectedItem();
  return chosen && chosen->itemId == kFalseId;
}

// True/false questions count 2 whatever items holds; other types count 0.
int EmsQuestion::optionCount() const {
  if (isOfType(kSingle) || isOfType(kMultiple)) return static_cast<int>(items.size());
  if (isTrueFalse()) return 2;
  return 0;
}

// An empty or missing right answer on a true/false question reads as the false text.
std::string EmsQuestion::getRightAnswer() const {
  const std::string right = answer.value_or("");
  // Judged the same way as the learner's answer, so "true``" reads as true here too.
  if (isTrueFalse())
    return EmsAnswerCode::comparableRightAnswer(right, true) == kTrueId ? kTrueText : kFalseText;
  // Types other than single and multiple choice show the right answer as stored.
  if (!isOfType(kSingle) && !isOfType(kMultiple)) return right;
  std::string letters;
  // Letters follow the order of ids in the answer: ids b then a give b's letter then a's; ids with
  // no matching item or no letter are skipped.
  for (std::string_view id : EmsAnswerCode::split(right)) {
    if (id.empty()) continue;
    const auto item = std::ranges::find_if(items, [&](const auto& i) { return i && i->itemId == id; });
    if (item == items.end()) continue;
    if (const auto letter = (*item)->letter()) letters += *letter;
  }
  return letters;
}

void EmsQuestion::updatePassedAndUserScore() {
  // Nothing is marked, and passed and userScore keep their values, while either answer is missing
  // or empty.
  if (!answer || answer->empty() || !userAnswer || userAnswer->empty()) return;
  // Exact, case-sensitive comparison: with a right answer of "a``b``", "a``b" passes but "b``a"
  // does not; kJudgment answers compare only the part before the first separator.
  passed = *userAnswer == EmsAnswerCode::comparableRightAnswer(*answer, isOfType(kJudgment));
  userScore = passed ? score : 0;
}

std::vector<std::shared_ptr<EmsQuestionItem>> EmsQuestion::selectedItems() const {
  std::vector<std::shared_ptr<EmsQuestionItem>> chosen;
  std::ranges::copy_if(items, std::back_inserter(chosen), [](const auto& i) { return i && i->selected; });
  return chosen;
}

// Null items are skipped; returns null when nothing is selected.
std::shared_ptr<EmsQuestionItem> EmsQuestion::firstOrDefaultSelectedItem() const {
  const auto it = std::ranges::find_if(items, [](const auto& i) { return i && i->selected; });
  return it == items.end() ? nullptr : *it;
}

// A selected option or any non-empty typed text counts as answered.
bool EmsQuestion::isAnswered() const {
  return firstOrDefaultSelectedItem() != nullptr || (inputText && !inputText->empty());
}

// An absent or empty id, or no stored answer, is never chosen.
bool EmsQuestion::isSelectedItem(const std::optional<std::string>& itemId) const {
  if (!itemId || itemId->empty() || !userAnswer) return false;
  return EmsAnswerCode::choosesOption(*userAnswer, answerForm(), *itemId);
}

// Fill-in and essay types return the whole answer; kAscertain returns only the text after the
// first separator; other types have none.
std::optional<std::string> EmsQuestion::getAnswerText() const {
  if (isOfType(kFill) || isOfType(kQuestions)) return userAnswer;
  if (!isOfType(kAscertain) || !userAnswer) return std::nullopt;
  return EmsAnswerCode::parse(*userAnswer, EmsAnswerCode::Form::OptionWithText).text;
}

// Matches the item's sid, not its itemId.
std::shared_ptr<EmsQuestionItem> EmsQuestion::itemForId(const std::string& sid) const {
  const auto it = std::ranges::find_if(items, [&](const auto& i) { return i && i->sid == sid; });
  return it == items.end() ? nullptr : *it;
}

// Any type not named here, including single and multiple choice, reads its answer as
// separator-joined ids.
EmsAnswerCode::Form EmsQuestion::answerForm() const {
  if (isOfType(kFill) || isOfType(kQuestions)) return EmsAnswerCode::Form::Text;
  if (isOfType(kAscertain)) return EmsAnswerCode::Form::OptionWithText;
  return EmsAnswerCode::Form::Options;
}

void EmsQuestion::declareProperties(pf::ClassBuilder<EmsQuestion>& b) {
  PF_PROPERTY(b, questionId);
  PF_PROPERTY(b, paperId);
  PF_PROPERTY(b, type);
  PF_PROPERTY(b, content);
  PF_PROPERTY(b, score);
  PF_PROPERTY(b, userScore);
  PF_PROPERTY(b, passed);
  PF_PROPERTY(b, answer);
  PF_PROPERTY(b, userAnswer);
  PF_PROPERTY(b, analyze);
  PF_PROPERTY(b, showOrder);
  PF_PROPERTY(b, items);
  PF_PROPERTY(b, attachments);
  // Sorted out on the device from the question's attachments: no answer sets them.
  PF_READONLY(b, refAttaments);
  PF_PROPERTY(b, inputText);
  PF_PROPERTY(b, showRightAnswer);
}

// Selections are restored first because canInputText looks at the chosen item; types that take no
// text get an empty inputText.
void EmsQuestion::restoreFromUserAnswer() {
  for (const auto& item : items) {
    if (item) item->selected = isSelectedItem(item->itemId);
  }
  inputText = canInputText() ? getAnswerText() : std::optional<std::string>("");
}

void EmsQuestion::encodeUserAnswer() {
  const bool typed = inputText && !inputText->empty();
  std::optional<std::string> encoded;
  // With options, only the ids of selected options count and typed text is ignored; no selected id
  // leaves the answer absent.
  if (!items.empty()) {
    std::vector<std::string> ids;
    for (const auto& item : selectedItems()) {
      if (item->itemId && !item->itemId->empty()) ids.push_back(*item->itemId);
    }
    if (!ids.empty()) encoded = EmsAnswerCode::join(ids);
  } else if (typed) {
    encoded = inputText;
  }
  // A kAscertain question with a choice of x gives "x``because", or "x``" for empty text; with no
  // choice it gives "``because", which parse reads back as no id and that text.
  if (isOfType(kAscertain) && inputText) {
    encoded = encoded.value_or("") + std::string(EmsAnswerCode::kSeparator) + *inputText;
  }
  // An absent result clears any earlier stored answer.
  userAnswer = std::move(encoded);
}

// Does nothing for other types; for true/false it replaces any existing items.
void EmsQuestion::makeTrueFalseItems() {
  if (!isTrueFalse()) return;
  auto made = [&](const char* id, const char* text) {
    auto item = std::make_shared<EmsQuestionItem>();
    item->itemId = id;
    item->content = text;
    item->questionId = questionId;
    return item;
  };
  // True comes first, then false, each tied to this question's id.
  items = {made(kTrueId, kTrueText), made(kFalseId, kFalseText)};
}

}  // namespace app
