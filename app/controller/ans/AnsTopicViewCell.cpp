/*
 * Rows show no highlight when tapped after loading from their interface file.
 */
#include "app/controller/ans/AnsTopicViewCell.h"

namespace app {

void AnsTopicViewCell::awakeFromNib() {
  pf::TableViewCell::awakeFromNib();
  setSelectionStyle(SelectionStyle::None);
}

}  // namespace app
