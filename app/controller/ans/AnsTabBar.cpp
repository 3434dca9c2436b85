/*
 * Drives the Q&A action bar's button states from tags alone. awakeFromNib collects the main
 * buttons and makes the first one current. Touch-down, cancel and completed-tap actions change the
 * companions of an item, and a completed tap reports the item's index to the delegate.
 */
#include "app/controller/ans/AnsTabBar.h"

#include "app/controller/ans/AnsTabBarDelegate.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"

namespace app {

std::shared_ptr<pf::Button> AnsTabBar::buttonWithTag(int tag) {
  return std::dynamic_pointer_cast<pf::Button>(viewWithTag(tag));
}

// Tags are scanned as 103, 203, 303 and so on, stopping at the first missing one. If 103 and 203
// exist but 303 does not, there are two items.
void AnsTabBar::awakeFromNib() {
  pf::View::awakeFromNib();
  items.clear();
  for (int tag = kFirstItemTag;; tag += 100) {
    auto item = buttonWithTag(tag);
    if (!item) break;
    items.push_back(item);
  }
  setCurrentItemTag(kFirstItemTag);
}

void AnsTabBar::setItemTitle(const std::string& title, int index) {
  // Index 0 maps to tag 102, the companion two below main button 103.
  auto companion = buttonWithTag(index * 100 + 102);
  if (!companion) return;
  for (unsigned state : {pf::Control::kNormal, pf::Control::kHighlighted, pf::Control::kSelected})
    companion->setTitle(title, state);
}

// Companions have tags one to three below the main button, and missing ones are skipped. A state
// of 0 clears both highlighted and selected.
void AnsTabBar::changeSubItemsStateOfItem(pf::Button& item, int state) {
  for (int offset = 1; offset <= 3; ++offset) {
    auto companion = buttonWithTag(item.tag() - offset);
    if (!companion) continue;
    companion->setHighlighted(state == kStateHighlighted);
    companion->setSelected(state == kStateSelected);
  }
}

void AnsTabBar::setCurrentItemTag(int tag) {
  currentItemTag_ = tag;
  // The current item's companions are left as they are; only the other items are reset.
  for (const auto& item : items)
    if (item->tag() != tag) changeSubItemsStateOfItem(*item, kStateNormal);
}

void AnsTabBar::clearSelection() {
  for (const auto& item : items) changeSubItemsStateOfItem(*item, kStateNormal);
}

void AnsTabBar::itemTouchDown(const pf::ObjectPtr& sender) {
  auto item = std::dynamic_pointer_cast<pf::Button>(sender);
  // Only the current item highlights on touch-down.
  if (item && item->tag() == currentItemTag_) changeSubItemsStateOfItem(*item, kStateHighlighted);
}

void AnsTabBar::touchCanceled(const pf::ObjectPtr& sender) {
  if (auto item = std::dynamic_pointer_cast<pf::Button>(sender))
    changeSubItemsStateOfItem(*item, kStateSelected);
}

void AnsTabBar::selectedItem(const pf::ObjectPtr& sender) {
  auto item = std::dynamic_pointer_cast<pf::Button>(sender);
  if (!item) return;
  if (item->tag() != currentItemTag_) setCurrentItemTag(item->tag());
  // This is the main button's own state, read before the companions are changed.
  const bool highlighted = item->isHighlighted();
  changeSubItemsStateOfItem(*item, kStateSelected);
  auto listener = delegete.lock();
  if (!listener) return;
  // For example, tag 203 gives 203 / 100 - 1 = 1.
  const int index = currentItemTag_ / 100 - 1;
  if (highlighted)
    listener->ansTabBarDidSelectedItemAtIndex(index);
  else
    listener->ansTabBarDidDeSelectedItemAtIndex(index);
}

}  // namespace app
