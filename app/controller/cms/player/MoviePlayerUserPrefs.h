#pragma once

#include "app/Namespace.h"
// The movie player's preferences, read from the user defaults. Each reader registers the defaults
// first when none are there yet (scaling to fill, no controls, black, no repeat, the application's
// audio session).
//
// Thread-safe, as the user defaults are.

#include <array>
#include <memory>

namespace pf {
class Color;
class MoviePlayerController;
}  // namespace pf

namespace app {

class MoviePlayerUserPrefs {
 public:
  static constexpr char kScalingModeKey[] = "scalingMode";
  static constexpr char kControlStyleKey[] = "controlStyle";
  static constexpr char kBackgroundColorKey[] = "backgroundColor";
  static constexpr char kRepeatModeKey[] = "repeatMode";
  static constexpr char kUseApplicationAudioSessionKey[] = "useApplicationAudioSession";
  static constexpr char kUseMovieBackgroundImageKey[] = "useMovieBackgroundImage";
  // The learner's own choices, kept across units and launches; each signed-in learner keeps his own.
  static constexpr char kPlaybackSpeedKey[] = "playbackSpeed";
  static constexpr char kCaptionsShownKey[] = "captionsShown";
  // The speeds the player's bar offers, in the order a press steps through them.
  static constexpr std::array<double, 6> kSpeeds{0.5, 0.75, 1, 1.25, 1.5, 2};

  static int scalingModeUserSetting();
  static int controlStyleUserSetting();
  // The colour index read, as a colour: black, dark grey, light grey, white, grey, red, green, blue,
  // cyan, yellow, magenta, orange, purple, brown, clear (0 to 14); black outside them.
  static pf::Color backgroundColorUserSetting();
  static int repeatModeUserSetting();
  static bool audioSessionUserSetting();
  // One of kSpeeds; 1 when none was chosen or what is stored is not one of them.
  static double playbackSpeedUserSetting();
  static void setPlaybackSpeedUserSetting(double speed);
  // The speed after the given one in kSpeeds (after the last, the first).
  static double nextPlaybackSpeed(double speed);
  // Off until the learner turns them on.
  static bool captionsShownUserSetting();
  static void setCaptionsShownUserSetting(bool shown);
  // Sets the five values and the learner's speed and captions on the player and allows AirPlay.
  static void applyToMoviePlayer(pf::MoviePlayerController& player);

 private:
  static void registerDefaultsIfNeeded();
};

}  // namespace app
