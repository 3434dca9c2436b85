/*
 * Reports a tap's paper position to a live delegate, ignoring position zero.
 */
#include "app/controller/ems/EmsShowQuesBtnView.h"

namespace app {

void EmsShowQuesBtnView::bgBtnClick() {
  if (auto target = delegate.lock(); target && position > 0) target->showQuesWithNo(position);
}

}  // namespace app
