/*
 * Passes the volume strip's slider moves and touch starts to its owner through weak references; a
 * call is dropped silently once the owner is gone, or, for slider moves, the slider.
 */
#include "app/controller/cms/player/CmsMediaPlayerVolumeView.h"

#include "platform/ui/controls/Slider.h"

namespace app {

void CmsMediaPlayerVolumeView::volumeSliderValueChanging() {
  auto slider = volumeSlider.lock();
  if (auto delegate = volumeDelegate.lock(); delegate && slider) delegate->setSystemVolume(slider->value());
}

void CmsMediaPlayerVolumeView::touchesBegan(const pf::TouchSet& touches, const pf::Event* event) {
  if (auto delegate = volumeDelegate.lock()) delegate->touchBeginVolumeView();
  pf::View::touchesBegan(touches, event);
}

}  // namespace app
