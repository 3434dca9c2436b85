#pragma once
// The video player's bottom bar: play/pause button, elapsed and remaining time, the progress
// slider, the speed (its button reads the speed, "1.25x") and the captions button (shown only for a
// video that has captions, bright while they show). Its play state says what the button shows: 0 playback runs (pause pictures), 1 playback is
// halted (play pictures). A single touch on the bar's first 65 points acts as the play button, so a
// thumb near the edge still reaches it.
//
// Main thread only.

#include <memory>
#include <string>

#include "app/Namespace.h"
#include "app/controller/cms/player/CmsMediaPlayerBottomViewDelegate.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/ui/views/View.h"

namespace pf {
class Button;
class Label;
class Slider;
}  // namespace pf

namespace app {

class CmsMediaPlayerBottomView : public pf::View {
  PF_OBJECT(CmsMediaPlayerBottomView, pf::View)

  static constexpr int kPlaying = 0;
  static constexpr int kHalted = 1;
  static constexpr double kPlayTouchWidth = 65;

  std::weak_ptr<CmsMediaPlayerBottomViewDelegate> bottomDelegate;
  std::weak_ptr<pf::Button> playBtn;
  std::weak_ptr<pf::Label> startTimeLabel;
  std::weak_ptr<pf::Label> endTimeLabel;
  std::weak_ptr<pf::Slider> progressSlider;
  std::weak_ptr<pf::Button> speedBtn;
  std::weak_ptr<pf::Button> captionBtn;

  int currentPlayState() const { return currentPlayState_; }
  void setCurrentPlayState(int state);
  void setSpeed(double speed);
  // offered: the video has captions; shown: they are on.
  void setCaptions(bool offered, bool shown);
  // "0.5x", "1x", "1.25x".
  static std::string speedText(double speed);

  void awakeFromNib() override;
  void playBtnPressed();
  void progressSliderValueChanging();
  void progressSliderValueChange();
  void speedBtnPressed();
  void captionBtnPressed();
  void touchesBegan(const pf::TouchSet& touches, const pf::Event* event) override;

 private:
  int currentPlayState_ = kHalted;
};

}  // namespace app
