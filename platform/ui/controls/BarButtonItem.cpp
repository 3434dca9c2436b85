/*
 * Turns a bar item into something a bar can show. Titles, images and system items are drawn by a
 * tinted Button that view() makes on its first call; a custom view is passed through as is, and
 * spaces show nothing. Each setter restyles the button if it exists and then calls changed(), so
 * the showing bar lays out again. Taps reach performAction through a weak reference to the item.
 * The action runs only while the item is enabled and, when a target was given, while that target
 * lives.
 */
#include "platform/ui/controls/BarButtonItem.h"

#include "platform/ui/application/SystemStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"

namespace pf {

BarButtonItem::BarButtonItem() = default;

// hasTarget_ reads target_ after target_ is set, because target_ is declared before it. An expired
// or empty target means the action later runs with no target check.
BarButtonItem::BarButtonItem(std::optional<std::string> title, Style style, std::weak_ptr<void> target,
                             Action action)
    : style_(style), target_(std::move(target)), action_(std::move(action)), hasTarget_(!target_.expired()) {
  setTitle(std::move(title));
}

BarButtonItem::BarButtonItem(std::shared_ptr<const Image> image, Style style, std::weak_ptr<void> target,
                             Action action)
    : style_(style), target_(std::move(target)), action_(std::move(action)), hasTarget_(!target_.expired()) {
  setImage(std::move(image));
}

BarButtonItem::BarButtonItem(SystemItem item, std::weak_ptr<void> target, Action action)
    : systemItem_(item),
      target_(std::move(target)),
      action_(std::move(action)),
      hasTarget_(!target_.expired()) {
  // Done and Save take the Done style; every other system item stays Plain.
  if (item == SystemItem::Done || item == SystemItem::Save) style_ = Style::Done;
  // Spaces get no title.
  if (!isSpace()) setTitle(systemTitle(item));
}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}

// PageCurl and the two spaces answer an empty title, as does the final return for a value outside
// the enum.
std::string BarButtonItem::systemTitle(SystemItem item) {
  switch (item) {
    case SystemItem::Done:
      return "Done";
    case SystemItem::Cancel:
      return "Cancel";
    case SystemItem::Edit:
      return "Edit";
    case SystemItem::Save:
      return "Save";
    case SystemItem::Add:
      return "+";
    case SystemItem::Compose:
      return "✎";
    case SystemItem::Reply:
      return "↩";
    case SystemItem::Action:
      return "⇪";
    case SystemItem::Organize:
      return "Organize";
    case SystemItem::Bookmarks:
      return "Bookmarks";
    case SystemItem::Search:
      return "Search";
    case SystemItem::Refresh:
      return "↻";
    case SystemItem::Stop:
      return "✕";
    case SystemItem::Camera:
      return "Camera";
    case SystemItem::Trash:
      return "Trash";
    case SystemItem::Play:
      return "▶";
    case SystemItem::Pause:
      return "❚❚";
    case SystemItem::Rewind:
      return "◀◀";
    case SystemItem::FastForward:
      return "▶▶";
    case SystemItem::Undo:
      return "Undo";
    case SystemItem::Redo:
      return "Redo";
    case SystemItem::PageCurl:
      return "";
    case SystemItem::FlexibleSpace:
    case SystemItem::FixedSpace:
      return "";
  }
  return "";
}

void BarButtonItem::setStyle(Style style) {
  style_ = style;
  styleButton();
  changed();
}

bool BarButtonItem::isSpace() const {
  return systemItem_ == SystemItem::FlexibleSpace || systemItem_ == SystemItem::FixedSpace;
}

void BarButtonItem::setWidth(double width) {
  width_ = width;
  changed();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view) {
  customView_ = std::move(view);
  changed();
}

void BarButtonItem::setTintColor(std::optional<Color> color) {
  tint_ = color;
  styleButton();
  changed();
}

void BarButtonItem::performAction() {
  if (!isEnabled() || !action_) return;
  std::shared_ptr<void> target;
  // With a target set, the action is skipped once the target has expired. Holding the locked
  // pointer keeps the target alive while the action runs.
  if (hasTarget_) {
    target = target_.lock();
    if (!target) return;
  }
  // Keeps the item alive while the action runs, even if the action drops the bar's reference to
  // it.
  auto self = sharedAs<BarButtonItem>();
  action_(*this);
}

std::shared_ptr<View> BarButtonItem::view() {
  if (customView_) return customView_;
  if (isSpace()) return nullptr;
  if (!button_) {
    button_ = Button::buttonWithType(Button::Type::Custom);
    // The item owns the button and the button owns the action, so the action holds the item weakly
    // to avoid a cycle.
    std::weak_ptr<BarButtonItem> weak = sharedAs<BarButtonItem>();
    button_->addAction(
        [weak](Control&, unsigned) {
          if (auto item = weak.lock()) item->performAction();
        },
        Control::kTouchUpInside);
  }
  // Restyles on every call, so values set while no button existed show up.
  styleButton();
  return button_;
}

void BarButtonItem::styleButton() {
  // Until view() makes the button, setters only store their values.
  if (!button_) return;
  const Color tint = tint_.value_or(SystemStyle::tint());
  button_->setTitle(title(), Control::kNormal);
  button_->setImage(image(), Control::kNormal);
  button_->setImageEdgeInsets(imageInsets());
  button_->setTitleColor(tint, Control::kNormal);
  button_->setTitleColor(tint.withAlpha(0.3), Control::kHighlighted);
  button_->setTitleColor(SystemStyle::disabledText(), Control::kDisabled);
  // An attributes colour replaces the tint for the normal title colour.
  if (const auto attributes = titleTextAttributes(Control::kNormal)) {
    if (attributes->color) button_->setTitleColor(*attributes->color, Control::kNormal);
  }
  const auto attributes = titleTextAttributes(Control::kNormal);
  // Font order: the attributes' font, then the bar title font for the Done style, then the bar
  // item font.
  button_->titleLabel()->setFont(attributes && attributes->font ? attributes->font
                                 : style_ == Style::Done        ? SystemStyle::barTitleFont()
                                                                : SystemStyle::barItemFont());
  button_->setEnabled(isEnabled());
  button_->sizeToFit();
  Rect frame = button_->frame();
  // A positive width_ fixes the width. Otherwise the fitted size is raised to at least 30 by 30; a
  // fitted 22 by 18 becomes 30 by 30.
  frame.size.width = width_ > 0 ? width_ : std::max(frame.size.width, 30.0);
  frame.size.height = std::max(frame.size.height, 30.0);
  button_->setFrame(frame);
}

}  // namespace pf
