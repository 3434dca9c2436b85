#pragma once
// A plain course-module cell whose interface file leaves it without a background colour.

#include "app/Namespace.h"
#include "platform/ui/views/TableViewCell.h"

namespace app {

class CmsBaseTableViewCell : public pf::TableViewCell {
  PF_OBJECT(CmsBaseTableViewCell, pf::TableViewCell)

  void awakeFromNib() override;
};

}  // namespace app
