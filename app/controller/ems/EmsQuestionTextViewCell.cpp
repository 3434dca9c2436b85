/*
 * Makes the typed-text row follow read-only: the base cell's flag is set first, then the text view
 * stops taking touches.
 */
#include "app/controller/ems/EmsQuestionTextViewCell.h"

#include "ui/base/BaseTextView.h"

namespace app {

void EmsQuestionTextViewCell::setReadonly(bool readonly) {
  BaseQuestionCell::setReadonly(readonly);
  if (auto text = contentTextView.lock()) text->setUserInteractionEnabled(!readonly);
}

void EmsQuestionTextViewCell::clearText() {
  if (auto text = contentTextView.lock()) text->setText("");
}

}  // namespace app
