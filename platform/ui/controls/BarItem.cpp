/*
 * Stores what bar items share. Each setter calls changed() so the showing bar lays out again, and
 * title and image changes are also reported to ChangeObservers under their names.
 */
#include "platform/ui/controls/BarItem.h"

#include "platform/runtime/ChangeObservers.h"

namespace pf {

void BarItem::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  changed();
  ChangeObservers::didChange(*this, "title");
}

void BarItem::setImage(std::shared_ptr<const Image> image) {
  image_ = std::move(image);
  changed();
  ChangeObservers::didChange(*this, "image");
}

void BarItem::setImageInsets(EdgeInsets insets) {
  imageInsets_ = insets;
  changed();
}

void BarItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  changed();
}

void BarItem::setTitleTextAttributes(TitleAttributes attributes, unsigned state) {
  titleAttributes_[state] = std::move(attributes);
  changed();
}

// Looks up the exact state, then state 0, then answers nothing. With only state 0 set, every state
// gets those attributes.
std::optional<BarItem::TitleAttributes> BarItem::titleTextAttributes(unsigned state) const {
  if (auto it = titleAttributes_.find(state); it != titleAttributes_.end()) return it->second;
  if (auto it = titleAttributes_.find(0); it != titleAttributes_.end()) return it->second;
  return std::nullopt;
}

void BarItem::changed() {
  // Does nothing until a bar has set a handler.
  if (changed_) changed_();
}

}  // namespace pf
