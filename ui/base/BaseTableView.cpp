/*
 * Implements the form-running table. Keyboard notifications go to a KeyboardAvoiding member, which
 * raises the bottom inset and scrolls the first responder into the room left. Each layout pass
 * walks the subviews, adopts the text inputs that have no other delegate, and sets each one's
 * return key. On return, the focus moves to the field found by a search over the view tree that
 * compares each field's top in table coordinates with the current field's top.
 */
#include "ui/base/BaseTableView.h"

#include <limits>

#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/textinput/Keyboard.h"

namespace ui {

// State carried through the recursive walk. minY starts at the largest double, so the first
// following field found always replaces it, and found stays null when nothing follows.
struct BaseTableView::NextFieldSearch {
  const pf::View* prior = nullptr;
  double priorY = 0;
  double minY = std::numeric_limits<double>::max();
  std::shared_ptr<pf::View> found;
  // The walk has met the prior field: a level field from here on follows it.
  bool passedPrior = false;
};

namespace {

// Fields and text views count as form inputs, and the walks never descend into their subviews.
bool isFormTextInput(const pf::View& view) {
  return dynamic_cast<const pf::TextField*>(&view) || dynamic_cast<const pf::TextView*>(&view);
}

}  // namespace

BaseTableView::BaseTableView() : BaseTableView(pf::Rect()) {}

BaseTableView::BaseTableView(const pf::Rect& frame, Style style) : pf::TableView(frame, style) {
  setup();
}

void BaseTableView::registerForInterfaceFiles() {
  pf::NibRegistry::define<BaseTableView>();
}

void BaseTableView::setup() {
  // The observations end with the view, so the callbacks never outlive it.
  pf::NotificationCenter& center = pf::NotificationCenter::defaultCenter();
  // The lambdas capture this; the Observation members are what tie the callbacks' lifetime to the
  // view.
  willShow_ = center.addObserver(pf::Keyboard::kWillShowNotification, nullptr,
                                 [this](const pf::Notification& notification) { keyboardWillShow(notification); });
  willHide_ = center.addObserver(pf::Keyboard::kWillHideNotification, nullptr,
                                 [this](const pf::Notification& notification) { keyboardWillHide(notification); });
}

void BaseTableView::awakeFromNib() {
  pf::TableView::awakeFromNib();
  setup();
}

// A new frame changes how much of the view the keyboard covers, so the inset is recomputed while
// the keyboard is up and left alone otherwise. The inset saved before the keyboard came is not
// touched, so the hide still restores it.
void BaseTableView::setFrame(const pf::Rect& frame) {
  pf::TableView::setFrame(frame);
  if (keyboard_.isKeyboardVisible()) setContentInset(keyboard_.contentInsetForKeyboard(*this));
}

// Same reason as setFrame: a content size change while the keyboard is up gets a fresh bottom
// inset.
void BaseTableView::setContentSize(pf::Size size) {
  pf::TableView::setContentSize(size);
  if (keyboard_.isKeyboardVisible()) setContentInset(keyboard_.contentInsetForKeyboard(*this));
}

// The responder resigns before the touch is passed on, so any touch that reaches the table ends
// the typing.
void BaseTableView::touchesEnded(const pf::TouchSet& touches, const pf::Event* event) {
  if (const auto responder = findFirstResponderBeneathView(*this)) responder->resignFirstResponder();
  pf::TableView::touchesEnded(touches, event);
}

// Runs after every layout because cells can bring new fields. Adopting again is harmless:
// isAdoptable accepts fields whose delegate is already this table, and their return key is worked
// out again.
void BaseTableView::layoutSubviews() {
  pf::TableView::layoutSubviews();
  initializeViewsBeneathView(*this);
}

// true makes the scroll indicators follow the new inset.
void BaseTableView::keyboardWillShow(const pf::Notification& notification) {
  keyboard_.keyboardWillShow(*this, notification, true);
}

void BaseTableView::keyboardWillHide(const pf::Notification& notification) {
  keyboard_.keyboardWillHide(*this, notification, true);
}

// Always lets the return through. When no field follows, or the next one refuses focus, the
// keyboard is dismissed.
bool BaseTableView::textFieldShouldReturn(pf::TextField& field) {
  if (!focusNextTextField()) field.resignFirstResponder();
  return true;
}

void BaseTableView::textFieldDidBeginEditing(pf::TextField& field) {
  (void)field;
  scrollToActiveTextField();
}

void BaseTableView::textViewDidBeginEditing(pf::TextView& view) {
  (void)view;
  scrollToActiveTextField();
}

// False when nothing beneath the table is first responder, when no field follows, or when the next
// field will not take the focus.
bool BaseTableView::focusNextTextField() {
  const auto current = findFirstResponderBeneathView(*this);
  if (!current) return false;
  const auto next = findTextFieldAfterTextField(*current, *this);
  return next && next->becomeFirstResponder();
}

void BaseTableView::scrollToActiveTextField() {
  keyboard_.scrollToFirstResponder(*this);
}

std::shared_ptr<pf::View> BaseTableView::findFirstResponderBeneathView(const pf::View& view) const {
  return KeyboardAvoiding::findFirstResponderBeneathView(view);
}

// The field's frame is in its superview's coordinates, so it is converted from there to get its
// top in table coordinates.
std::shared_ptr<pf::View> BaseTableView::findTextFieldAfterTextField(const pf::View& priorField,
                                                                     const pf::View& beneathView) const {
  const auto superview = priorField.superview();
  NextFieldSearch search;
  search.prior = &priorField;
  search.priorY = convertRectFromView(priorField.frame(), superview.get()).origin.y;
  searchNextField(beneathView, search);
  return search.found;
}

// Trace: the prior field sits at y 100, another field is at 100 earlier in the tree, one at 100
// later, and one at 150. The earlier one is level but passedPrior is still false, so it is
// skipped. The later one follows and sets minY to 100, and 150 is not below that. Because the test
// is strict, the first field in tree order wins among equal tops. Hidden views are skipped
// together with their subtrees.
void BaseTableView::searchNextField(const pf::View& view, NextFieldSearch& search) const {
  for (const auto& subview : view.subviews()) {
    if (subview->isHidden()) continue;
    if (subview.get() == search.prior) {
      search.passedPrior = true;
      continue;
    }
    if (!isFormTextInput(*subview)) {
      searchNextField(*subview, search);
      continue;
    }
    // subview->frame is in the coordinates of view, its parent, so it is converted from there into
    // table coordinates.
    const double top = convertRectFromView(subview->frame(), &view).origin.y;
    const bool follows = top > search.priorY || (top == search.priorY && search.passedPrior);
    if (follows && top < search.minY) {
      search.minY = top;
      search.found = subview;
    }
  }
}

// Recursion stops at a form input; anything nested inside one is not adopted.
void BaseTableView::initializeViewsBeneathView(const pf::View& view) {
  for (const auto& subview : view.subviews()) {
    if (isFormTextInput(*subview)) {
      initializeView(*subview);
    } else {
      initializeViewsBeneathView(*subview);
    }
  }
}

// Adoptable when the weak delegate is empty or expired, or when it is already this table. The
// static_cast gives the address of the matching delegate base, which under multiple inheritance
// can differ from this.
bool BaseTableView::isAdoptable(const pf::View& view) const {
  if (const auto* field = dynamic_cast<const pf::TextField*>(&view)) {
    const auto delegate = field->delegate().lock();
    return !delegate || delegate.get() == static_cast<const pf::TextFieldDelegate*>(this);
  }
  if (const auto* textView = dynamic_cast<const pf::TextView*>(&view)) {
    const auto delegate = textView->delegate().lock();
    return !delegate || delegate.get() == static_cast<const pf::TextViewDelegate*>(this);
  }
  return false;
}

// Adopting sets this table as the delegate and chooses the return key.
void BaseTableView::initializeView(pf::View& view) {
  if (!isAdoptable(view)) return;
  const auto self = sharedAs<BaseTableView>();
  if (auto* field = dynamic_cast<pf::TextField*>(&view)) {
    field->setDelegate(std::static_pointer_cast<pf::TextFieldDelegate>(self));
    // Next when another field follows, otherwise Done. This is a full tree search for each adopted
    // field on every layout pass.
    const bool hasNext = findTextFieldAfterTextField(view, *this) != nullptr;
    field->setReturnKeyType(hasNext ? pf::ReturnKeyType::Next : pf::ReturnKeyType::Done);
  } else if (auto* textView = dynamic_cast<pf::TextView*>(&view)) {
    textView->setDelegate(std::static_pointer_cast<pf::TextViewDelegate>(self));
  }
}

pf::EdgeInsets BaseTableView::contentInsetForKeyboard() const {
  return keyboard_.contentInsetForKeyboard(*this);
}

// withSpace is the height, in points from the view's top, that the field must fit into.
double BaseTableView::idealOffsetForView(const pf::View& view, double withSpace) const {
  return KeyboardAvoiding::idealOffsetForView(*this, view, withSpace);
}

pf::Rect BaseTableView::keyboardRect() const {
  return keyboard_.keyboardRect(*this);
}

}  // namespace ui
