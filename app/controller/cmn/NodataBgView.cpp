/*
 * Lays out the empty-list picture and label once the view is added: both are centred across the
 * parent, and the picture is raised so the pair ends just below the parent's middle.
 */
#include "app/controller/cmn/NodataBgView.h"

#include "platform/ui/application/Screen.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

void NodataBgView::didMoveToSuperview() {
  pf::View::didMoveToSuperview();
  auto parent = superview();
  auto image = centerImageView.lock();
  auto label = centerLabel.lock();
  // Without a parent, or without either outlet, nothing is moved.
  if (!parent || !image || !label) return;
  const double w = parent->frame().width(), h = parent->frame().height();
  const pf::Rect imageFrame = image->frame(), labelFrame = label->frame();
  // For example, with a parent 480 high, a picture 100 high and a label 20 high, top is 240 - 120
  // = 120.
  const double top = h * 0.5 - (imageFrame.height() + labelFrame.height());
  image->setFrame(pf::Rect(w * 0.5 - imageFrame.width() * 0.5, top, imageFrame.width(), imageFrame.height()));
  // The gap is 5 points on a 480-high screen and scales with the screen height: 10 on a 960-high
  // screen. In the example above, the label then sits at y 225.
  const double gap = pf::Screen::mainScreen().bounds().height() / 480 * 5;
  label->setFrame(pf::Rect(w * 0.5 - labelFrame.width() * 0.5, top + gap + imageFrame.height(),
                           labelFrame.width(), labelFrame.height()));
}

}  // namespace app
