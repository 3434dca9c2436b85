/*
 * Measures and limits editor text in UTF-16 units, and uses a counter label to carry the remaining
 * count between edits. cut and remaining measure a text against kMaxLength, showRemaining writes
 * the count into a label, and counterValue reads it back. The keyboard helpers add the phone's
 * hide bar and read the keyboard's final height from its notification.
 */
#include "app/controller/blg/detail/BlgEditorText.h"

#include <charconv>

#include "app/util/ViewUtil.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/textinput/TextView.h"
#include "platform/ui/views/Label.h"

namespace app {

std::string BlgEditorText::cut(const std::string& text) { return pf::utf16::prefix(text, kMaxLength); }

long BlgEditorText::remaining(const std::string& text) {
  // Both sides become signed before subtracting, so a 150-unit text gives 140 - 150 = -10 instead
  // of wrapping the unsigned size around.
  return static_cast<long>(kMaxLength) - static_cast<long>(pf::utf16::length(text));
}

void BlgEditorText::showRemaining(pf::Label& counter, long remaining) {
  counter.setText(pf::format("%d", static_cast<int>(remaining)));
}

long BlgEditorText::counterValue(const pf::Label& counter) {
  const std::string text = counter.text().value_or("");
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Only a label that parses as a whole number counts: "12" gives 12, while a nil text, "" or
  // "12a" all give kMaxLength, the value meaning nothing typed.
  return error == std::errc() && end == text.data() + text.size() ? value : static_cast<long>(kMaxLength);
}

bool BlgEditorText::isBlank(const std::string& text) {
  // An empty string also counts as blank, since find_first_not_of finds nothing in it.
  return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

void BlgEditorText::addHideKeyboardBar(const std::shared_ptr<pf::TextView>& textView) {
  if (!textView) return;
  const bool phone = pf::Device::currentDevice().userInterfaceIdiom() != pf::Device::Idiom::Pad;
  // The button's closure holds the text view only weakly, so the bar does not keep the view alive
  // through it.
  std::weak_ptr<pf::TextView> weak = textView;
  ViewUtil::keyBoardShouldShowHiddenButtonOfTextField(textView, phone, textView, [weak] {
    if (auto view = weak.lock()) view->resignFirstResponder();
  });
}

std::optional<double> BlgEditorText::keyboardHeight(const pf::Notification& notification) {
  const auto it = notification.userInfo.find(pf::Keyboard::kFrameEndUserInfoKey);
  // A notification without the end-frame key, or with a value that is not a rect, gives nullopt.
  if (it == notification.userInfo.end()) return std::nullopt;
  const auto end = pf::Keyboard::rectFromValue(it->second);
  return end ? std::optional<double>(end->height()) : std::nullopt;
}

}  // namespace app
