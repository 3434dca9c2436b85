#pragma once
// A reply count line (outlets only; the comment detail uses CmsCommentNumCell).

#include <memory>

#include "app/Namespace.h"
#include "platform/ui/views/TableViewCell.h"

namespace pf {
class Button;
class ImageView;
class Label;
}  // namespace pf

namespace app {

class CmsCommentReplyQtyCell : public pf::TableViewCell {
  PF_OBJECT(CmsCommentReplyQtyCell, pf::TableViewCell)

  std::weak_ptr<pf::Label> replyQty;
  std::weak_ptr<pf::Label> replyPhrase;
  std::weak_ptr<pf::ImageView> replyQtyBgImg;
};

}  // namespace app
