/*
 * Passes the follow button's tap to the list with this cell, and paints the button for a given
 * follow state through BlgAttentionButton.
 */
#include "app/controller/blg/feeds/MyAttentionCell.h"

#include "app/controller/blg/feeds/BlgAttentionButton.h"
#include "app/controller/blg/feeds/BlgAttentionCellDelegate.h"
#include "platform/ui/controls/Button.h"

namespace app {

void MyAttentionCell::attentionBtnTapped() {
  // With no live delegate, the tap does nothing.
  if (auto delegate = attentionDelegate.lock()) delegate->attentionBtnPressedWithCell(*this);
}

void MyAttentionCell::updateAttentionBtnState(bool following) {
  if (auto button = attentionBtn.lock()) BlgAttentionButton::show(*button, following);
}

}  // namespace app
