/*
 * Lays out one featured-course page when its frame is set, and passes its button press to the
 * delegate with the button's tag. Setting the frame puts the button's background images on and
 * clears the label backgrounds. It then grows the content label to fit its wrapped text and moves
 * the button to sit below it.
 */
#include "app/controller/cms/detail/CmsRecommandView.h"

#include <limits>

#include "platform/graphics/Image.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

void CmsRecommandView::buttonPressed() {
  auto button = btn.lock();
  // Nothing is sent when either the delegate or the button has gone; the tag carries the page
  // index the controller gave the button.
  if (auto listener = delegate.lock(); listener && button) listener->pressedBtnWithTag(button->tag());
}

void CmsRecommandView::setFrame(const pf::Rect& frame) {
  pf::View::setFrame(frame);
  // Scale is screen height over 480: for example, 568 / 480 ≈ 1.18 turns the 12-point gap below
  // into about 14.2.
  const double scale = pf::Screen::mainScreen().bounds().height() / 480;
  const double screenScale = pf::Screen::mainScreen().scale();
  auto button = btn.lock();
  if (button) {
    button->setBackgroundImage(pf::Image::named("LGN_MAIN_login_btn_n.png", screenScale), pf::Control::kNormal);
    button->setBackgroundImage(pf::Image::named("LGN_MAIN_login_btn_p.png", screenScale), pf::Control::kHighlighted);
  }
  if (auto title = titleLabel.lock()) title->setBackgroundColor(pf::Color::clear());
  auto content = contentLabel.lock();
  if (!content) return;
  content->setBackgroundColor(pf::Color::clear());
  pf::Rect place = content->frame();
  // The height is measured at the label's current width with unlimited height and word wrapping;
  // without a font, the height from the interface file stays.
  if (content->font())
    place.size.height = pf::StringDrawing::sizeOfText(content->text().value_or(""), *content->font(),
                                                      {place.width(), std::numeric_limits<double>::infinity()},
                                                      pf::LineBreakMode::wordWrap)
                            .height;
  content->setFrame(place);
  if (!button) return;
  pf::Rect below = button->frame();
  // The button keeps its x, width and height; only its top moves, to 12 scaled points below the
  // content's bottom.
  below.origin.y = place.maxY() + 12 * scale;
  button->setFrame(below);
}

}  // namespace app
