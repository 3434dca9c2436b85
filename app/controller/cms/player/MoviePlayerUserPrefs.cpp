/*
 * Reads and writes the movie player's preferences in the standard user defaults and applies them
 * all to a player in one call. The display settings are shared and fall back to registered
 * defaults. Playback speed and captions are stored per signed-in learner under a suffixed key.
 * Each reader of a shared setting registers the defaults first, so callers need no setup order.
 */
#include "app/controller/cms/player/MoviePlayerUserPrefs.h"

#include <array>
#include <string>

#include "app/service/cmn/CommonService.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/ui/views/View.h"

namespace app {

namespace {

long moviePrefsInteger(const char* key) {
  // Reads from the standard defaults, where registered defaults also count as values.
  return pf::UserDefaults::standardUserDefaults()->integerForKey(key);
}

// A choice of the signed-in learner's own: learners sharing this desktop each keep theirs.
std::string moviePrefsLearnerKey(const char* key) {
  const auto learner = CommonService::signedInUserId();
  // With a learner signed in, the key gets a dot and the id, so "playbackSpeed" becomes
  // "playbackSpeed.42"; when signed out, the bare key is used.
  return learner ? std::string(key) + "." + *learner : std::string(key);
}

}  // namespace

void MoviePlayerUserPrefs::registerDefaultsIfNeeded() {
  auto defaults = pf::UserDefaults::standardUserDefaults();
  // The scaling key's presence stands for the whole set: if it is there, nothing is registered
  // again.
  if (defaults->stringForKey(kScalingModeKey)) return;
  defaults->registerDefaults({{kScalingModeKey, pf::Value(3)},
                              {kControlStyleKey, pf::Value(0)},
                              {kBackgroundColorKey, pf::Value(0)},
                              {kRepeatModeKey, pf::Value(0)},
                              {kUseApplicationAudioSessionKey, pf::Value(true)},
                              {kUseMovieBackgroundImageKey, pf::Value(0)}});
}

int MoviePlayerUserPrefs::scalingModeUserSetting() {
  registerDefaultsIfNeeded();
  return static_cast<int>(moviePrefsInteger(kScalingModeKey));
}

int MoviePlayerUserPrefs::controlStyleUserSetting() {
  registerDefaultsIfNeeded();
  return static_cast<int>(moviePrefsInteger(kControlStyleKey));
}

pf::Color MoviePlayerUserPrefs::backgroundColorUserSetting() {
  registerDefaultsIfNeeded();
  const std::array<pf::Color, 15> colors = {
      pf::Color::black(),          pf::Color::darkGray(), pf::Color::lightGray(), pf::Color::white(),
      pf::Color::gray(),           pf::Color::red(),      pf::Color::green(),     pf::Color::blue(),
      pf::Color::cyan(),           pf::Color::yellow(),   pf::Color::magenta(),   pf::Color::orange(),
      pf::Color::purple(),         pf::Color::brown(),    pf::Color::clear()};
  const long index = moviePrefsInteger(kBackgroundColorKey);
  // Indices outside 0 to 14, such as -1 or 15, fall back to black; 14 gives clear.
  return index >= 0 && index < static_cast<long>(colors.size()) ? colors[static_cast<size_t>(index)]
                                                                  : pf::Color::black();
}

int MoviePlayerUserPrefs::repeatModeUserSetting() {
  registerDefaultsIfNeeded();
  return static_cast<int>(moviePrefsInteger(kRepeatModeKey));
}

bool MoviePlayerUserPrefs::audioSessionUserSetting() {
  registerDefaultsIfNeeded();
  return pf::UserDefaults::standardUserDefaults()->boolForKey(kUseApplicationAudioSessionKey);
}

double MoviePlayerUserPrefs::playbackSpeedUserSetting() {
  const double stored = pf::UserDefaults::standardUserDefaults()->doubleForKey(moviePrefsLearnerKey(kPlaybackSpeedKey));
  // Comparison is exact: only a stored value equal to a listed speed is returned, so anything
  // else, such as 1.1, gives 1.
  for (const double speed : kSpeeds)
    if (speed == stored) return speed;
  return 1;
}

void MoviePlayerUserPrefs::setPlaybackSpeedUserSetting(double speed) {
  auto defaults = pf::UserDefaults::standardUserDefaults();
  defaults->setDouble(speed, moviePrefsLearnerKey(kPlaybackSpeedKey));
  // Flushed at once, so the chosen speed is written out before the method returns.
  defaults->synchronize();
}

double MoviePlayerUserPrefs::nextPlaybackSpeed(double speed) {
  for (std::size_t i = 0; i < kSpeeds.size(); ++i)
    if (kSpeeds[i] == speed) return kSpeeds[(i + 1) % kSpeeds.size()];
  return 1;
}

bool MoviePlayerUserPrefs::captionsShownUserSetting() {
  // Reads the learner's key without registering defaults.
  return pf::UserDefaults::standardUserDefaults()->boolForKey(moviePrefsLearnerKey(kCaptionsShownKey));
}

void MoviePlayerUserPrefs::setCaptionsShownUserSetting(bool shown) {
  auto defaults = pf::UserDefaults::standardUserDefaults();
  defaults->setBool(shown, moviePrefsLearnerKey(kCaptionsShownKey));
  defaults->synchronize();
}

void MoviePlayerUserPrefs::applyToMoviePlayer(pf::MoviePlayerController& player) {
  // The learner's speed and captions come first; the integer settings are then cast straight to
  // the player's enums.
  player.setPlaybackSpeed(playbackSpeedUserSetting());
  player.setCaptionsShown(captionsShownUserSetting());
  player.setScalingMode(static_cast<pf::MoviePlayerController::ScalingMode>(scalingModeUserSetting()));
  player.setControlStyle(static_cast<pf::MoviePlayerController::ControlStyle>(controlStyleUserSetting()));
  player.backgroundView()->setBackgroundColor(backgroundColorUserSetting());
  player.setRepeatMode(static_cast<pf::MoviePlayerController::RepeatMode>(repeatModeUserSetting()));
  player.setUseApplicationAudioSession(audioSessionUserSetting());
  player.setAllowsAirPlay(true);
}

}  // namespace app
