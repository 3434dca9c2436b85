/*
 * Keeps an editable row's edit and mark state and slides its content aside for edit mode.
 * Subclasses point subViewNeedsMove at their content view before calling setIsOnEditing here.
 */
#include "app/controller/cms/detail/DownloadCell.h"

#include "platform/ui/application/Screen.h"

namespace app {

void DownloadCell::awakeFromNib() {
  pf::TableViewCell::awakeFromNib();
  isOnEditing_ = false;
  hasBeenSelected_ = false;
  setSelectionStyle(SelectionStyle::None);
}

void DownloadCell::layoutSubviews() {
  pf::TableViewCell::layoutSubviews();
  setBackgroundColor(pf::Color::clear());
}

void DownloadCell::setIsOnEditing(bool editing) {
  auto moving = subViewNeedsMove.lock();
  if (!moving) return;
  isOnEditing_ = editing;
  // Offsets are laid out for a 320-point-wide screen and scaled: on a 375-point screen the scale
  // is about 1.17, so editing moves the view to x 58.6 and narrows it to 257.8.
  const double scale = pf::Screen::mainScreen().bounds().width() / 320;
  pf::Rect frame = moving->frame();
  frame.origin.x = editing ? 50 * scale : 0;
  frame.size.width = (editing ? 220 : 270) * scale;
  pf::View::animateWithDuration(0.5, [moving, frame] { moving->setFrame(frame); });
}

}  // namespace app
