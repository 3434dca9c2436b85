#pragma once
// The comment detail's bar of reply, forward and share buttons; built at load, never placed on screen.

#include <memory>

#include "app/Namespace.h"
#include "platform/ui/views/View.h"

namespace pf {
class Button;
class ImageView;
class Label;
}  // namespace pf

namespace app {

class CmsCommentDetailBottomBar : public pf::View {
  PF_OBJECT(CmsCommentDetailBottomBar, pf::View)

  std::weak_ptr<pf::Button> reply;
  std::weak_ptr<pf::Button> transmit;
  std::weak_ptr<pf::Button> share;
};

}  // namespace app
