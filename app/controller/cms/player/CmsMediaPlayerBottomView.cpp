/*
 * Keeps the bar's play state and sets the play button's pictures from it. It also writes the speed
 * title and shows or dims the captions button. Every control action goes to the weakly held
 * delegate: the play button sends the stored state, and the slider sends its current value. A
 * single touch in the left strip acts as the play button. awakeFromNib sizes the slider between
 * the two time labels and applies any state set before the outlets were connected.
 */
#include "app/controller/cms/player/CmsMediaPlayerBottomView.h"

#include <cstdio>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/views/Label.h"

namespace app {

namespace {

// Sets the normal and highlighted pictures at the screen's scale.
void cmsBottomButtonPictures(pf::Button& button, const char* normal, const char* highlighted) {
  const double scale = pf::Screen::mainScreen().scale();
  button.setImage(pf::Image::named(normal, scale), pf::Control::kNormal);
  button.setImage(pf::Image::named(highlighted, scale), pf::Control::kHighlighted);
}

}  // namespace

void CmsMediaPlayerBottomView::setCurrentPlayState(int state) {
  // The state is stored even when the button is not connected yet, so awakeFromNib can apply it
  // later.
  currentPlayState_ = state;
  auto button = playBtn.lock();
  if (!button) return;
  // Any value other than kPlaying or kHalted is stored but leaves the pictures unchanged.
  if (state == kPlaying) cmsBottomButtonPictures(*button, "CMS_VPLY_video_pause_n.png", "CMS_VPLY_video_pause_p.png");
  if (state == kHalted) cmsBottomButtonPictures(*button, "CMS_VPLY_play_n.png", "CMS_VPLY_play_p.png");
}

// The slider runs from its own left edge to 10 points short of the remaining time.
void CmsMediaPlayerBottomView::awakeFromNib() {
  pf::View::awakeFromNib();
  auto slider = progressSlider.lock();
  auto start = startTimeLabel.lock();
  auto end = endTimeLabel.lock();
  if (!slider || !start || !end) return;
  pf::Rect frame = slider->frame();
  // The slider keeps its own x position and gets the gap between the labels less 10: a start label
  // ending at 60 and an end label starting at 260 give a width of 190.
  frame.size.width = end->frame().minX() - start->frame().maxX() - 10;
  slider->setFrame(frame);
  // Applies the pictures for a state that was stored before the nib connected the button.
  setCurrentPlayState(currentPlayState_);
}

std::string CmsMediaPlayerBottomView::speedText(double speed) {
  char text[16];
  // %g drops trailing zeros: 1.0 gives "1x", 1.25 gives "1.25x", 0.5 gives "0.5x". snprintf
  // truncates anything longer than the 16-byte buffer.
  std::snprintf(text, sizeof text, "%gx", speed);
  return text;
}

void CmsMediaPlayerBottomView::setSpeed(double speed) {
  if (auto button = speedBtn.lock()) button->setTitle(speedText(speed), pf::Control::kNormal);
}

void CmsMediaPlayerBottomView::setCaptions(bool offered, bool shown) {
  auto button = captionBtn.lock();
  if (!button) return;
  button->setHidden(!offered);
  // The button is hidden when the video has no captions. When offered, it is full white while
  // captions show and white at 45% alpha while they are off.
  button->setTitleColor(shown ? pf::Color::white() : pf::Color::white().withAlpha(0.45), pf::Control::kNormal);
}

void CmsMediaPlayerBottomView::speedBtnPressed() {
  // The delegate is held weakly, so a press after its owner is gone does nothing.
  if (auto delegate = bottomDelegate.lock()) delegate->speedButtonPressed();
}

void CmsMediaPlayerBottomView::captionBtnPressed() {
  if (auto delegate = bottomDelegate.lock()) delegate->captionButtonPressed();
}

void CmsMediaPlayerBottomView::playBtnPressed() {
  // Sends the state the button currently shows; the delegate plays on kHalted and pauses on
  // kPlaying.
  if (auto delegate = bottomDelegate.lock()) delegate->playButtonPressedWithState(currentPlayState_);
}

void CmsMediaPlayerBottomView::progressSliderValueChanging() {
  auto slider = progressSlider.lock();
  if (auto delegate = bottomDelegate.lock(); delegate && slider)
    delegate->progressSliderValueChangingWithValue(slider->value());
}

void CmsMediaPlayerBottomView::progressSliderValueChange() {
  auto slider = progressSlider.lock();
  if (auto delegate = bottomDelegate.lock(); delegate && slider)
    delegate->progressSliderValueChangeWithValue(slider->value());
}

void CmsMediaPlayerBottomView::touchesBegan(const pf::TouchSet& touches, const pf::Event* event) {
  // Only a touch set holding exactly one touch is checked against the strip.
  if (touches.size() < 2 && !touches.empty()) {
    const pf::Point at = touches.front()->locationInView(this);
    // The touch must be strictly right of x 0, left of 65 and within the bar's height: (30, 10) on
    // a 44-point bar plays or pauses. The return skips the base class, so the touch goes no
    // further.
    if (at.x > 0 && at.x < kPlayTouchWidth && at.y >= 0 && at.y < bounds().height()) return playBtnPressed();
  }
  // Multi-finger touches and touches outside the strip go on to the base view.
  pf::View::touchesBegan(touches, event);
}

}  // namespace app
