/*
 * Sets a follow button's look from one flag. The normal art, pressed art and title are chosen
 * together by the same condition, so a button never mixes the followed and unfollowed looks.
 */
#include "app/controller/blg/feeds/BlgAttentionButton.h"

#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/Button.h"

namespace app {

void BlgAttentionButton::show(pf::Button& button, bool following) {
  // Both images load at the main screen's scale.
  const double scale = pf::Screen::mainScreen().scale();
  const char* normal = following ? "BLG_UINF_cancel_attention_btn_n.png" : "BLG_UINF_attention_n.png";
  const char* pressed = following ? "BLG_UINF_cancel_attention_btn_p.png" : "BLG_UINF_attention_btn_p.png";
  button.setBackgroundImage(pf::Image::named(normal, scale), pf::Control::kNormal);
  button.setBackgroundImage(pf::Image::named(pressed, scale), pf::Control::kHighlighted);
  button.setTitle(following ? "取消关注" : "加关注", pf::Control::kNormal);
}

}  // namespace app
