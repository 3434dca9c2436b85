#pragma once
// A unit row of a course not selected: its icon and name only. Loaded from its interface file.

#include <memory>

#include "app/Namespace.h"
#include "platform/ui/views/TableViewCell.h"

namespace pf {
class ImageView;
class Label;
}  // namespace pf

namespace app {

class CmsStudyUnSelCell : public pf::TableViewCell {
  PF_OBJECT(CmsStudyUnSelCell, pf::TableViewCell)

  std::weak_ptr<pf::ImageView> icon;
  std::weak_ptr<pf::Label> sectionName;
};

}  // namespace app
