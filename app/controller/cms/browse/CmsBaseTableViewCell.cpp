#include "app/controller/cms/browse/CmsBaseTableViewCell.h"

void CmsBaseTableViewCell::awakeFromNib() {
  pf::TableViewCell::awakeFromNib();
  setBackgroundColor(pf::Color::clear());
}
