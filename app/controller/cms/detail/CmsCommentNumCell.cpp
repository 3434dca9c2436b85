/*
 * Fills the reply-count cell once it is loaded from its interface file: the face gets the avatar
 * placeholder at the main screen's scale, the label a sample phrase, and the background image is
 * cleared.
 */
#include "app/controller/cms/detail/CmsCommentNumCell.h"

#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

void CmsCommentNumCell::awakeFromNib() {
  pf::TableViewCell::awakeFromNib();
  if (auto face = leftImg.lock()) face->setImage(pf::Image::named("CMN_NAVI_avatar.png", pf::Screen::mainScreen().scale()));
  if (auto phrase = numPhrase.lock()) phrase->setText(std::string("12条回复"));
  if (auto background = bgImg.lock()) background->setImage(nullptr);
}

}  // namespace app
