/*
 * Keeps multi-line text in a TextBuffer and shows it wrapped inside a scroll view, whose content
 * size textChanged recomputes after each change of text, font, insets or width. Edits from input
 * methods (insertText, deleteBackward, deleteForward) all pass through change, which asks the
 * delegate, replaces the range, resizes and posts the did-change notification. Caret moves and
 * touches only move the buffer's selection and tell the delegate. Marked text is held apart in
 * marked_ and spliced in at the selection's start only for measuring and drawing, through
 * editingText and caretInEditingText. becomeFirstResponder and resignFirstResponder set editing_,
 * show or hide the shared keyboard and tell the delegate.
 */
#include "platform/ui/textinput/TextView.h"

#include <cmath>
#include <utility>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/SystemStyle.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/textinput/TextCaretLayout.h"

namespace pf {

TextView::TextView() : TextView(Rect()) {}

// The font starts as the 12-point system font, the same one setFont falls back to on null.
TextView::TextView(const Rect& frame) : ScrollView(frame), font_(Font::systemFont(12)) {
  setBackgroundColor(Color::white());
  // A tap starts editing at once; the status-bar tap stays with the screen's list.
  setDelaysContentTouches(false);
  setScrollsToTop(false);
  // The text is drawn in content coordinates, so a scroll draws it again.
  offsetObserver_ = observeContentOffset([this](ScrollView&, Point) { setNeedsDisplay(); });
  // Gives the empty view its first content size: one line's height, measured on a space, plus the
  // top and bottom insets.
  textChanged();
}

void TextView::setText(std::optional<std::string> text) {
  buffer_.setText(text.value_or(""));
  textChanged();
}

void TextView::setFont(std::shared_ptr<const Font> font) {
  // The fallback keeps a font in font_ for the dereferences in measuring and drawing.
  font_ = font ? std::move(font) : Font::systemFont(12);
  textChanged();
}

void TextView::setTextColor(const Color& color) {
  textColor_ = color;
  // Colour and alignment leave the wrapped size unchanged, so a redraw is enough.
  setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void TextView::setEditable(bool editable) {
  editable_ = editable;
  // resignFirstResponder returns at once when the view is not first responder, so this is harmless
  // when not editing.
  if (!editable) resignFirstResponder();
}

void TextView::setTextContainerInset(EdgeInsets insets) {
  insets_ = insets;
  textChanged();
}

void TextView::setSelectedRange(utf16::Range range) {
  buffer_.setSelectedRange(range);
  // The delegate hears of the change even when code sets the range.
  if (auto delegate = delegate_.lock()) delegate->textViewDidChangeSelection(*this);
}

void TextView::textChanged() {
  // Records the width the size was fitted to, so layoutSubviews refits only when the width
  // changes.
  fittedWidth_ = bounds().size.width;
  setContentSize(textContentSize());
  setNeedsDisplay();
}

void TextView::layoutSubviews() {
  ScrollView::layoutSubviews();
  // A change of height alone does not refit, because the wrapping depends only on the width.
  if (bounds().size.width != fittedWidth_) textChanged();
}

Size TextView::textContentSize() const {
  // Wraps at the width inside the side insets, never below zero; for example, 320 wide with side
  // insets of 4 and 4 wraps at 312.
  const double width = std::max(0.0, bounds().size.width - insets_.left - insets_.right);
  const std::string shown = editingText();
  // A final line break holds an empty line, where the caret goes.
  const Size text = StringDrawing::sizeOfText(shown.empty() ? " " : shown + (shown.back() == '\n' ? " " : ""), *font_,
                                              {width, 0}, LineBreakMode::wordWrap);
  // The content width is the view's own width; for example, text 45 high with top and bottom
  // insets of 8 gives a height of 61.
  return {bounds().size.width, text.height + insets_.top + insets_.bottom};
}

bool TextView::becomeFirstResponder() {
  // Already editing: success without asking the delegate again.
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // Holds the view for the delegate calls and the notification, which carries it.
  auto self = sharedAs<TextView>();
  if (auto delegate = delegate_.lock(); delegate && !delegate->textViewShouldBeginEditing(*this))
    return false;
  // When the current first responder is another text input, the switch is bracketed by the
  // keyboard's hand-over calls.
  const bool fromTextInput = dynamic_cast<TextInput*>(Responder::firstResponder().get()) != nullptr;
  Keyboard& keyboard = Keyboard::shared();
  if (fromTextInput) keyboard.beginHandOver();
  const bool became = View::becomeFirstResponder();
  if (fromTextInput) keyboard.endHandOver();
  // If the base class refuses, editing_ stays false and no keyboard is shown.
  if (!became) return false;
  editing_ = true;
  keyboard.show(accessory_);
  if (auto delegate = delegate_.lock()) delegate->textViewDidBeginEditing(*this);
  NotificationCenter::defaultCenter().post(kTextDidBeginEditingNotification, self);
  setNeedsDisplay();
  return true;
}

bool TextView::canResignFirstResponder() const {
  const auto delegate = delegate_.lock();
  // The delegate takes a non-const view, hence the cast. With no delegate, the view may always
  // resign.
  return !delegate || delegate->textViewShouldEndEditing(const_cast<TextView&>(*this));
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto self = sharedAs<TextView>();
  // If the base class refuses, editing stays on with nothing changed.
  if (!View::resignFirstResponder()) return false;
  editing_ = false;
  // A composition left unfinished is abandoned: back in the field, no phantom of it waits for keys.
  marked_.clear();
  Keyboard::shared().hide();
  if (auto delegate = delegate_.lock()) delegate->textViewDidEndEditing(*this);
  NotificationCenter::defaultCenter().post(kTextDidEndEditingNotification, self);
  setNeedsDisplay();
  return true;
}

const Touch* TextView::pointerTouch(const TouchSet& touches) {
  // Only a lone finger counts. Several touches or a touch of another kind give null, so they
  // neither place the caret nor select.
  return touches.size() == 1 && touches.front()->kind() == Touch::Kind::finger ? touches.front().get() : nullptr;
}

bool TextView::dragScrolls(const Touch& touch) const {
  // While editing, finger drags are left to selection and only the wheel scrolls.
  return !editing_ || touch.kind() == Touch::Kind::wheel;
}

size_t TextView::indexAt(Point point) const {
  const TextCaretLayout layout(buffer_.text(), font_, std::max(0.0, bounds().size.width - insets_.left - insets_.right));
  // The point is moved into the layout's own coordinates by taking off the left and top insets.
  return layout.indexAt({point.x - insets_.left, point.y - insets_.top});
}

void TextView::touchesBegan(const TouchSet& touches, const Event* event) {
  (void)event;
  const Touch* touch = pointerTouch(touches);
  // Selection starts only for a lone finger, while editing and with no marked text.
  selecting_ = editing_ && touch && marked_.empty();
  if (!selecting_) return;
  // Content coordinates: the bounds follow the content offset.
  buffer_.moveCaretTo(indexAt(touch->locationInView(this)), false);
  if (auto delegate = delegate_.lock()) delegate->textViewDidChangeSelection(*this);
  setNeedsDisplay();
}

void TextView::touchesMoved(const TouchSet& touches, const Event* event) {
  (void)event;
  const Touch* touch = pointerTouch(touches);
  // A touch that did not begin as a selection never moves the caret here.
  if (!selecting_ || !editing_ || !touch) return;
  // Past the top or bottom edge the point lies on a line out of sight: showing the caret there scrolls.
  const size_t to = indexAt(touch->locationInView(this));
  // An unchanged index means no delegate call and no scroll.
  if (to == buffer_.caret()) return;
  buffer_.moveCaretTo(to, true);
  if (auto delegate = delegate_.lock()) delegate->textViewDidChangeSelection(*this);
  showCaret();
}

void TextView::touchesEnded(const TouchSet& touches, const Event* event) {
  (void)event;
  const Touch* touch = pointerTouch(touches);
  // The flag is read and cleared on every end. A touch that selected has already placed the caret,
  // so it must not place it again.
  const bool selected = std::exchange(selecting_, false);
  // A touch that ends outside the bounds, which follow the content offset, does nothing.
  if (!touch || selected || !bounds().contains(touch->locationInView(this))) return;
  // A refusal, such as from a non-editable view or a delegate that says no, leaves the caret where
  // it was.
  if (!becomeFirstResponder()) return;
  buffer_.moveCaretTo(indexAt(touch->locationInView(this)), false);
  if (auto delegate = delegate_.lock()) delegate->textViewDidChangeSelection(*this);
  setNeedsDisplay();
}

std::string TextView::editingText() const {
  if (marked_.empty()) return buffer_.text();
  // Range locations count UTF-16 units, so the location is turned into a byte offset before the
  // UTF-8 string is split. For example, text "ab" with the selection at 1 and marked "x" gives
  // "axb".
  const size_t at = utf16::byteOffset(buffer_.text(), buffer_.selectedRange().location);
  return buffer_.text().substr(0, at) + marked_ + buffer_.text().substr(at);
}

size_t TextView::caretInEditingText() const {
  // With marked text, the caret follows it; for example, a selection start of 1 and two marked
  // units give 3.
  return marked_.empty() ? buffer_.caret() : buffer_.selectedRange().location + utf16::length(marked_);
}

Rect TextView::caretRect() const {
  const TextCaretLayout layout(editingText(), font_, std::max(0.0, bounds().size.width - insets_.left - insets_.right));
  // The layout's coordinates are shifted by the left and top insets into content coordinates.
  return layout.caretRect(caretInEditingText()).offsetBy(insets_.left, insets_.top);
}

Rect TextView::caretRectInWindow() const {
  // A null view converts to window coordinates.
  return convertRectToView(caretRect(), nullptr);
}

void TextView::showCaret() {
  if (!editing_) return;
  // The rect grows upward and downward by the top inset, so the caret's line comes into sight with
  // that margin, without animation.
  scrollRectToVisible(caretRect().insetBy(0, -insets_.top), false);
  setNeedsDisplay();
}

void TextView::deleteForward() {
  if (!editing_) return;
  const utf16::Range range = buffer_.rangeForForwardDeletion();
  // An empty range means there is nothing to delete, so the delegate is not asked.
  if (range.length == 0) return;
  change(range, "");
}

void TextView::moveCaret(CaretMove move, bool extend) {
  if (!editing_) return;
  size_t to = buffer_.caret();
  switch (move) {
    case CaretMove::Left:
    case CaretMove::Right:
      to = buffer_.caretAfterStep(move == CaretMove::Right, extend);
      break;
    case CaretMove::Up:
    case CaretMove::Down: {
      // The line above or below, at the same distance from the left.
      const double width = std::max(0.0, bounds().size.width - insets_.left - insets_.right);
      const TextCaretLayout layout(buffer_.text(), font_, width);
      const Rect caret = layout.caretRect(to);
      // One point above the caret's top or below its bottom falls on the neighbouring line. For
      // example, a caret from y 16 to 31 probes y 15 going up and y 32 going down.
      const double y = move == CaretMove::Up ? caret.minY() - 1 : caret.maxY() + 1;
      // Above the first line, the caret goes to the start of the text.
      to = y < 0 ? 0 : layout.indexAt({caret.origin.x, y});
      break;
    }
    case CaretMove::LineStart:
      to = buffer_.lineStart(to);
      break;
    case CaretMove::LineEnd:
      to = buffer_.lineEnd(to);
      break;
  }
  buffer_.moveCaretTo(to, extend);
  if (auto delegate = delegate_.lock()) delegate->textViewDidChangeSelection(*this);
  showCaret();
}

void TextView::selectAll() {
  if (!editing_) return;
  // Goes through setSelectedRange, so the delegate is told.
  setSelectedRange({0, buffer_.length()});
  setNeedsDisplay();
}

void TextView::setMarkedText(const std::string& text) {
  if (!editing_) return;
  // Marked text never enters the buffer. Each call replaces the previous composition and only
  // resizes and redraws.
  marked_ = text;
  textChanged();
  showCaret();
}

bool TextView::change(utf16::Range range, const std::string& replacement) {
  // Holds the view through the delegate calls and the notification.
  auto self = sharedAs<TextView>();
  const auto delegate = delegate_.lock();
  // On refusal, nothing changes and false is returned.
  if (delegate && !delegate->shouldChangeTextInRange(*this, range, replacement)) return false;
  buffer_.replace(range, replacement);
  // The view resizes before the delegate hears of the change, so the delegate sees the new content
  // size.
  textChanged();
  if (delegate) delegate->textViewDidChange(*this);
  NotificationCenter::defaultCenter().post(kTextDidChangeNotification, self);
  return true;
}

void TextView::insertText(const std::string& text) {
  if (!editing_) return;
  // Committed text ends the composition, so the marked text is dropped rather than kept beside it.
  marked_.clear();
  change(buffer_.rangeForInsertion(), text);
  showCaret();
}

void TextView::deleteBackward() {
  if (!editing_) return;
  const utf16::Range range = buffer_.rangeForDeletion();
  if (range.length == 0) return;
  change(range, "");
}

void TextView::drawRect(const Rect& rect) {
  (void)rect;
  GraphicsContext* context = CurrentContext::get();
  // Nothing is drawn outside a drawing pass.
  if (!context) return;
  // Content coordinates: the drawing context already follows the content offset.
  const Size content = contentSize();
  // The area covers the taller of the visible height and the content height, less the insets, so
  // the layout's coordinates match the drawn text.
  const Rect area = insets_.inset(Rect{{0, 0}, {bounds().size.width, std::max(bounds().size.height, content.height)}});
  const std::string shown = editingText();
  const TextCaretLayout layout(shown, font_, area.size.width);
  const utf16::Range selection = buffer_.selectedRange();
  // The selection tint goes under the text, at alpha 0.25. It is drawn only while editing and not
  // during composition.
  if (editing_ && selection.length > 0 && marked_.empty()) {
    context->setFillColor(SystemStyle::tint().withAlpha(0.25));
    for (const Rect& box : layout.rangeRects(selection)) context->fillRect(box.offsetBy(area.origin.x, area.origin.y));
  }
  if (!shown.empty()) {
    // Empty text draws nothing, but the caret below is still drawn.
    StringDrawing::drawText(*context, shown, area, *font_, textColor_, LineBreakMode::wordWrap, alignment_);
  }
  if (!marked_.empty()) {
    context->setFillColor(textColor_);
    // Underlines the marked text with a 1-point bar along the bottom of each of its line boxes,
    // starting at the selection start.
    for (const Rect& box : layout.rangeRects({selection.location, utf16::length(marked_)}))
      context->fillRect({{area.origin.x + box.origin.x, area.origin.y + box.maxY() - 1}, {box.size.width, 1}});
  }
  // The caret shows while editing when nothing is selected, or during composition, where it
  // follows the marked text.
  if (editing_ && (selection.length == 0 || !marked_.empty())) {
    const Rect caret = layout.caretRect(caretInEditingText()).offsetBy(area.origin.x, area.origin.y);
    context->setFillColor(SystemStyle::tint());
    // The 2-point caret is floored to whole points and kept 2 points inside the right edge. For
    // example, with the area ending at 316, a caret at x 315.4 draws at 314. The caret is also
    // shortened by a point at each end.
    context->fillRect({{std::floor(std::min(caret.origin.x, area.maxX() - 2)), caret.origin.y + 1},
                       {2, caret.size.height - 2}});
  }
}

}  // namespace pf
