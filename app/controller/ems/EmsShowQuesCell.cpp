/*
 * Fills a cell with its row of question buttons, each wired to the given delegate.
 */
#include "app/controller/ems/EmsShowQuesCell.h"

#include "app/controller/ems/EmsShowQuesBtnView.h"
#include "app/util/ViewUtil.h"

namespace app {

void EmsShowQuesCell::initBtnViews(const std::weak_ptr<ShowQuesBtnDelegate>& delegate) {
  btnViews.clear();
  for (int i = 0; i < kButtonsPerRow; ++i) {
    auto button = ViewUtil::view<EmsShowQuesBtnView>();
    pf::Rect frame = button->frame();
    // Each button keeps its own interface-file size and sits one width right of the one before, so
    // the row spans five button widths.
    frame.origin = pf::Point(i * frame.width(), 0);
    button->setFrame(frame);
    button->delegate = delegate;
    contentView()->addSubview(button);
    btnViews.push_back(button);
  }
}

}  // namespace app
