/*
 * Works out a survey question's answer state from the selected flags of its options and from its
 * inputText, for the answering screen. selectedItems and firstOrDefaultSelectedItem scan the
 * options in order and skip null entries. isAnswered builds on canInputText, lastOptionSelected
 * and the two private checks to decide whether the learner may move on.
 */
#include "app/model/qsm/QsmQuestion.h"

#include <algorithm>

namespace app {

QsmQuestion::Options QsmQuestion::selectedItems() const {
  Options selected;
  // Absent items give an empty list, never null.
  if (!items) return selected;
  std::copy_if(items->begin(), items->end(), std::back_inserter(selected),
               [](const auto& option) { return option && option->selected; });
  return selected;
}

std::shared_ptr<QsmQuestionOption> QsmQuestion::firstOrDefaultSelectedItem() const {
  if (!items) return nullptr;
  const auto found = std::find_if(items->begin(), items->end(),
                                  [](const auto& option) { return option && option->selected; });
  return found == items->end() ? nullptr : *found;
}

bool QsmQuestion::lastOptionSelected() const {
  // Absent items, no items or a null last entry all count as not selected.
  if (!items || items->empty() || !items->back()) return false;
  return items->back()->selected;
}

bool QsmQuestion::canInputText() const {
  // Free-text and fill-in questions always take text. Any type other than the two choice types
  // never does.
  if (questionType == kFreeText || questionType == kGapFilling) return true;
  if (questionType != kSingleSelect && questionType != kMultipleSelect) return false;
  return items && std::any_of(items->begin(), items->end(),
                              [](const auto& option) { return option && option->allowInput; });
}

bool QsmQuestion::isAnswered() const {
  // With no options, only typed text counts, and an empty string is no answer.
  if (!items || items->empty()) return hasInputText();
  // For example, with options A, B and Other, where Other is last and allows input: choosing Other
  // with inputText empty gives false. Choosing A gives true with no text.
  if (canInputText() && lastOptionSelected()) return hasInputText();
  return anySelected();
}

std::string QsmQuestion::description() const {
  return descriptionText.value_or("");
}

bool QsmQuestion::hasInputText() const {
  return inputText && !inputText->empty();
}

bool QsmQuestion::anySelected() const {
  return firstOrDefaultSelectedItem() != nullptr;
}

void QsmQuestion::declareProperties(pf::ClassBuilder<QsmQuestion>& b) {
  PF_PROPERTY(b, questionId);
  PF_PROPERTY(b, paperId);
  PF_PROPERTY(b, questionType);
  PF_PROPERTY(b, content);
  PF_PROPERTY(b, showOrder);
  // The property is named description but is stored in descriptionText. description() reads it
  // back, as an empty string when it is absent.
  b.property("description", &QsmQuestion::descriptionText);
  PF_PROPERTY(b, fileId);
  PF_PROPERTY(b, fileName);
  PF_PROPERTY(b, fileUrl);
  PF_PROPERTY(b, items);
  PF_PROPERTY(b, surveyId);
  PF_PROPERTY(b, inputText);
}

}  // namespace app
