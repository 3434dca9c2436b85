/*
 * The topic list dequeues this cell by kReuseIdentifier and locks its weak titleLabel before
 * setting the text.
 */
#pragma once
// One topic row: its title.

#include <memory>

#include "app/Namespace.h"
#include "platform/ui/views/TableViewCell.h"

namespace pf {
class Label;
}

namespace app {

class BlgTopicCell : public pf::TableViewCell {
  PF_OBJECT(BlgTopicCell, pf::TableViewCell)

  static constexpr char kReuseIdentifier[] = "BlgTopicCell";

  std::weak_ptr<pf::Label> titleLabel;
};

}  // namespace app
