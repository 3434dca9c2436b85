#pragma once
// Plays a movie file or stream: decodes it (see MovieDecoding) and shows the picture due at the
// movie's time in its view, with the states, load states and notifications of the platform's player.
// The length comes from the container, or from configureDuration when given one for the address; a
// movie that cannot be opened, or breaks while playing, finishes with a playback error whose userInfo
// holds an error saying why. A stream that runs dry shows the load state "stalled" and plays on by
// itself when pictures come again. The time moves on the run-loop clock, or with the sound while the
// host plays sound. A file of sound alone plays the same way, its view showing the cover picture the
// file carries, or the title given. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/Captions.h"
#include "platform/media/FrameQueue.h"
#include "platform/media/MovieView.h"
#include "platform/media/PictureTurn.h"
#include "platform/media/PlaybackClock.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/runtime/Object.h"

namespace pf {

class MovieDecoding;
class Timer;
class View;

class MoviePlayerController : public Object {
  PF_OBJECT(MoviePlayerController, Object)

  // The platform's numbers.
  enum class PlaybackState {
    Stopped = 0,
    Playing = 1,
    Paused = 2,
    Interrupted = 3,
    SeekingForward = 4,
    SeekingBackward = 5
  };
  enum LoadState : unsigned {
    kLoadStateUnknown = 0,
    kLoadStatePlayable = 1,
    kLoadStatePlaythroughOK = 2,
    kLoadStateStalled = 4
  };
  enum class SourceType { Unknown = 0, File = 1, Streaming = 2 };
  enum class ControlStyle { None = 0, Embedded = 1, Fullscreen = 2, Default = 3 };
  enum class ScalingMode { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };
  enum class RepeatMode { None = 0, One = 1 };
  enum class FinishReason { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };

  static constexpr char kLoadStateDidChangeNotification[] = "MPMoviePlayerLoadStateDidChangeNotification";
  static constexpr char kPlaybackDidFinishNotification[] = "MPMoviePlayerPlaybackDidFinishNotification";
  static constexpr char kPlaybackDidFinishReasonUserInfoKey[] =
      "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";
  static constexpr char kPlaybackDidFinishErrorUserInfoKey[] = "error";
  static constexpr char kErrorDomain[] = "MPMoviePlayerErrorDomain";
  static constexpr char kIsPreparedToPlayDidChangeNotification[] =
      "MPMediaPlaybackIsPreparedToPlayDidChangeNotification";
  static constexpr char kPlaybackStateDidChangeNotification[] =
      "MPMoviePlayerPlaybackStateDidChangeNotification";
  static constexpr char kScalingModeDidChangeNotification[] = "MPMoviePlayerScalingModeDidChangeNotification";
  static constexpr char kDurationAvailableNotification[] = "MPMovieDurationAvailableNotification";
  static constexpr char kWillEnterFullscreenNotification[] = "MPMoviePlayerWillEnterFullscreenNotification";
  static constexpr char kDidEnterFullscreenNotification[] = "MPMoviePlayerDidEnterFullscreenNotification";
  static constexpr char kWillExitFullscreenNotification[] = "MPMoviePlayerWillExitFullscreenNotification";
  static constexpr char kDidExitFullscreenNotification[] = "MPMoviePlayerDidExitFullscreenNotification";
  // The movie has captions now (from a file given, or the first cues of its own subtitle track).
  static constexpr char kCaptionsAvailableNotification[] = "MarluneMovieCaptionsAvailableNotification";
  // Seconds of movie per second while seeking.
  static constexpr double kSeekRate = 4;

  MoviePlayerController();
  explicit MoviePlayerController(std::string contentURL);
  ~MoviePlayerController() override;

  // The length the movie at the address answers instead of its container's (its last picture stays
  // up to it); 0 forgets it.
  static void configureDuration(const std::string& url, double seconds);
  // Seconds a stream may send nothing before its playback fails.
  static void setStreamTimeout(double seconds);

  const std::string& contentURL() const { return contentURL_; }
  // A new address stops what plays and forgets what was prepared.
  void setContentURL(std::string url);
  SourceType movieSourceType() const { return sourceType_; }
  void setMovieSourceType(SourceType type) { sourceType_ = type; }

  // Loads on the main loop, then posts the load state, the duration and prepared-to-play.
  void prepareToPlay();
  bool isPreparedToPlay() const { return prepared_; }
  void play();
  void pause();
  void stop();
  void beginSeekingForward();
  void beginSeekingBackward();
  void endSeeking();

  // Seconds of movie per second while playing: 0.5 to 4, 1 by default. The sound keeps its pitch; a
  // change takes effect where the movie is, playing or not.
  double playbackSpeed() const { return speed_; }
  void setPlaybackSpeed(double speed);

  // Captions of the movie (a file beside it), joined with its own subtitle track's. Off until shown;
  // they show over the picture at the movie's time.
  const Captions& captions() const { return captions_; }
  void addCaptions(const Captions& captions);
  bool captionsShown() const { return captionsShown_; }
  void setCaptionsShown(bool shown);

  PlaybackState playbackState() const { return state_; }
  unsigned loadState() const { return loadState_; }
  // Always within 0 and the duration.
  double currentPlaybackTime() const;
  // The time of the picture on the view, which a halted movie shows; the clock's while there is none
  // (sound alone, or the picture of a jump still to come).
  double shownPictureTime() const;
  void setCurrentPlaybackTime(double seconds);
  double initialPlaybackTime() const { return initialPlaybackTime_; }
  void setInitialPlaybackTime(double seconds) { initialPlaybackTime_ = seconds; }
  // 0 until known.
  double duration() const { return duration_; }
  double playableDuration() const { return prepared_ ? duration_ : 0; }

  ControlStyle controlStyle() const { return controlStyle_; }
  void setControlStyle(ControlStyle style) { controlStyle_ = style; }
  ScalingMode scalingMode() const { return scalingMode_; }
  void setScalingMode(ScalingMode mode);
  RepeatMode repeatMode() const { return repeatMode_; }
  void setRepeatMode(RepeatMode mode) { repeatMode_ = mode; }
  bool useApplicationAudioSession() const { return useApplicationAudioSession_; }
  void setUseApplicationAudioSession(bool use) { useApplicationAudioSession_ = use; }
  bool allowsAirPlay() const { return allowsAirPlay_; }
  void setAllowsAirPlay(bool allows) { allowsAirPlay_ = allows; }
  bool shouldAutoplay() const { return shouldAutoplay_; }
  void setShouldAutoplay(bool autoplay) { shouldAutoplay_ = autoplay; }
  bool isFullscreen() const { return fullscreen_; }
  void setFullscreen(bool fullscreen, bool animated = false);

  // What the view shows for a movie of sound alone without a cover picture.
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  // Known once prepared: the movie has no pictures of its own.
  bool isSoundAlone() const { return soundAlone_; }

  const std::shared_ptr<View>& view();
  const std::shared_ptr<View>& backgroundView();
  // The local file behind the content address, empty for other addresses.
  std::string localPath() const;

 private:
  std::weak_ptr<MoviePlayerController> weakSelf() {
    return sharedAs<MoviePlayerController>();
  }
  void opened(double containerLength);
  void failed(const std::string& why);
  void setState(PlaybackState state);
  void setRate(double rate);
  void moveTo(double seconds);
  void scheduleEdge();
  void reachEdge();
  void finish(FinishReason reason, const std::string& why = {});
  void post(const char* name);
  void tick();
  void showDuePicture();
  void tellPictureSize();
  void showCaption();
  void setStalled(bool stalled);
  // The clock stands while a stall or the wait for the picture of the time holds it.
  bool held() const;
  void setLoadState(unsigned state);

  std::string contentURL_;
  SourceType sourceType_ = SourceType::Unknown;
  PlaybackState state_ = PlaybackState::Stopped;
  unsigned loadState_ = kLoadStateUnknown;
  double duration_ = 0;
  double initialPlaybackTime_ = 0;
  PlaybackClock clock_;
  // The rate asked for; the clock stands at 0 while stalled.
  double rate_ = 0;
  double speed_ = 1;
  double frameInterval_ = 1.0 / 25;
  PictureTurn turn_;
  int movieWidth_ = 0;
  int movieHeight_ = 0;
  double pixelAspect_ = 1;
  MovieView::PixelSize toldPictureSize_;
  std::string title_;
  bool soundAlone_ = false;
  VideoFrame cover_;
  std::unique_ptr<MovieDecoding> decoding_;
  Captions captions_;
  bool captionsShown_ = false;
  bool stalled_ = false;
  // No picture shown since the movie opened or jumped: playing waits for the picture of the time,
  // which would otherwise be overtaken by the next before it comes.
  bool awaitingPicture_ = false;
  bool loading_ = false;
  bool prepared_ = false;
  bool playWhenPrepared_ = false;
  bool fullscreen_ = false;
  bool useApplicationAudioSession_ = true;
  bool allowsAirPlay_ = false;
  bool shouldAutoplay_ = true;
  ControlStyle controlStyle_ = ControlStyle::Default;
  ScalingMode scalingMode_ = ScalingMode::AspectFit;
  RepeatMode repeatMode_ = RepeatMode::None;
  std::shared_ptr<Timer> edgeTimer_;
  std::shared_ptr<Timer> tickTimer_;
  std::shared_ptr<MovieView> view_;
  std::shared_ptr<View> viewAsView_;
  std::shared_ptr<View> backgroundView_;
};

}  // namespace pf
