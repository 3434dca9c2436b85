/*
 * Drives a MovieDecoding from the main thread and turns what it reports into the player's states,
 * load states and notifications. prepareToPlay makes the decoding with a listener whose callbacks
 * hold only a weak reference and come back as opened, showDuePicture, addCaptions and failed. Time
 * lives in clock_, which setRate runs or holds: held() stops it while a stream is stalled or while
 * the picture of a jump is awaited, and once sound is open the clock follows what the device has
 * played. A repeating tick timer takes the picture due at the clock's time and checks for stalls.
 * A one-shot edge timer fires when the clock reaches the end, or the start when seeking back.
 */
#include "platform/media/MoviePlayerController.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/AudioTempo.h"
#include "platform/media/MovieDecoding.h"
#include "platform/media/MovieView.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/ui/views/View.h"

namespace pf {

namespace {

// Made on first use, so configureDuration works before any player exists; every read and write of
// the table takes this lock.
std::mutex& configuredMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, double>& configured() {
  static std::map<std::string, double> durations;
  return durations;
}

// Shared by all players and read once in each prepareToPlay, so a change reaches only decodings
// made after it.
std::atomic<double>& streamTimeout() {
  static std::atomic<double> seconds{30};
  return seconds;
}

// How far short of the end the clock may be when the end is reached.
constexpr double kEdgeTolerance = 1e-3;
// No screen shows more than 120 pictures a second.
constexpr double kShortestTick = 1.0 / 120;

std::optional<double> configuredDuration(const std::string& url) {
  std::lock_guard lock(configuredMutex());
  if (auto it = configured().find(url); it != configured().end()) return it->second;
  return std::nullopt;
}

}  // namespace

MoviePlayerController::MoviePlayerController() = default;

MoviePlayerController::MoviePlayerController(std::string contentURL) : contentURL_(std::move(contentURL)) {}

// The timer callbacks hold only a weak reference and would do nothing; invalidating them stops
// them firing at all.
MoviePlayerController::~MoviePlayerController() {
  if (edgeTimer_) edgeTimer_->invalidate();
  if (tickTimer_) tickTimer_->invalidate();
}

// A length that is 0, negative, infinite or NaN removes the entry; NaN fails seconds > 0 and lands
// in the erase too.
void MoviePlayerController::configureDuration(const std::string& url, double seconds) {
  std::lock_guard lock(configuredMutex());
  if (seconds > 0 && std::isfinite(seconds)) {
    configured()[url] = seconds;
  } else {
    configured().erase(url);
  }
}

// Invalid values are ignored, keeping the previous timeout.
void MoviePlayerController::setStreamTimeout(double seconds) {
  if (seconds > 0 && std::isfinite(seconds)) streamTimeout() = seconds;
}

// stop runs first, while the old decoding and duration still exist, so its moveTo(0) seeks the old
// movie. Everything learned from the opening is then reset, so the next prepareToPlay starts
// fresh. Destroying decoding_ means its listener is not called again.
void MoviePlayerController::setContentURL(std::string url) {
  if (url == contentURL_) return;
  if (state_ != PlaybackState::Stopped) stop();
  contentURL_ = std::move(url);
  decoding_.reset();
  prepared_ = false;
  loading_ = false;
  stalled_ = false;
  awaitingPicture_ = false;
  duration_ = 0;
  captions_ = {};
  turn_ = {};
  movieWidth_ = movieHeight_ = 0;
  pixelAspect_ = 1;
  toldPictureSize_ = {};
  soundAlone_ = false;
  cover_ = {};
  clock_.setTime(0);
  loadState_ = kLoadStateUnknown;
  if (view_) {
    view_->clear();
    view_->setCaption({});
  }
}

std::string MoviePlayerController::localPath() const {
  constexpr std::string_view scheme = "file://";
  if (contentURL_.rfind(scheme, 0) == 0) return contentURL_.substr(scheme.size());
  if (!contentURL_.empty() && contentURL_.front() == '/') return contentURL_;
  return {};
}

// Calls while loading or after opening do nothing. Each callback locks a weak reference, so a
// controller released before the decoding reports is skipped.
void MoviePlayerController::prepareToPlay() {
  if (prepared_ || loading_) return;
  loading_ = true;
  std::weak_ptr<MoviePlayerController> weak = weakSelf();
  MovieDecoding::Listener listener;
  listener.opened = [weak](const MovieDecoding::Movie& movie) {
    auto self = weak.lock();
    if (!self) return;
    // At 1x the tick timer runs between 10 and 60 times a second; a reported interval of 0 or
    // 1/120 becomes 1/60.
    self->frameInterval_ = std::clamp(movie.frameInterval, 1.0 / 60, 0.1);
    self->turn_ = movie.turn;
    self->soundAlone_ = !movie.hasPictures;
    self->cover_ = movie.cover;
    self->movieWidth_ = movie.width;
    self->movieHeight_ = movie.height;
    self->pixelAspect_ = movie.pixelAspect;
    if (self->view_) {
      self->view_->setTurn(movie.turn);
      if (self->soundAlone_) self->view_->showSoundAlone(self->cover_);
    }
    // tellPictureSize needs the size and soundAlone_ set above, and opened needs soundAlone_ to
    // decide whether a picture is awaited.
    self->tellPictureSize();
    self->opened(movie.duration);
  };
  listener.picturesArrived = [weak] {
    if (auto self = weak.lock()) self->showDuePicture();
  };
  // The cues are gathered into one Captions, so addCaptions shows the whole batch at once and
  // notifies only for the first batch.
  listener.captionsArrived = [weak](const std::vector<Captions::Cue>& cues) {
    auto self = weak.lock();
    if (!self) return;
    Captions more;
    for (const auto& cue : cues) more.add(cue);
    self->addCaptions(more);
  };
  listener.failed = [weak](const std::string& why) {
    if (auto self = weak.lock()) self->failed(why);
  };
  decoding_ = std::make_unique<MovieDecoding>(contentURL_, streamTimeout().load(), std::move(listener));
}

// A configured length overrides the container's, and a length that is not positive fails the
// opening. The start is clamped into the movie: 90 in a 60-second movie starts at 60.
void MoviePlayerController::opened(double containerLength) {
  loading_ = false;
  const double length = configuredDuration(contentURL_).value_or(containerLength);
  if (!(length > 0)) return failed("the movie does not say how long it is");
  duration_ = length;
  const double start = std::clamp(initialPlaybackTime_, 0.0, duration_);
  clock_.setTime(start);
  awaitingPicture_ = !soundAlone_;
  clock_.setAudioRate(speed_);
  decoding_->setTempo(speed_);
  // The tempo takes effect only from the next seek, so a seek is needed to start away from 0 or to
  // stretch the sound for a speed other than 1.
  if (start > 0 || speed_ != 1) decoding_->seek(start);
  // The sound stays paused until setRate gives it speed_; from then on the clock reads the
  // device's heard seconds.
  if (auto* audio = decoding_->audio()) {
    audio->setGain(MusicPlayerController::applicationMusicPlayer().volume());
    audio->setPaused(true);
    clock_.followAudio([audio] { return audio->heardSeconds(); });
  }
  prepared_ = true;
  setLoadState(kLoadStatePlayable | kLoadStatePlaythroughOK);
  post(kDurationAvailableNotification);
  post(kIsPreparedToPlayDidChangeNotification);
  // A play() asked for before preparation is carried out here, once.
  if (playWhenPrepared_) {
    playWhenPrepared_ = false;
    play();
  }
}

// setRate(0) runs while the decoding still exists, so it pauses the sound. The edge timer is
// dropped so no end is reached after the error, and destroying the decoding makes a later play()
// prepare from scratch.
void MoviePlayerController::failed(const std::string& why) {
  Log::write("movie player: " + contentURL_ + ": " + why);
  loading_ = false;
  playWhenPrepared_ = false;
  if (prepared_) {
    setRate(0);
    if (edgeTimer_) edgeTimer_->invalidate();
    edgeTimer_.reset();
    if (state_ != PlaybackState::Stopped) setState(PlaybackState::Stopped);
  }
  prepared_ = false;
  stalled_ = false;
  decoding_.reset();
  loadState_ = kLoadStateUnknown;
  finish(FinishReason::PlaybackError, why);
}

void MoviePlayerController::play() {
  if (!prepared_) {
    playWhenPrepared_ = true;
    return prepareToPlay();
  }
  if (state_ == PlaybackState::Playing) return;
  if (currentPlaybackTime() >= duration_) moveTo(0);  // played to the end: from the start again
  setRate(speed_);
  setState(PlaybackState::Playing);
}

void MoviePlayerController::pause() {
  playWhenPrepared_ = false;
  if (!prepared_ || state_ == PlaybackState::Paused) return;
  setRate(0);
  setState(PlaybackState::Paused);
}

// The rewind happens only when prepared, since before opening there is no duration to seek in.
void MoviePlayerController::stop() {
  playWhenPrepared_ = false;
  setRate(0);
  if (prepared_) moveTo(0);
  if (state_ != PlaybackState::Stopped) setState(PlaybackState::Stopped);
}

void MoviePlayerController::beginSeekingForward() {
  if (!prepared_) return;
  setRate(kSeekRate);
  setState(PlaybackState::SeekingForward);
}

// Pictures decode forward only, so tick seeks again as the clock runs back.
void MoviePlayerController::beginSeekingBackward() {
  if (!prepared_) return;
  setRate(-kSeekRate);
  setState(PlaybackState::SeekingBackward);
}

void MoviePlayerController::endSeeking() {
  if (state_ != PlaybackState::SeekingForward && state_ != PlaybackState::SeekingBackward) return;
  moveTo(currentPlaybackTime());  // the pictures jump to where seeking stopped
  setRate(speed_);
  setState(PlaybackState::Playing);
}

// A speed that is not finite falls back to 1, and others are clamped to the range AudioTempo can
// stretch. speed_ is kept even without a decoding; opened applies it.
void MoviePlayerController::setPlaybackSpeed(double speed) {
  speed = std::isfinite(speed) ? std::clamp(speed, AudioTempo::kSlowest, AudioTempo::kFastest) : 1.0;
  if (speed == speed_) return;
  speed_ = speed;
  clock_.setAudioRate(speed);
  if (!decoding_) return;
  // The sound waiting was stretched for the old speed: it is made again from where the movie is.
  decoding_->setTempo(speed);
  if (prepared_) moveTo(currentPlaybackTime());
  if (state_ == PlaybackState::Playing) setRate(speed);
}

// An empty set changes nothing; the notification goes out only when the first cues arrive.
void MoviePlayerController::addCaptions(const Captions& captions) {
  if (captions.empty()) return;
  const bool first = captions_.empty();
  captions_.add(captions);
  showCaption();
  if (first) post(kCaptionsAvailableNotification);
}

void MoviePlayerController::setCaptionsShown(bool shown) {
  captionsShown_ = shown;
  showCaption();
}

// Showing captions makes the view if needed, so the text has somewhere to go; hidden captions
// clear it.
void MoviePlayerController::showCaption() {
  if (!view_ && !captionsShown_) return;
  view();
  view_->setCaption(captionsShown_ ? captions_.textAt(currentPlaybackTime()) : std::string());
}

// The clock may run past the end or below 0 between timers, so the value is clamped; before
// opening, duration_ is 0 and this is always 0.
double MoviePlayerController::currentPlaybackTime() const { return std::clamp(clock_.now(), 0.0, duration_); }

double MoviePlayerController::shownPictureTime() const {
  if (!view_ || !view_->hasPicture() || awaitingPicture_ || soundAlone_) return currentPlaybackTime();
  return std::clamp(view_->shownSeconds(), 0.0, duration_);
}

// Ignored before preparation; the edge timer is rescheduled because the distance to the end
// changed.
void MoviePlayerController::setCurrentPlaybackTime(double seconds) {
  if (!std::isfinite(seconds) || !prepared_) return;
  moveTo(std::clamp(seconds, 0.0, duration_));
  scheduleEdge();
}

// The clock and the pictures jump to the time.
// The seek comes first: it silences the old time's sound, which would tell the clock its time.
void MoviePlayerController::moveTo(double seconds) {
  if (decoding_) decoding_->seek(seconds);
  clock_.setTime(seconds);
  // A movie of sound alone has no picture to wait for.
  awaitingPicture_ = decoding_ && !soundAlone_;
  // Reapplying the rate while playing makes held() stop the clock until the new time's picture
  // comes.
  if (awaitingPicture_ && rate_ == speed_) setRate(rate_);
  showCaption();
}

void MoviePlayerController::setScalingMode(ScalingMode mode) {
  if (mode == scalingMode_) return;
  scalingMode_ = mode;
  if (view_) view_->setScaling(static_cast<MovieView::Scaling>(mode));
  post(kScalingModeDidChangeNotification);
}

// Only the flag and the four notifications change; animated is ignored.
void MoviePlayerController::setFullscreen(bool fullscreen, bool /*animated*/) {
  if (fullscreen == fullscreen_) return;
  post(fullscreen ? kWillEnterFullscreenNotification : kWillExitFullscreenNotification);
  fullscreen_ = fullscreen;
  post(fullscreen ? kDidEnterFullscreenNotification : kDidExitFullscreenNotification);
}

void MoviePlayerController::setState(PlaybackState state) {
  state_ = state;
  post(kPlaybackStateDidChangeNotification);
}

// An unchanged state posts nothing, so the repeated stall checks in tick do not flood observers.
void MoviePlayerController::setLoadState(unsigned state) {
  if (state == loadState_) return;
  loadState_ = state;
  post(kLoadStateDidChangeNotification);
}

// The clock moves at the rate (standing while stalled); pictures follow on ticks of a frame's length.
void MoviePlayerController::setRate(double rate) {
  rate_ = rate;
  clock_.setRate(held() ? 0 : rate);
  // Sound plays only at the playing speed and when not held; pause, seeking rates and a hold keep
  // it paused.
  if (decoding_ && decoding_->audio()) decoding_->audio()->setPaused(rate != speed_ || held());
  scheduleEdge();
  if (tickTimer_) tickTimer_->invalidate();
  tickTimer_.reset();
  if (rate == 0) return;
  // Faster than 1x the pictures come more often: a tick a picture would skip those a late tick
  // finds due together, so it ticks twice a picture.
  const double interval =
      rate == speed_ && speed_ > 1 ? std::max(frameInterval_ / (2 * speed_), kShortestTick) : frameInterval_;
  std::weak_ptr<MoviePlayerController> weak = weakSelf();
  tickTimer_ = Timer::scheduled(interval, true, [weak](Timer&) {
    if (auto self = weak.lock()) self->tick();
  });
}

void MoviePlayerController::tick() {
  if (rate_ < 0 && decoding_) {
    // Pictures decode forward only: seeking back shows the key frames it passes.
    const double now = currentPlaybackTime();
    // The queue holds only later pictures, so a seek is issued once the shown picture is a second
    // or more away: shown 10.0 with the clock at 8.9 seeks to 8.9.
    if (!view_ || std::abs(view_->shownSeconds() - now) >= 1) decoding_->seek(now);
  }
  if (decoding_ && decoding_->audio()) decoding_->audio()->setGain(MusicPlayerController::applicationMusicPlayer().volume());
  showDuePicture();
  // A local file never runs dry: its pictures are only a moment behind after a seek.
  if (rate_ == speed_ && decoding_ && decoding_->isStream())
    setStalled(decoding_->isStarving() && currentPlaybackTime() < duration_);
}

void MoviePlayerController::showDuePicture() {
  showCaption();
  if (!decoding_) return;
  auto picture = decoding_->takeDue(currentPlaybackTime());
  if (picture) {
    view();
    view_->show(std::move(*picture));
  }
  tellPictureSize();
  // The wait for a jump's picture ends when a picture comes or when the decoding is not starving,
  // which means a picture waits or none will come.
  if (awaitingPicture_ && (picture || !decoding_->isStarving())) {
    awaitingPicture_ = false;
    if (rate_ == speed_) setRate(rate_);  // the clock starts from the picture on screen
  }
  if (stalled_ && !decoding_->isStarving()) setStalled(false);
}

// The pictures come ready at the size the view shows them at now; after a change of size, the few
// made before it show stretched to it.
void MoviePlayerController::tellPictureSize() {
  // An unchanged size is not sent again, so calling this on every picture costs little.
  if (!view_ || !decoding_ || soundAlone_) return;
  const auto size = view_->pixelSizeFor(movieWidth_, movieHeight_, pixelAspect_);
  if (size == toldPictureSize_) return;
  toldPictureSize_ = size;
  decoding_->setPictureSize(size.width, size.height);
}

// A stall stops the clock (and the edge timer) until pictures come again.
void MoviePlayerController::setStalled(bool stalled) {
  // Reapplying the rate lets held() stop or restart the clock, the sound and the edge timer.
  if (stalled == stalled_) return;
  stalled_ = stalled;
  setRate(rate_);
  setLoadState(stalled ? kLoadStateStalled : kLoadStatePlayable | kLoadStatePlaythroughOK);
}

// The wait for a picture holds only at the playing speed; pause and seeking ignore it.
bool MoviePlayerController::held() const { return stalled_ || (awaitingPicture_ && rate_ == speed_); }

// Waits for the clock to reach the edge at its rate: 30 s to go at 2x waits 15 s, and going back
// at -4 from 8 s waits 2 s. A held clock schedules nothing.
void MoviePlayerController::scheduleEdge() {
  if (edgeTimer_) edgeTimer_->invalidate();
  edgeTimer_.reset();
  const double rate = clock_.rate();
  if (rate == 0) return;
  const double now = currentPlaybackTime();
  const double wait = rate > 0 ? (duration_ - now) / rate : now / -rate;
  std::weak_ptr<MoviePlayerController> weak = weakSelf();
  edgeTimer_ = Timer::scheduled(std::max(0.0, wait), false, [weak](Timer&) {
    if (auto self = weak.lock()) self->reachEdge();
  });
}

void MoviePlayerController::reachEdge() {
  edgeTimer_.reset();
  if (clock_.rate() < 0) {  // seeking back reached the start: play from there
    moveTo(0);
    setRate(speed_);
    return setState(PlaybackState::Playing);
  }
  // The clock follows a sound that may run a little slow: the end waits for it.
  if (currentPlaybackTime() < duration_ - kEdgeTolerance) return scheduleEdge();
  // Repeat-one jumps to the start and keeps the rate, so playback goes on.
  if (repeatMode_ == RepeatMode::One) {
    moveTo(0);
    return scheduleEdge();
  }
  // The clock is stopped before being pinned to the end, so it reads exactly duration_ and a later
  // play() rewinds.
  setRate(0);
  clock_.setTime(duration_);
  setState(PlaybackState::Paused);
  finish(FinishReason::PlaybackEnded);
}

// The reason always goes in userInfo; an error whose code is the reason is added only when a why
// is given.
void MoviePlayerController::finish(FinishReason reason, const std::string& why) {
  Dictionary info;
  info[kPlaybackDidFinishReasonUserInfoKey] = Value(static_cast<int>(reason));
  if (!why.empty()) {
    auto error = Error::make(kErrorDomain, static_cast<long>(reason), "The movie cannot be played: " + why);
    info[kPlaybackDidFinishErrorUserInfoKey] = Value(std::static_pointer_cast<Object>(error));
  }
  NotificationCenter::defaultCenter().post(kPlaybackDidFinishNotification, shared_from_this(),
                                           std::move(info));
}

void MoviePlayerController::post(const char* name) {
  NotificationCenter::defaultCenter().post(name, shared_from_this());
}

void MoviePlayerController::setTitle(std::string title) {
  title_ = std::move(title);
  if (view_) view_->setTitle(title_);
}

// Made on first use at 320x240 and given everything set so far, since settings may come before the
// view exists. The background view is inserted at index 0, under the movie's own drawing.
const std::shared_ptr<View>& MoviePlayerController::view() {
  if (!view_) {
    view_ = MovieView::make(Rect(0, 0, 320, 240));
    view_->setScaling(static_cast<MovieView::Scaling>(scalingMode_));
    view_->setTurn(turn_);
    view_->setTitle(title_);
    if (soundAlone_) view_->showSoundAlone(cover_);
    view_->insertSubview(backgroundView(), 0);
    viewAsView_ = view_;
  }
  return viewAsView_;
}

const std::shared_ptr<View>& MoviePlayerController::backgroundView() {
  if (!backgroundView_) {
    // Flexible width and height, so it follows the movie view's size.
    backgroundView_ = std::make_shared<View>(Rect(0, 0, 320, 240));
    backgroundView_->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
  }
  return backgroundView_;
}

}  // namespace pf
