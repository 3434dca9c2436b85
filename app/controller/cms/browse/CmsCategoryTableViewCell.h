#pragma once
// A category row without sub-categories, and the "全部课程" row of a panel: a name alone.

#include <memory>

#include "app/Namespace.h"
#include "platform/ui/views/TableViewCell.h"

namespace pf {
class Label;
}

namespace app {

class CmsCategoryTableViewCell : public pf::TableViewCell {
  PF_OBJECT(CmsCategoryTableViewCell, pf::TableViewCell)

  static constexpr char kReuseIdentifier[] = "Cell";
  static constexpr char kRootReuseIdentifier[] = "RootCell";

  std::weak_ptr<pf::Label> titleLabel;
};

}  // namespace app
