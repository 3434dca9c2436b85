/*
 * A one-line editable control: a TextBuffer holds the text and selection in UTF-16 units, marked_
 * holds an input method's uncommitted composition, and editing_ is true while the field is first
 * responder. becomeFirstResponder and resignFirstResponder consult the delegate, show or hide the
 * keyboard, and send begin and end events. Typing and deletion go through change, which asks the
 * delegate before the buffer is touched. Hit testing and drawing build a single-line
 * TextCaretLayout of the shown text each time and place it by editingTextLeft, using shift_, the
 * scroll offset that drawEditing recomputes on every draw to keep the caret visible.
 */
#include "platform/ui/textinput/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Path.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/SystemStyle.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/textinput/TextCaretLayout.h"

namespace pf {

namespace {

// Padding between border and text when a border is drawn; half of it separates the clear button
// from the right edge.
constexpr double kInset = 7;
// Side of the square clear button.
constexpr double kClearSide = 19;

}  // namespace

TextField::TextField() : TextField(Rect()) {}

TextField::TextField(const Rect& frame) : Control(frame), font_(Font::systemFont(17)) {
  setOpaque(false);
  setContentVerticalAlignment(ContentVerticalAlignment::Center);
}

void TextField::setText(std::optional<std::string> text) {
  // An absent text is stored as an empty string.
  buffer_.setText(text.value_or(""));
  setNeedsDisplay();
}

void TextField::setPlaceholder(std::optional<std::string> placeholder) {
  placeholder_ = std::move(placeholder);
  setNeedsDisplay();
}

void TextField::setFont(std::shared_ptr<const Font> font) {
  // A null font falls back to the system font, so font_ is never null for the layouts and drawing
  // that dereference it.
  font_ = font ? std::move(font) : Font::systemFont(17);
  setNeedsDisplay();
}

void TextField::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void TextField::setBorderStyle(BorderStyle style) {
  borderStyle_ = style;
  setNeedsDisplay();
}

void TextField::setBackground(std::shared_ptr<const Image> image) {
  background_ = std::move(image);
  setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure) {
  secure_ = secure;
  // A secure field never composes, so any composition already in progress is dropped.
  if (secure_) marked_.clear();
  setNeedsDisplay();
}

void TextField::setClearButtonMode(ViewMode mode) {
  clearButtonMode_ = mode;
  setNeedsDisplay();
  setNeedsLayout();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
  // The old view leaves its superview; layoutSubviews adds the new one when its mode shows it.
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = std::move(view);
  setNeedsLayout();
}

void TextField::setLeftViewMode(ViewMode mode) {
  leftViewMode_ = mode;
  setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view) {
  if (rightView_) rightView_->removeFromSuperview();
  rightView_ = std::move(view);
  setNeedsLayout();
}

void TextField::setRightViewMode(ViewMode mode) {
  rightViewMode_ = mode;
  setNeedsLayout();
}

void TextField::setSelectedRange(utf16::Range range) {
  buffer_.setSelectedRange(range);
  setNeedsDisplay();
}

bool TextField::shows(ViewMode mode) const {
  switch (mode) {
    case ViewMode::Never:
      return false;
    case ViewMode::WhileEditing:
      return editing_;
    case ViewMode::UnlessEditing:
      return !editing_;
    case ViewMode::Always:
      return true;
  }
  // Reached only for a value outside the enum.
  return false;
}

bool TextField::showsClearButton() const {
  return hasText() && shows(clearButtonMode_);
}

Rect TextField::borderRectForBounds(const Rect& bounds) const {
  return bounds;
}

Rect TextField::leftViewRectForBounds(const Rect& bounds) const {
  if (!leftView_) return {};
  const Size size = leftView_->frame().size;
  // Centered vertically and floored to whole points: bounds 31 high with a view 20 high gives an
  // offset of 5.
  return {{bounds.origin.x, bounds.origin.y + std::floor((bounds.size.height - size.height) / 2)}, size};
}

Rect TextField::rightViewRectForBounds(const Rect& bounds) const {
  if (!rightView_) return {};
  const Size size = rightView_->frame().size;
  return {{bounds.maxX() - size.width, bounds.origin.y + std::floor((bounds.size.height - size.height) / 2)},
          size};
}

Rect TextField::clearButtonRectForBounds(const Rect& bounds) const {
  // With bounds 200 wide from x 0, the right edge is 196.5 and the button starts at 177.5; a shown
  // right view moves it further left by its width.
  double right = bounds.maxX() - kInset / 2;
  if (rightView_ && shows(rightViewMode_)) right -= rightView_->frame().size.width;
  return {{right - kClearSide, bounds.midY() - kClearSide / 2}, {kClearSide, kClearSide}};
}

Rect TextField::textRectForBounds(const Rect& bounds) const {
  // Starts from the border inset, then gives way to a shown left view, right view and clear button
  // (with a 2-point gap). The width is kept at 0 or more.
  const double inset = borderStyle_ == BorderStyle::None ? 0 : kInset;
  double left = bounds.origin.x + inset;
  double right = bounds.maxX() - inset;
  if (leftView_ && shows(leftViewMode_)) left = std::max(left, leftViewRectForBounds(bounds).maxX());
  if (rightView_ && shows(rightViewMode_)) right = std::min(right, rightViewRectForBounds(bounds).origin.x);
  if (showsClearButton()) right = std::min(right, clearButtonRectForBounds(bounds).origin.x - 2);
  return {{left, bounds.origin.y}, {std::max(0.0, right - left), bounds.size.height}};
}

Rect TextField::placeholderRectForBounds(const Rect& bounds) const {
  return textRectForBounds(bounds);
}

Rect TextField::editingRectForBounds(const Rect& bounds) const {
  return textRectForBounds(bounds);
}

bool TextField::canBecomeFirstResponder() const {
  return isEnabled();
}

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // Keeps the field alive through the delegate and action callbacks, and serves as the
  // notifications' object.
  auto self = sharedAs<TextField>();
  if (auto delegate = delegate_.lock(); delegate && !delegate->textFieldShouldBeginEditing(*this))
    return false;
  // Read before Control::becomeFirstResponder replaces the current first responder; a switch from
  // another text input is wrapped in the keyboard's hand-over calls.
  const bool fromTextInput = dynamic_cast<TextInput*>(Responder::firstResponder().get()) != nullptr;
  Keyboard& keyboard = Keyboard::shared();
  if (fromTextInput) keyboard.beginHandOver();
  const bool became = Control::becomeFirstResponder();
  if (fromTextInput) keyboard.endHandOver();
  if (!became) return false;
  editing_ = true;
  // Cleared directly on the buffer, so the delegate is not asked about this change.
  if (clearsOnBeginEditing_) buffer_.setText("");
  keyboard.show(accessory_);
  if (auto delegate = delegate_.lock()) delegate->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(kEditingDidBegin);
  NotificationCenter::defaultCenter().post(kTextDidBeginEditingNotification, self);
  // Views shown by WhileEditing or UnlessEditing modes change with editing_.
  setNeedsLayout();
  setNeedsDisplay();
  return true;
}

bool TextField::canResignFirstResponder() const {
  const auto delegate = delegate_.lock();
  // The delegate takes a non-const field, hence the cast.
  return !delegate || delegate->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

bool TextField::resignFirstResponder() {
  // A field that is not first responder has nothing to give up and reports success.
  if (!isFirstResponder()) return true;
  auto self = sharedAs<TextField>();
  if (!Control::resignFirstResponder()) return false;
  editing_ = false;
  // A composition left unfinished is abandoned: back in the field, no phantom of it waits for keys.
  marked_.clear();
  Keyboard::shared().hide();
  if (auto delegate = delegate_.lock()) delegate->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(kEditingDidEnd);
  NotificationCenter::defaultCenter().post(kTextDidEndEditingNotification, self);
  setNeedsLayout();
  setNeedsDisplay();
  return true;
}

void TextField::touchesBegan(const TouchSet& touches, const Event* event) {
  Control::touchesBegan(touches, event);
  // While editing, a touch moves the caret without extending; touchesMoved extends, so a drag
  // selects.
  if (!editing_ || touches.empty()) return;
  buffer_.moveCaretTo(indexAt(touches.front()->locationInView(this)), false);
  setNeedsDisplay();
}

void TextField::touchesMoved(const TouchSet& touches, const Event* event) {
  Control::touchesMoved(touches, event);
  if (!editing_ || touches.empty()) return;
  buffer_.moveCaretTo(indexAt(touches.front()->locationInView(this)), true);
  setNeedsDisplay();
}

void TextField::touchesEnded(const TouchSet& touches, const Event* event) {
  // Computed before the Control call, from the first touch only.
  const bool inside = !touches.empty() && bounds().contains(touches.front()->locationInView(this));
  Control::touchesEnded(touches, event);
  if (!inside || !isEnabled()) return;
  const Point point = touches.front()->locationInView(this);
  // The tap area is the button grown by 6 points on each side, 31 square for a 19-point button.
  // Only textFieldShouldClear is asked; the buffer is cleared without
  // shouldChangeCharactersInRange.
  if (showsClearButton() && clearButtonRectForBounds(bounds()).insetBy(-6, -6).contains(point)) {
    auto delegate = delegate_.lock();
    if (!delegate || delegate->textFieldShouldClear(*this)) {
      buffer_.setText("");
      sendActionsForControlEvents(kEditingChanged);
      NotificationCenter::defaultCenter().post(kTextDidChangeNotification, sharedAs<TextField>());
      setNeedsDisplay();
      setNeedsLayout();
    }
    // A clear tap neither focuses the field nor moves the caret.
    return;
  }
  const bool wasEditing = editing_;
  // The caret follows the tap only when that tap started editing a non-empty field; taps during
  // editing were handled in touchesBegan.
  if (becomeFirstResponder() && !wasEditing && hasText()) {
    buffer_.moveCaretTo(indexAt(point), false);
    setNeedsDisplay();
  }
}

std::string TextField::editingText() const {
  const std::string shown = displayedText();
  if (marked_.empty()) return shown;
  // The selection start is a UTF-16 index, converted to a byte position in the shown string before
  // splicing in the composition.
  const size_t at = utf16::byteOffset(shown, buffer_.selectedRange().location);
  return shown.substr(0, at) + marked_ + shown.substr(at);
}

size_t TextField::caretInEditingText() const {
  if (marked_.empty()) return buffer_.caret();
  // While composing, the caret sits at the end of the composition.
  return buffer_.selectedRange().location + utf16::length(marked_);
}

double TextField::editingTextLeft(double width) const {
  const Rect area = editingRectForBounds(bounds());
  // Text that is left-aligned, or more than 2 points too wide, starts at the area's left less
  // shift_: area x 10 with shift_ 60 starts it at -50. Centered text is split around the middle,
  // and right-aligned text keeps 1 point spare.
  if (width > area.size.width - 2 || alignment_ == TextAlignment::left) return area.origin.x - shift_;
  if (alignment_ == TextAlignment::center) return area.midX() - width / 2;
  return area.maxX() - width - 1;
}

size_t TextField::indexAt(Point point) const {
  // Width 0 gives one line, so the point's y is irrelevant and passed as 0.
  const TextCaretLayout layout(displayedText(), font_, 0);
  const double width = StringDrawing::sizeOfText(displayedText(), *font_).width;
  return layout.indexAt({point.x - editingTextLeft(width), 0});
}

Rect TextField::caretRectInWindow() const {
  const TextCaretLayout layout(editingText(), font_, 0);
  const double width = StringDrawing::sizeOfText(editingText(), *font_).width;
  const Rect area = editingRectForBounds(bounds());
  const double lineHeight = std::ceil(font_->lineHeight());
  // The caret's x comes from the layout of the editing text, composition included; it is
  // vertically centered in the editing area, then converted to window coordinates.
  const Rect caret{{editingTextLeft(width) + layout.caretRect(caretInEditingText()).origin.x,
                    area.midY() - lineHeight / 2},
                   {2, lineHeight}};
  return convertRectToView(caret, nullptr);
}

void TextField::deleteForward() {
  if (!editing_) return;
  const utf16::Range range = buffer_.rangeForForwardDeletion();
  // With nothing to delete, the delegate is not asked.
  if (range.length == 0) return;
  change(range, "");
}

void TextField::moveCaret(CaretMove move, bool extend) {
  if (!editing_) return;
  size_t to = buffer_.caret();
  switch (move) {
    case CaretMove::Left:
    case CaretMove::Right:
      // Up and Down behave as line start and end, since there is only one line.
      to = buffer_.caretAfterStep(move == CaretMove::Right, extend);
      break;
    case CaretMove::Up:
    case CaretMove::LineStart:
      to = 0;
      break;
    case CaretMove::Down:
    case CaretMove::LineEnd:
      to = buffer_.length();
      break;
  }
  buffer_.moveCaretTo(to, extend);
  setNeedsDisplay();
}

void TextField::selectAll() {
  if (!editing_) return;
  buffer_.setSelectedRange({0, buffer_.length()});
  setNeedsDisplay();
}

std::string TextField::selectedText() const {
  // A secure field gives nothing away.
  return secure_ ? std::string() : buffer_.selectedText();
}

void TextField::setMarkedText(const std::string& text) {
  // A password is never composed: its marked text would show in clear, with candidates beside it.
  if (!editing_ || secure_) return;
  marked_ = text;
  setNeedsDisplay();
}

bool TextField::change(utf16::Range range, const std::string& replacement) {
  // Keeps the field alive through the delegate call and the events that follow.
  auto self = sharedAs<TextField>();
  if (auto delegate = delegate_.lock();
      delegate && !delegate->shouldChangeCharactersInRange(*this, range, replacement)) {
    return false;
  }
  // The buffer changes only after the delegate agrees; events follow the change.
  buffer_.replace(range, replacement);
  sendActionsForControlEvents(kEditingChanged);
  NotificationCenter::defaultCenter().post(kTextDidChangeNotification, self);
  setNeedsDisplay();
  setNeedsLayout();
  return true;
}

void TextField::insertText(const std::string& text) {
  if (!editing_) return;
  // Committed text replaces any composition.
  marked_.clear();
  // Only a lone line break counts as Return; longer text containing breaks is inserted.
  if (text == "\n") {
    pressReturn();
    return;
  }
  // One line: line breaks typed or pasted become spaces.
  std::string line = text;
  std::replace(line.begin(), line.end(), '\n', ' ');
  change(buffer_.rangeForInsertion(), line);
}

void TextField::deleteBackward() {
  if (!editing_) return;
  const utf16::Range range = buffer_.rangeForDeletion();
  if (range.length == 0) return;
  change(range, "");
}

void TextField::pressReturn() {
  auto self = sharedAs<TextField>();
  if (auto delegate = delegate_.lock(); delegate && !delegate->textFieldShouldReturn(*this)) return;
  // A field with an end-on-exit action gives up the keyboard, as the platform's does.
  const bool exits = allControlEvents() & kEditingDidEndOnExit;
  sendActionsForControlEvents(kEditingDidEndOnExit);
  if (exits) resignFirstResponder();
}

// The text as edited: moved to keep the caret in sight, the selection behind it, the marked text
// underlined, the caret.
void TextField::drawEditing(GraphicsContext& context, const std::string& shown, bool placeholder, const Rect& line,
                            const Color& color) {
  // A placeholder is not editable text, so the layout is empty and the caret sits at 0.
  const std::string edited = placeholder ? std::string() : shown;
  const TextCaretLayout layout(edited, font_, 0);
  const double width = edited.empty() ? 0 : StringDrawing::sizeOfText(edited, *font_).width;
  const double caretAt = layout.caretRect(caretInEditingText()).origin.x;
  if (width <= line.size.width - 2) {
    shift_ = 0;
  } else if (caretAt - shift_ > line.size.width - 2) {
    shift_ = caretAt - line.size.width + 2;
  } else if (caretAt < shift_) {
    shift_ = caretAt;
  }
  // A placeholder starts at the line's left; its alignment is applied when it is drawn.
  const double left = placeholder ? line.origin.x : editingTextLeft(width);
  const utf16::Range selection = buffer_.selectedRange();
  // The selection is tinted only when nothing is being composed.
  if (selection.length > 0 && marked_.empty()) {
    context.setFillColor(SystemStyle::tint().withAlpha(0.25));
    for (const Rect& box : layout.rangeRects(selection))
      context.fillRect({{left + box.origin.x, line.origin.y}, {box.size.width, line.size.height}});
  }
  if (!shown.empty()) {
    // The box is at least the text width plus 2, so clipping does not cut the shifted text; the
    // clip set in drawRect still bounds it. Text is drawn left-aligned because editingTextLeft has
    // already placed it.
    const Rect from{{left, line.origin.y}, {std::max(line.size.width, width + 2), line.size.height}};
    StringDrawing::drawText(context, shown, from, *font_, color, LineBreakMode::clip,
                            placeholder ? alignment_ : TextAlignment::left);
  }
  if (!marked_.empty()) {
    context.setFillColor(color);
    // The composition spans from the selection start for its UTF-16 length and gets a 1-point
    // underline at the line's bottom.
    for (const Rect& box : layout.rangeRects({selection.location, utf16::length(marked_)}))
      context.fillRect({{left + box.origin.x, line.maxY() - 1}, {box.size.width, 1}});
  }
  // The caret shows with no selection or while composing; over a placeholder it goes where empty
  // text would start for the alignment.
  if (selection.length == 0 || !marked_.empty()) {
    context.setFillColor(SystemStyle::tint());
    const double x = placeholder ? editingTextLeft(0) : left + caretAt;
    context.fillRect({{std::floor(x), line.origin.y + 1}, {2, line.size.height - 2}});
  }
}

std::string TextField::displayedText() const {
  if (!secure_) return buffer_.text();
  std::string dots;
  // One dot for each UTF-16 unit keeps buffer indices valid for the shown dots.
  const size_t count = buffer_.text().empty() ? 0 : utf16::length(buffer_.text());
  for (size_t i = 0; i < count; ++i) dots += "•";
  return dots;
}

void TextField::layoutSubviews() {
  const Rect area = bounds();
  // Adds a visible view that is not yet a subview and sets its frame; removes a hidden one only if
  // it is still this field's subview.
  auto place = [this](const std::shared_ptr<View>& view, bool visible, const Rect& frame) {
    if (!view) return;
    if (visible) {
      if (view->superview().get() != this) addSubview(view);
      view->setFrame(frame);
    } else if (view->superview().get() == this) {
      view->removeFromSuperview();
    }
  };
  place(leftView_, shows(leftViewMode_), leftViewRectForBounds(area));
  place(rightView_, shows(rightViewMode_), rightViewRectForBounds(area));
}

void TextField::drawRect(const Rect& rect) {
  (void)rect;
  GraphicsContext* context = CurrentContext::get();
  if (!context) return;
  const Rect area = borderRectForBounds(bounds());
  // A background image replaces every border style.
  if (background_) {
    background_->draw(*context, area);
  } else {
    switch (borderStyle_) {
      case BorderStyle::None:
        break;
      case BorderStyle::Line:
        context->setStrokeColor(Color::black());
        context->setLineWidth(1);
        // Insetting by half the line width keeps a 1-point stroke inside the area.
        context->strokeRect(area.insetBy(0.5, 0.5));
        break;
      case BorderStyle::Bezel:
        context->setFillColor(Color::white());
        context->fillRect(area);
        context->setStrokeColor(Color::gray());
        context->setLineWidth(1);
        context->strokeRect(area.insetBy(0.5, 0.5));
        break;
      case BorderStyle::RoundedRect: {
        const Path outline = Path::withRoundedRect(area.insetBy(0.5, 0.5), 5);
        context->setFillColor(Color::white());
        context->fillPath(outline);
        context->setStrokeColor(SystemStyle::separator());
        context->setLineWidth(1);
        context->strokePath(outline);
        break;
      }
    }
  }
  const Rect textArea = editing_ ? editingRectForBounds(bounds()) : textRectForBounds(bounds());
  // The placeholder shows only with no text, no composition and a placeholder set.
  const bool showingPlaceholder = !hasText() && marked_.empty() && placeholder_;
  const std::string shown = showingPlaceholder ? *placeholder_ : editing_ ? editingText() : displayedText();
  const double lineHeight = std::ceil(font_->lineHeight());
  // A box one rounded-up line high, centered vertically in the text area.
  const Rect line{{textArea.origin.x, textArea.midY() - lineHeight / 2}, {textArea.size.width, lineHeight}};
  Color color = showingPlaceholder ? Color::fromWhite(0.7) : textColor_;
  // Disabled text is drawn at half its alpha.
  if (!isEnabled()) color = color.withAlpha(color.alpha() * 0.5);
  context->saveGState();
  // The clip keeps shifted text out of the side views and the clear button.
  context->clip(textArea);
  if (!editing_) {
    // When not editing, the text is truncated to the line's width.
    const std::string fitted = StringDrawing::truncatedText(shown, *font_, line.size.width);
    if (!shown.empty()) StringDrawing::drawText(*context, fitted, line, *font_, color, LineBreakMode::clip, alignment_);
  } else {
    drawEditing(*context, shown, showingPlaceholder, line, color);
  }
  context->restoreGState();
  // Drawn after the state is restored, so the text clip does not cut it.
  if (showsClearButton()) {
    const Rect clear = clearButtonRectForBounds(bounds());
    context->setFillColor(Color::fromWhite(0.7));
    context->fillEllipse(clear);
    context->setStrokeColor(Color::white());
    context->setLineWidth(1.5);
    Path cross;
    // Insetting by 6 leaves a 7-point square for the cross inside the 19-point circle.
    const Rect x = clear.insetBy(6, 6);
    cross.moveTo(x.origin);
    cross.lineTo({x.maxX(), x.maxY()});
    cross.moveTo({x.maxX(), x.origin.y});
    cross.lineTo({x.origin.x, x.maxY()});
    context->strokePath(cross);
  }
}

}  // namespace pf
