/*
 * Gives the footer loaded from its interface file a clear background.
 */
#include "app/controller/cmn/TableFooterView.h"

namespace app {

void TableFooterView::awakeFromNib() {
  setBackgroundColor(pf::Color::clear());
  pf::View::awakeFromNib();
}

}  // namespace app
