#pragma once
// Editable (or read-only) text of several lines, wrapped at the width from the top left inside the
// text container insets. It scrolls: the content size follows the text at each change of the text,
// font, insets or width (code may set it larger afterwards), and subviews scroll with the text. Editing works as in a text field, with its own delegate questions; return
// inserts a line break (after the delegate agrees to it, which is where screens catch "\n" to
// send). While editing, a touch places the caret, which is drawn on its line and kept in sight, and a
// drag selects from there, scrolling on as it passes an edge (only the scroll wheel scrolls then; a
// view not being edited scrolls with a drag); a hardware keyboard's editing keys and an input method's
// marked text work as in a text field.
// Lengths and ranges count UTF-16 units. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Utf16.h"
#include "platform/graphics/EdgeInsets.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/textinput/TextBuffer.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/views/ScrollView.h"

namespace pf {

class TextView;

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView& view) {
    (void)view;
    return true;
  }
  virtual void textViewDidBeginEditing(TextView& view) { (void)view; }
  virtual bool textViewShouldEndEditing(TextView& view) {
    (void)view;
    return true;
  }
  virtual void textViewDidEndEditing(TextView& view) { (void)view; }
  virtual bool shouldChangeTextInRange(TextView& view, utf16::Range range, const std::string& replacement) {
    (void)view;
    (void)range;
    (void)replacement;
    return true;
  }
  virtual void textViewDidChange(TextView& view) { (void)view; }
  virtual void textViewDidChangeSelection(TextView& view) { (void)view; }
};

class TextView : public ScrollView, public TextInput {
  PF_OBJECT(TextView, ScrollView)

  static constexpr char kTextDidBeginEditingNotification[] = "UITextViewTextDidBeginEditingNotification";
  static constexpr char kTextDidChangeNotification[] = "UITextViewTextDidChangeNotification";
  static constexpr char kTextDidEndEditingNotification[] = "UITextViewTextDidEndEditingNotification";

  TextView();
  explicit TextView(const Rect& frame);

  const std::string& text() const { return buffer_.text(); }
  // Set by code: no delegate question, no change call.
  void setText(std::optional<std::string> text);
  const std::shared_ptr<const Font>& font() const { return font_; }
  void setFont(std::shared_ptr<const Font> font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  bool isEditable() const { return editable_; }
  void setEditable(bool editable);
  EdgeInsets textContainerInset() const { return insets_; }
  void setTextContainerInset(EdgeInsets insets);
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  const std::shared_ptr<View>& inputAccessoryView() const { return accessory_; }
  void setInputAccessoryView(std::shared_ptr<View> view) { accessory_ = std::move(view); }
  std::weak_ptr<TextViewDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }
  bool isEditing() const { return editing_; }
  utf16::Range selectedRange() const { return buffer_.selectedRange(); }
  void setSelectedRange(utf16::Range range);
  // The size the whole text takes at the current width, insets included.
  Size textContentSize() const;

  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  bool canResignFirstResponder() const override;
  bool resignFirstResponder() override;
  void touchesBegan(const TouchSet& touches, const Event* event) override;
  void touchesMoved(const TouchSet& touches, const Event* event) override;
  void touchesEnded(const TouchSet& touches, const Event* event) override;

  bool hasText() const override { return !buffer_.text().empty(); }
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void deleteForward() override;
  void moveCaret(CaretMove move, bool extend) override;
  void selectAll() override;
  std::string selectedText() const override { return buffer_.selectedText(); }
  void setMarkedText(const std::string& text) override;
  std::string markedText() const override { return marked_; }
  Rect caretRectInWindow() const override;

  void layoutSubviews() override;
  void drawRect(const Rect& rect) override;

 protected:
  bool dragScrolls(const Touch& touch) const override;

 private:
  bool change(utf16::Range range, const std::string& replacement);
  // The content size becomes the text's; the text is drawn again.
  void textChanged();
  // The text as shown while editing (the marked text at the selection's start), and its caret.
  std::string editingText() const;
  size_t caretInEditingText() const;
  // The caret in content coordinates; scrolled into sight after each edit and move.
  Rect caretRect() const;
  void showCaret();
  // The caret index under a point of the bounds (content coordinates).
  size_t indexAt(Point point) const;
  // The one pointer touch a selecting drag follows, or null.
  static const Touch* pointerTouch(const TouchSet& touches);

  TextBuffer buffer_;
  std::shared_ptr<const Font> font_;
  Color textColor_ = Color::black();
  std::shared_ptr<View> accessory_;
  std::weak_ptr<TextViewDelegate> delegate_;
  EdgeInsets insets_{8, 4, 8, 4};
  TextAlignment alignment_ = TextAlignment::left;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  bool editable_ = true;
  bool editing_ = false;
  // The touch down began while editing, so it places the caret and its drag selects.
  bool selecting_ = false;
  double fittedWidth_ = -1;
  std::string marked_;
  std::shared_ptr<void> offsetObserver_;
};

}  // namespace pf
