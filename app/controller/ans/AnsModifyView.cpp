/*
 * Adds a topic text area to the text overlay and takes over as that area's delegate on each
 * layout. It counts what is left of the topic limit in UTF-16 units. Once the limit is reached, it
 * warns and cuts the topic text back to the limit. Changes in any other text view go to the base
 * class.
 */
#include "app/controller/ans/AnsModifyView.h"

#include "platform/foundation/Utf16.h"
#include "ui/base/BaseTextView.h"

namespace app {

void AnsModifyView::awakeFromNib() {
  AnsDistributeView::awakeFromNib();
  // Sets the limit to 54 after the base class has finished waking.
  topicLimitLenth = kTopicLimit;
}

std::optional<std::string> AnsModifyView::topicContent() const {
  auto area = topicEditView.lock();
  if (!area) return std::nullopt;
  return area->text();
}

void AnsModifyView::setTopicContent(const std::optional<std::string>& text) {
  if (auto area = topicEditView.lock()) area->setText(text);
}

int AnsModifyView::topicLeftWordQty() const {
  const auto text = topicContent();
  // Counts UTF-16 units, so a character outside the basic plane takes two, and a missing text
  // counts as zero: 50 units typed leaves 4.
  return topicLimitLenth - static_cast<int>(text ? pf::utf16::length(*text) : 0);
}

void AnsModifyView::layoutSubviews() {
  AnsDistributeView::layoutSubviews();
  if (auto area = topicEditView.lock())
    area->setDelegate(sharedAs<pf::TextViewDelegate>());
}

void AnsModifyView::textViewDidChange(pf::TextView& textView) {
  auto topics = topicEditView.lock();
  if (topics.get() != &textView) {
    AnsDistributeView::textViewDidChange(textView);
    return;
  }
  // Acts at zero left as well as below it: with exactly 54 units typed, the warning fires and the
  // cut leaves the text as it is.
  if (topicLeftWordQty() > 0) return;
  currentTextView = topics;
  warnOverLimit(textView, topicLimitLenth);
  // A negative limit is clamped to zero before the cut, so the topic text is emptied instead of
  // the size wrapping around.
  setTopicContent(pf::utf16::prefix(topicContent().value_or(""), static_cast<size_t>(std::max(topicLimitLenth, 0))));
}

}  // namespace app
