/*
 * Builds a search bar from three parts made in the constructor: a background view, a text field
 * and a cancel button. The parts enter the view tree only through attachParts, which runs on
 * layout, in the part getters and in becomeFirstResponder. The field's delegate is a FieldDelegate
 * that forwards each text-field callback to the bar's weakly held delegate, answering yes when no
 * delegate is alive. Editing changes and cancel taps reach the same delegate through control
 * actions.
 */
#include "platform/ui/controls/SearchBar.h"

#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Path.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/SystemStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/views/Label.h"

namespace pf {

namespace {

constexpr double kSearchBarMargin = 8;
constexpr double kFieldHeight = 28;

// The magnifier at the start of the field.
class Magnifier : public View {
 public:
  // It is not opaque, so the field's white shows around the strokes.
  Magnifier() : View(Rect{{0, 0}, {26, 20}}) { setOpaque(false); }
  void drawRect(const Rect&) override {
    GraphicsContext* context = CurrentContext::get();
    if (!context) return;
    context->setStrokeColor(Color::fromWhite(0.55));
    context->setLineWidth(1.5);
    context->strokeEllipse({{8, 4}, {9, 9}});
    Path handle;
    handle.moveTo({15.5, 11.5});
    handle.lineTo({19, 15});
    context->strokePath(handle);
  }
};

}  // namespace

// Passes the field's questions and news on to the search bar's delegate.
class SearchBar::FieldDelegate : public TextFieldDelegate {
 public:
  explicit FieldDelegate(SearchBar& bar) : bar_(bar) {}
  bool textFieldShouldBeginEditing(TextField&) override {
    auto delegate = bar_.delegate_.lock();
    // With no live delegate, the field may begin editing.
    return !delegate || delegate->searchBarShouldBeginEditing(bar_);
  }
  void textFieldDidBeginEditing(TextField&) override {
    if (auto delegate = bar_.delegate_.lock()) delegate->searchBarTextDidBeginEditing(bar_);
  }
  bool textFieldShouldEndEditing(TextField&) override {
    auto delegate = bar_.delegate_.lock();
    return !delegate || delegate->searchBarShouldEndEditing(bar_);
  }
  void textFieldDidEndEditing(TextField&) override {
    if (auto delegate = bar_.delegate_.lock()) delegate->searchBarTextDidEndEditing(bar_);
  }
  bool shouldChangeCharactersInRange(TextField&, utf16::Range range, const std::string& text) override {
    auto delegate = bar_.delegate_.lock();
    // Edits are allowed unless a live delegate refuses them.
    return !delegate || delegate->shouldChangeTextInRange(bar_, range, text);
  }
  bool textFieldShouldReturn(TextField&) override {
    if (auto delegate = bar_.delegate_.lock()) delegate->searchBarSearchButtonClicked(bar_);
    // Return always answers true, with or without a delegate.
    return true;
  }

 private:
  // A reference back to the owning bar, which also owns this object.
  SearchBar& bar_;
};

SearchBar::SearchBar() : SearchBar(Rect({0, 0}, {320, kHeight})) {}

SearchBar::SearchBar(const Rect& frame)
    : View(frame),
      background_(std::make_shared<View>(Rect({0, 0}, frame.size))),
      field_(std::make_shared<TextField>()),
      cancel_(Button::buttonWithType(Button::Type::Custom)),
      fieldDelegate_(std::make_shared<FieldDelegate>(*this)) {
  background_->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  background_->setUserInteractionEnabled(false);
  // The default grey, put back by setTintColor when the tint is null.
  background_->setBackgroundColor(Color::fromRgba(201 / 255.0, 201 / 255.0, 206 / 255.0));
  field_->setDelegate(fieldDelegate_);
  field_->setFont(Font::systemFont(14));
  field_->setClearButtonMode(TextField::ViewMode::WhileEditing);
  field_->setReturnKeyType(ReturnKeyType::Search);
  field_->setLeftView(std::make_shared<Magnifier>());
  field_->setLeftViewMode(TextField::ViewMode::Always);
  field_->setBackgroundColor(Color::white());
  field_->layer()->setCornerRadius(5);
  field_->setClipsToBounds(true);
  field_->addAction(
      [this](Control&, unsigned) {
        // Each editing change sends the field's whole text, read after the edit, to textDidChange.
        if (auto delegate = delegate_.lock()) delegate->textDidChange(*this, field_->text());
      },
      Control::kEditingChanged);
  cancel_->setTitle("Cancel", Control::kNormal);
  cancel_->setTitleColor(SystemStyle::tint(), Control::kNormal);
  cancel_->setTitleColor(SystemStyle::tint().withAlpha(0.3), Control::kHighlighted);
  cancel_->addAction(
      [this](Control&, unsigned) {
        // The lambdas capture the bar and reach its delegate only through the weak pointer.
        if (auto delegate = delegate_.lock()) delegate->searchBarCancelButtonClicked(*this);
      },
      Control::kTouchUpInside);
}

SearchBar::~SearchBar() {
  // Callers can keep the field through textField() after the bar is gone, so the delegate, which
  // refers to this bar, is detached first.
  field_->setDelegate({});
}

std::string SearchBar::text() const {
  return field_->text();
}

void SearchBar::setText(std::optional<std::string> text) {
  field_->setText(std::move(text));
}

std::optional<std::string> SearchBar::placeholder() const {
  return field_->placeholder();
}

void SearchBar::setPlaceholder(std::optional<std::string> placeholder) {
  field_->setPlaceholder(std::move(placeholder));
}

void SearchBar::setShowsCancelButton(bool shows, bool animated) {
  (void)animated;
  showsCancel_ = shows;
  setNeedsLayout();
}

void SearchBar::setTintColor(std::optional<Color> color) {
  tint_ = color;
  // A null tint brings back the default grey.
  background_->setBackgroundColor(tint_.value_or(Color::fromRgba(201 / 255.0, 201 / 255.0, 206 / 255.0)));
}

// The background goes in once, below the rest: once removed it stays away.
void SearchBar::attachParts() {
  if (!backgroundAttached_) {
    backgroundAttached_ = true;
    // The background is sized to the bounds once; after that, its autoresizing mask keeps it the
    // bar's size.
    background_->setFrame(bounds());
    // Index 0 puts it below the field and the button.
    insertSubview(background_, 0);
  }
  // The field and the button are added again if they were removed or moved to another view.
  if (field_->superview().get() != this) addSubview(field_);
  if (cancel_->superview().get() != this) addSubview(cancel_);
}

const std::shared_ptr<TextField>& SearchBar::textField() {
  attachParts();
  return field_;
}

const std::shared_ptr<Button>& SearchBar::cancelButton() {
  attachParts();
  return cancel_;
}

bool SearchBar::becomeFirstResponder() {
  // Attaching first means the field sits in the bar when it takes focus.
  attachParts();
  return field_->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder() {
  return field_->resignFirstResponder();
}

Size SearchBar::sizeThatFits(Size size) const {
  // The height is always 44, and the width offered is kept.
  return {size.width, kHeight};
}

void SearchBar::layoutSubviews() {
  attachParts();
  const Rect area = bounds();
  double right = area.maxX() - kSearchBarMargin;
  // Hiding, rather than removing, keeps the cancel button among the subviews.
  cancel_->setHidden(!showsCancel_);
  if (showsCancel_) {
    cancel_->sizeToFit();
    const Size size = cancel_->frame().size;
    cancel_->setFrame({{right - size.width, std::floor((area.size.height - size.height) / 2)}, size});
    // In a 320-wide bar with a 60-wide button, right starts at 312 and the button sits at x 252.
    // right becomes 244, so the field spans 8 to 244. Without the button, the field is 304 wide.
    right -= size.width + kSearchBarMargin;
  }
  // The field is 28 high and centred vertically; in a 44-high bar, its y is 8.
  field_->setFrame({{kSearchBarMargin, std::floor((area.size.height - kFieldHeight) / 2)},
                    {right - kSearchBarMargin, kFieldHeight}});
}


}  // namespace pf
