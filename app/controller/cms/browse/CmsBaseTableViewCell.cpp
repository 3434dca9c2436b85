/*
 * Clears the cell's background colour once the interface file has loaded it.
 */
#include "app/controller/cms/browse/CmsBaseTableViewCell.h"

namespace app {

void CmsBaseTableViewCell::awakeFromNib() {
  pf::TableViewCell::awakeFromNib();
  setBackgroundColor(pf::Color::clear());
}

}  // namespace app
