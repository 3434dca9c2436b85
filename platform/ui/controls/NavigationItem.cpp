/*
 * Holds what the bar shows for one navigation level. Every setter stores its value and then calls
 * the change handler, if one is set, so the bar showing the item can relayout. The single-item
 * setters wrap the item in a one-element vector, or an empty one for null, and go through the list
 * setters.
 */
#include "platform/ui/controls/NavigationItem.h"

#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/views/View.h"

namespace pf {

NavigationItem::NavigationItem() = default;

NavigationItem::NavigationItem(std::optional<std::string> title) : title_(std::move(title)) {}

void NavigationItem::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  changed();
}

void NavigationItem::setPrompt(std::optional<std::string> prompt) {
  prompt_ = std::move(prompt);
  changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
  // The old title view leaves its superview only when a different view replaces it; setting the
  // same view again keeps it where it is.
  if (titleView_ && titleView_ != view) titleView_->removeFromSuperview();
  titleView_ = std::move(view);
  changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
  backItem_ = std::move(item);
  changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool animated) {
  (void)animated;
  hidesBackButton_ = hides;
  changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const {
  // Reads the front of the list, so it follows whatever the list setter stored last.
  return left_.empty() ? nullptr : left_.front();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
  // A null item clears the whole left list, not just its first entry.
  setLeftBarButtonItems(item ? std::vector{std::move(item)} : std::vector<std::shared_ptr<BarButtonItem>>{},
                        animated);
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
  (void)animated;
  left_ = std::move(items);
  changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const {
  return right_.empty() ? nullptr : right_.front();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
  // As on the left, a null item empties the right list.
  setRightBarButtonItems(item ? std::vector{std::move(item)} : std::vector<std::shared_ptr<BarButtonItem>>{},
                         animated);
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items,
                                            bool animated) {
  (void)animated;
  right_ = std::move(items);
  changed();
}

void NavigationItem::changed() {
  // Until a bar installs a handler, changes only update the stored fields.
  if (changed_) changed_();
}

}  // namespace pf
