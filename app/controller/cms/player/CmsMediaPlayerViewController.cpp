/*
 * Plays one unit's video on top of MeidaPlayer. It uses the downloaded file when the download
 * service has a path for it, and otherwise streams the unit's video URL. Over the movie, in
 * portrait coordinates, it lays turned header and bottom bars, a volume view, a spinner, a logo
 * and a hidden lecture page. Playback state changes drive the progress timer and the study record:
 * each halt reports the seconds since playing began and raises the unit's furthest position. That
 * position gates forward seeks in unfinished units unless the course uses a free-seek standard.
 * The bars hide on a timer and come back on any touch, key or control; keyboard keys mirror the
 * bar's controls.
 */
#include "app/controller/cms/player/CmsMediaPlayerViewController.h"

#include <algorithm>
#include <cmath>

#include "app/controller/cms/player/CmsMediaPlayerBottomView.h"
#include "app/controller/cms/player/CmsMediaPlayerHeaderView.h"
#include "app/controller/cms/player/CmsMediaPlayerRotation.h"
#include "app/controller/cms/player/CmsMediaPlayerVolumeView.h"
#include "app/controller/cms/player/MoviePlayerUserPrefs.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/model/cms/ScoViewInfo.h"
#include "app/service/cms/CoursePlayerService.h"
#include "app/service/cms/DownloadService.h"
#include "app/service/cms/UnitCaptions.h"
#include "app/util/ViewUtil.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/WorkHop.h"
#include "platform/graphics/Image.h"
#include "platform/media/Captions.h"
#include "platform/media/MovieView.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/events/KeyStroke.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/extension/ProgressHUDKivExtension.h"

namespace app {

using Movie = pf::MoviePlayerController;

namespace {

// Only these two course standards allow seeking anywhere; an absent standard matches neither.
bool cmsPlayerFreeSeekStandard(const std::optional<std::string>& standard) {
  return standard == "ONLINEPACKAGE" || standard == "ONESCREEN";
}

}  // namespace

CmsMediaPlayerViewController::CmsMediaPlayerViewController() = default;
CmsMediaPlayerViewController::CmsMediaPlayerViewController(std::string nibName) : MeidaPlayer(std::move(nibName)) {}

// Invalidating the timers keeps a scheduled tick from firing after the controller is destroyed.
CmsMediaPlayerViewController::~CmsMediaPlayerViewController() { stopTimers(); }

std::string CmsMediaPlayerViewController::stringFromTime(double seconds) {
  // A header may claim a length near 2^64 s; an integer cast of that is undefined, so the clock stops at
  // a length no movie reaches.
  constexpr double kCmsLongestShownSeconds = 1e15;
  // Negative, NaN or infinite lengths show 00:00:00. Hours are not limited to two digits: 3725.9 s
  // gives 01:02:05, and 360000 s gives 100:00:00.
  const long long whole =
      seconds > 0 && std::isfinite(seconds) ? static_cast<long long>(std::min(seconds, kCmsLongestShownSeconds)) : 0;
  return pf::format("%02lld:%02lld:%02lld", whole / 3600, whole % 3600 / 60, whole % 60);
}

bool CmsMediaPlayerViewController::canSeekTo(double target) const {
  // With no unit, or a completed unit, every seek is allowed.
  if (!scoViewInfo || scoViewInfo->studyComplete) return true;
  if (courseViewInfo && cmsPlayerFreeSeekStandard(courseViewInfo->courseStandard)) return true;
  // currentPosition is in milliseconds, and the integer division keeps whole seconds: 65400 gives
  // 65, so a target of 65.0 passes and 65.5 is refused.
  return target <= scoViewInfo->currentPosition / 1000;
}

// A step forward that would pass the furthest point watched of an unfinished unit stops at that point
// (Left then Right comes back to where the learner was, though the gate counts whole seconds); from
// the point itself the gate refuses it and says so.
double CmsMediaPlayerViewController::forwardKeyTarget(double now) const {
  const double target = std::min(totalTime, now + kKeySeekSeconds);
  // With no unit the gate always passes; the null test only guards the dereference below.
  if (canSeekTo(target) || !scoViewInfo) return target;
  const double furthest = scoViewInfo->currentPosition / 1000;  // the whole second the gate compares with
  return furthest - now > kKeySeekStopShort ? furthest : target;
}

void CmsMediaPlayerViewController::initService() {
  downloadService = DownloadService::instance();
  // The player service reports back to this controller as its ServiceDelegate.
  playerService = std::make_shared<CoursePlayerService>(sharedAs<ServiceDelegate>());
}

void CmsMediaPlayerViewController::viewDidLoad() {
  MeidaPlayer::viewDidLoad();
  view()->setBackgroundColor(pf::Color::black());
  // isPlay turns true only when playback reaches Playing; mediaIsPreparedToPlayDidChange reads it
  // and clears it.
  isPlay = false;
}

void CmsMediaPlayerViewController::viewWillAppear(bool animated) {
  MeidaPlayer::viewWillAppear(animated);
  if (!scoViewInfo) return;
  // Decided on each appearance and read by addToolBar when it builds the header: an absent or
  // empty lecture URL means NoLecture, otherwise LectureHidden.
  currentBtnState = scoViewInfo->lectureUrl.value_or("").empty() ? LectureButtonState::NoLecture
                                                                 : LectureButtonState::LectureHidden;
  if (auto path = downloadService ? downloadService->vedioPathWithScoID(scoViewInfo->scoId) : std::nullopt) {
    playMovieFile("file://" + *path);
  } else {
    playMovieStream(scoViewInfo->videoUrl.value_or(""));
  }
  // A talk without pictures shows the unit's name on the player.
  if (moviePlayerController) moviePlayerController->setTitle(scoViewInfo->scoName.value_or(""));
  // Runs after a play call, so the controller already holds the content URL and local path it
  // reads.
  loadCaptions();
}

// The keys come to the player while it shows.
void CmsMediaPlayerViewController::viewDidAppear(bool animated) {
  MeidaPlayer::viewDidAppear(animated);
  becomeFirstResponder();
}

// Read off the main thread: a file may be large, and one online is fetched.
void CmsMediaPlayerViewController::loadCaptions() {
  if (!moviePlayerController) return;
  // The URL and path are captured by value, so the background work never touches the player. The
  // result is applied to the player afterwards; empty captions add nothing.
  pf::WorkHop<pf::MoviePlayerController>(moviePlayerController)
      .run([url = moviePlayerController->contentURL(),
            path = moviePlayerController->localPath()] { return UnitCaptions::load(url, path); },
           [](pf::MoviePlayerController& player, const pf::Captions& captions) {
             if (!captions.empty()) player.addCaptions(captions);
           },
           // Captions that cannot be read leave the unit playing without them (the log says why).
           [](pf::MoviePlayerController&, const pf::HopFailure&) {});
}

// Nothing calls back into a screen that has gone.
void CmsMediaPlayerViewController::viewWillDisappear(bool animated) {
  stopTimers();
  if (isFirstResponder()) resignFirstResponder();
  MeidaPlayer::viewWillDisappear(animated);
  // Leaves the navigation bar hidden for the screen the stack shows next.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
}

void CmsMediaPlayerViewController::stopTimers() {
  // A second call finds both timers null and does nothing, so the destructor and viewWillDisappear
  // can both call it.
  if (hiddenTimer) hiddenTimer->invalidate();
  if (progressTimer) progressTimer->invalidate();
  hiddenTimer.reset();
  progressTimer.reset();
}

void CmsMediaPlayerViewController::addToolBar() {
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  const double W = screen.width();
  const double H = screen.height();
  const double viewWidth = view()->bounds().width();
  auto self = sharedAs<CmsMediaPlayerViewController>();

  // Each overlay is removed before it is rebuilt, so a repeated call replaces the overlays instead
  // of stacking them.
  if (headerView) headerView->removeFromSuperview();
  headerView = ViewUtil::view<CmsMediaPlayerHeaderView>();
  headerView->headerDelegate = self;
  // Both bars are H long and kBarHeight thick once turned. On a 320×480 screen with 44-point bars,
  // the header covers portrait x 276–320, the landscape top, and the bottom bar covers x 0–44.
  CmsMediaPlayerRotation::turnIntoPlace(*headerView, H, kBarHeight, viewWidth - kBarHeight, 0);
  if (auto title = headerView->titleLabel.lock()) title->setText(scoViewInfo ? scoViewInfo->scoName.value_or("") : "");
  headerView->setCurrentLectureBtnState(currentBtnState);
  view()->addSubview(headerView);

  if (bottomView) bottomView->removeFromSuperview();
  bottomView = ViewUtil::view<CmsMediaPlayerBottomView>();
  bottomView->bottomDelegate = self;
  CmsMediaPlayerRotation::turnIntoPlace(*bottomView, H, kBarHeight, 0, 0);
  bottomView->setSpeed(MoviePlayerUserPrefs::playbackSpeedUserSetting());
  // Captions stay readable above the bar.
  if (auto movieView = moviePlayerController ? std::dynamic_pointer_cast<pf::MovieView>(moviePlayerController->view()) : nullptr)
    movieView->setCaptionLift(kBarHeight + 6);
  bottomView->setCaptions(moviePlayerController && !moviePlayerController->captions().empty(),
                          MoviePlayerUserPrefs::captionsShownUserSetting());
  view()->addSubview(bottomView);

  if (volumeView) volumeView->removeFromSuperview();
  volumeView = ViewUtil::view<CmsMediaPlayerVolumeView>();
  volumeView->volumeDelegate = self;
  // The volume view is not turned; its frame scales from a 320×480 layout, giving (70, 10, 200,
  // 35) on that screen.
  volumeView->setFrame(pf::Rect(W / 320 * 70, H / 480 * 10, W / 320 * 200, 35));
  if (auto slider = volumeView->volumeSlider.lock())
    slider->setValue(pf::MusicPlayerController::applicationMusicPlayer().volume());
  view()->addSubview(volumeView);
  // Shows the bars and starts the hide timer.
  hiddenToolBar(false);

  if (activityView) activityView->removeFromSuperview();
  activityView = std::make_shared<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::WhiteLarge);
  activityView->setCenter({view()->bounds().midX(), view()->bounds().midY()});
  view()->addSubview(activityView);
  activityView->startAnimating();

  if (logoImageView) logoImageView->removeFromSuperview();
  auto logo = pf::Image::named(kLogo, pf::Screen::mainScreen().scale());
  const double logoWidth = W / 320 * 200;
  // The logo keeps its aspect ratio at a width of W/320×200: a 400×100 picture on a 320-wide
  // screen becomes 200×50. A missing picture, or one with zero width, gets height 0.
  const double logoHeight = logo && logo->size().width > 0 ? logo->size().height * logoWidth / logo->size().width : 0;
  logoImageView = std::make_shared<pf::ImageView>(
      pf::Rect(activityView->frame().minX() - logoHeight, (H - logoHeight) / 2, logoWidth, logoHeight));
  logoImageView->setImage(logo);
  logoImageView->setBackgroundColor(pf::Color::clear());
  CmsMediaPlayerRotation::turn(*logoImageView);
  view()->addSubview(logoImageView);

  if (webView) webView->removeFromSuperview();
  webView = std::make_shared<pf::WebView>();
  // Once turned, the page covers the landscape area between the bars' edge and the header: H × (W
  // − kBarHeight), which is portrait x 0–276 on a 320-wide screen with 44-point bars.
  CmsMediaPlayerRotation::turnIntoPlace(*webView, H, W - kBarHeight, 0, 0);
  webView->setScalesPageToFit(true);
  webView->setBackgroundColor(pf::Color::white().withAlpha(0.4));
  webView->setOpaque(false);
  webView->setHidden(true);
  webView->setDelegate(self);
  // Inserted below the header, which was added first, so the page sits under every overlay added
  // here, and the bars and volume stay above it.
  view()->insertSubviewBelow(webView, headerView.get());
  // The lecture loads now but stays hidden until the lecture button shows it.
  if (scoViewInfo && !scoViewInfo->lectureUrl.value_or("").empty()) webView->loadRequest(*scoViewInfo->lectureUrl);
}

void CmsMediaPlayerViewController::moviePlayBackStateDidChange() {
  if (!moviePlayerController) return;
  const auto state = moviePlayerController->playbackState();
  switch (state) {
    case Movie::PlaybackState::Playing:
    case Movie::PlaybackState::SeekingForward:
    case Movie::PlaybackState::SeekingBackward:
      if (bottomView) bottomView->setCurrentPlayState(CmsMediaPlayerBottomView::kPlaying);
      // Only Playing restarts the progress ticks and opens a study stretch; the seeking states
      // change only the button picture.
      if (state == Movie::PlaybackState::Playing) {
        restartProgressTimer();
        studyDate = pf::Clock::now();
        isPlay = true;
      }
      break;
    case Movie::PlaybackState::Stopped:
    case Movie::PlaybackState::Paused:
    case Movie::PlaybackState::Interrupted:
      // Stopped, Paused and Interrupted each save a study record.
      haltStudy();
      break;
  }
}

// The stretch since playing began is reported once; the position only ever rises.
void CmsMediaPlayerViewController::haltStudy() {
  if (progressTimer) progressTimer->invalidate();
  if (bottomView) bottomView->setCurrentPlayState(CmsMediaPlayerBottomView::kHalted);
  // The ticks stop: the bar keeps what it says now.
  updateBottomView();
  // Seconds since playing began. studyDate is cleared, so a second halt with no play between
  // reports 0: playing at t=100 and pausing at t=130 reports 30, and a following Stopped reports
  // 0.
  const float studied = studyDate ? static_cast<float>(pf::Clock::now() - *studyDate) : 0.0f;
  studyDate.reset();
  if (!scoViewInfo || !moviePlayerController) return;
  const double reached = moviePlayerController->currentPlaybackTime() * 1000;
  // Stored in milliseconds and only when higher. From 65400, a pause at 70.2 s stores 70200;
  // rewinding to 10 s and pausing keeps 70200. The record is saved either way.
  if (reached > scoViewInfo->currentPosition) scoViewInfo->currentPosition = static_cast<int>(reached);
  if (playerService) playerService->saveStudyRecordWithCourse(courseViewInfo, scoViewInfo, studied, totalTime);
}

void CmsMediaPlayerViewController::movieDurationAvailable() {
  MeidaPlayer::movieDurationAvailable();
  // totalTime is the length used by the slider seek, the start point and the time labels.
  if (moviePlayerController) totalTime = moviePlayerController->duration();
  updateBottomView();
}

void CmsMediaPlayerViewController::mediaIsPreparedToPlayDidChange() {
  if (logoImageView) logoImageView->setHidden(true);
  if (activityView) activityView->stopAnimating();
  if (!moviePlayerController) return;
  // If playback already reached Playing, it is paused here and play() below starts it again from
  // the chosen point.
  if (isPlay) {
    moviePlayerController->pause();
    isPlay = false;
  }
  // A unit saved within its last second starts again from the beginning; otherwise at the saved
  // whole second.
  const int saved = scoViewInfo ? scoViewInfo->currentPosition : 0;
  // Example: length 600 with 599500 saved leaves 0.5 s, under 1, so playback starts at 0. 65400
  // saved starts at 65, because the integer division drops the milliseconds.
  const double start = totalTime - saved / 1000.0 >= 1.0 ? saved / 1000 : 0;
  moviePlayerController->setCurrentPlaybackTime(start);
  moviePlayerController->play();
}

void CmsMediaPlayerViewController::moviePlayBackDidFinish(Movie::FinishReason reason) {
  // A user exit leaves at once. An error shows a tip whose delegate is this controller, so
  // hudWasHidden pops when the tip goes. Any other finish reason does nothing here.
  if (reason == Movie::FinishReason::UserExited) {
    removeMovieViewFromViewHierarchy();
    popPlayer();
  } else if (reason == Movie::FinishReason::PlaybackError) {
    pf::Log::write("An error was encountered during playback");
    removeMovieViewFromViewHierarchy();
    std::weak_ptr<CmsMediaPlayerViewController> weak =
        sharedAs<CmsMediaPlayerViewController>();
    pf::DispatchQueue::main()->async([weak] {
      if (auto self = weak.lock()) self->showTipToUserWithMessage(kVideoMissing, weak);
    });
  }
}

void CmsMediaPlayerViewController::hudWasHidden(ProgressHUD&) { popPlayer(); }

// Pops only when the player, or the container holding it, is on top of the stack, so a late tip or
// exit cannot pop some other screen. Inside the container, one pop removes both.
void CmsMediaPlayerViewController::popPlayer() {
  auto navigation = navigationController();
  if (!navigation) return;
  auto container = parentViewController();
  auto shown = navigation->topViewController();
  if (shown.get() == this || (container && shown == container)) navigation->popViewControllerAnimated(true);
}

void CmsMediaPlayerViewController::updateBottomView() {
  if (!bottomView || !moviePlayerController) return;
  // Halted, the bar tells the time of the picture it halted on.
  const bool halted = moviePlayerController->playbackState() == Movie::PlaybackState::Paused;
  const double now =
      halted ? moviePlayerController->shownPictureTime() : moviePlayerController->currentPlaybackTime();
  // Length 600 with now at 65 shows 00:01:05 and 00:08:55 and sets the slider to about 0.108. A
  // zero length leaves the slider at 0.
  if (auto label = bottomView->endTimeLabel.lock()) label->setText(stringFromTime(totalTime - now));
  if (auto label = bottomView->startTimeLabel.lock()) label->setText(stringFromTime(now));
  if (auto slider = bottomView->progressSlider.lock())
    slider->setValue(totalTime > 0 ? static_cast<float>(now / totalTime) : 0.0f);
}

void CmsMediaPlayerViewController::hiddenToolBar(bool hidden) {
  if (bottomView) bottomView->setHidden(hidden);
  if (volumeView) volumeView->setHidden(hidden);
  const bool lectureShown = webView && !webView->isHidden();
  // While the lecture shows, the header stays visible whatever is asked, since it is the way back
  // to the video.
  if (headerView) headerView->setHidden(lectureShown ? false : hidden);
  // Hiding cancels the timer and showing restarts it, so the bars hide kHideInterval after the
  // last thing that showed them.
  if (hidden) {
    if (hiddenTimer) hiddenTimer->invalidate();
  } else {
    restartHiddenTimer();
  }
}

void CmsMediaPlayerViewController::restartHiddenTimer() {
  if (hiddenTimer) hiddenTimer->invalidate();
  std::weak_ptr<CmsMediaPlayerViewController> weak =
      sharedAs<CmsMediaPlayerViewController>();
  // A one-shot timer; the weak capture lets the controller be destroyed while it is pending.
  hiddenTimer = pf::Timer::scheduled(kHideInterval, false, [weak](pf::Timer&) {
    if (auto self = weak.lock()) self->hiddenToolBar(true);
  });
}

void CmsMediaPlayerViewController::restartProgressTimer() {
  if (progressTimer) progressTimer->invalidate();
  std::weak_ptr<CmsMediaPlayerViewController> weak =
      sharedAs<CmsMediaPlayerViewController>();
  // Repeats every kProgressInterval until a halt, a refused seek or stopTimers invalidates it.
  progressTimer = pf::Timer::scheduled(kProgressInterval, true, [weak](pf::Timer&) {
    if (auto self = weak.lock()) self->updateBottomView();
  });
}

void CmsMediaPlayerViewController::showTipToUserWithMessage(const std::string& message,
                                                             std::weak_ptr<ProgressHUDDelegate> delegate) {
  auto navigation = navigationController();
  // The tip goes on the navigation controller's view when there is one, and is turned so it reads
  // in landscape.
  auto host = navigation ? navigation->view() : view();
  auto hud = ProgressHUD::showHUDAddedTo(host, true);
  // When the delegate is this controller, the tip's hiding pops the player through hudWasHidden.
  hud->setDelegate(std::move(delegate));
  CmsMediaPlayerRotation::turn(*hud);
  ProgressHUDKivExtension::showAndDismissWithMessage(*hud, message);
}

// Back: a pause first, so the stretch is saved with the position reached (a stop zeroes the
// player's time before it reports).
void CmsMediaPlayerViewController::backButtonPressed() {
  if (moviePlayerController && moviePlayerController->playbackState() == Movie::PlaybackState::Playing)
    moviePlayerController->pause();
  stopTimers();
  overlayViewCloseButtonPress();
  if (downloadService) downloadService->getDownloadInfos();
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void CmsMediaPlayerViewController::lectureButtonPressedWithLectureButtonState(LectureButtonState state) {
  if (!webView || !headerView) return;
  // Showing → hides the page, offers the lecture again and shows the bars. Hidden → shows the page
  // if the link is up. NoLecture and LectureOnly do nothing.
  if (state == LectureButtonState::LectureShowing) {
    webView->setHidden(true);
    headerView->setCurrentLectureBtnState(LectureButtonState::LectureHidden);
    hiddenToolBar(false);
  } else if (state == LectureButtonState::LectureHidden) {
    // The page loads over the link by itself; only a missing link keeps it hidden.
    if (!CommonUtil::linkIsUp()) return showTipToUserWithMessage(kOffline);
    webView->setHidden(false);
    // The bars may have hidden while the finger was down; over the page the header is the only way
    // back to the video or out of the player.
    headerView->setHidden(false);
    headerView->setCurrentLectureBtnState(LectureButtonState::LectureShowing);
  }
}

void CmsMediaPlayerViewController::playButtonPressedWithState(int state) {
  restartHiddenTimer();
  if (!moviePlayerController) return;
  // The button picture is not changed here; it follows moviePlayBackStateDidChange once the
  // player's state moves.
  if (state == CmsMediaPlayerBottomView::kHalted) moviePlayerController->play();
  if (state == CmsMediaPlayerBottomView::kPlaying) moviePlayerController->pause();
}

void CmsMediaPlayerViewController::progressSliderValueChangingWithValue(float value) {
  restartHiddenTimer();
  if (!bottomView || !moviePlayerController) return;
  const double duration = moviePlayerController->duration();
  // A preview only: the labels follow the drag using the player's duration, and nothing seeks
  // until release. 0.25 of 600 shows 00:02:30 and 00:07:30.
  if (auto label = bottomView->startTimeLabel.lock()) label->setText(stringFromTime(value * duration));
  if (auto label = bottomView->endTimeLabel.lock()) label->setText(stringFromTime(duration * (1 - value)));
}

// Release turns the fraction into seconds, so 0.5 of a 600-second length gives 300, which then
// meets the gate.
void CmsMediaPlayerViewController::progressSliderValueChangeWithValue(float value) { seekTo(value * totalTime); }

void CmsMediaPlayerViewController::seekTo(double target) {
  if (!canSeekTo(target)) {
    // A refused seek leaves the slider where it was dropped until the restarted timer's next tick
    // moves it back to the true time.
    showTipToUserWithMessage(kSeekRefused);
    restartProgressTimer();
    return hiddenToolBar(false);
  }
  if (moviePlayerController) {
    // A seek made while halted stays halted: the learner paused, and only the play button plays.
    const auto state = moviePlayerController->playbackState();
    const bool wasPlaying = state == Movie::PlaybackState::Playing || state == Movie::PlaybackState::SeekingForward ||
                            state == Movie::PlaybackState::SeekingBackward;
    if (wasPlaying) moviePlayerController->pause();
    moviePlayerController->setCurrentPlaybackTime(target);
    if (wasPlaying) moviePlayerController->play();
  }
  restartProgressTimer();
  hiddenToolBar(false);
}

void CmsMediaPlayerViewController::speedButtonPressed() {
  restartHiddenTimer();
  // Steps on from the stored speed, then stores it, applies it to the player and shows it on the
  // bar.
  const double speed = MoviePlayerUserPrefs::nextPlaybackSpeed(MoviePlayerUserPrefs::playbackSpeedUserSetting());
  MoviePlayerUserPrefs::setPlaybackSpeedUserSetting(speed);
  if (moviePlayerController) moviePlayerController->setPlaybackSpeed(speed);
  if (bottomView) bottomView->setSpeed(speed);
}

void CmsMediaPlayerViewController::captionButtonPressed() {
  restartHiddenTimer();
  // Toggles the stored preference. The bar keeps the button offered, since it could only be
  // pressed while captions existed.
  const bool shown = !MoviePlayerUserPrefs::captionsShownUserSetting();
  MoviePlayerUserPrefs::setCaptionsShownUserSetting(shown);
  if (moviePlayerController) moviePlayerController->setCaptionsShown(shown);
  if (bottomView) bottomView->setCaptions(true, shown);
}

void CmsMediaPlayerViewController::captionsAvailable() {
  // Captions that arrive after the bar was built bring the button back, in the stored on or off
  // state.
  if (bottomView) bottomView->setCaptions(true, MoviePlayerUserPrefs::captionsShownUserSetting());
}

// As the bar's controls would: the bars show while a key acts. A seek back never passes what was
// watched, so only a seek forward meets the gate.
bool CmsMediaPlayerViewController::pressKey(const pf::KeyStroke& press) {
  using Key = pf::KeyStroke::Key;
  // Keys held with Control or Alt go to the base player unhandled here.
  if (press.control || press.alt) return MeidaPlayer::pressKey(press);
  auto& music = pf::MusicPlayerController::applicationMusicPlayer();
  const double now = moviePlayerController ? moviePlayerController->currentPlaybackTime() : 0;
  switch (press.key) {
    case Key::Space:
      if (bottomView) playButtonPressedWithState(bottomView->currentPlayState());
      break;
    case Key::Left:
      // Left moves back by kKeySeekSeconds, clamped at 0, with no gate.
      if (moviePlayerController) moviePlayerController->setCurrentPlaybackTime(std::max(0.0, now - kKeySeekSeconds));
      restartProgressTimer();
      updateBottomView();
      break;
    case Key::Right:
      // Right goes through the gate, and the labels update at once instead of waiting for a tick.
      seekTo(forwardKeyTarget(now));
      updateBottomView();
      break;
    case Key::Up:
      setVolume(music.volume() + kKeyVolumeStep);
      break;
    case Key::Down:
      setVolume(music.volume() - kKeyVolumeStep);
      break;
    case Key::Character:
      if (press.character != 'm') return false;
      // 'm' toggles mute: the first press remembers the volume and sets 0, the second restores it.
      if (volumeBeforeMute_) {
        setVolume(*volumeBeforeMute_);
      } else {
        const float before = music.volume();
        setVolume(0);
        // Assigned after setVolume(0), because setVolume clears the remembered volume.
        volumeBeforeMute_ = before;
      }
      break;
    case Key::Escape:
      // Escape leaves without showing the bars.
      backButtonPressed();
      return true;
    case Key::Other:
      return false;
  }
  // Every handled key except Escape shows the bars and restarts the hide timer.
  hiddenToolBar(false);
  return true;
}

// Any change of volume ends a mute.
void CmsMediaPlayerViewController::setVolume(float volume) {
  volumeBeforeMute_.reset();
  auto& music = pf::MusicPlayerController::applicationMusicPlayer();
  music.setVolume(volume);
  if (!volumeView) return;
  // The slider takes the volume read back from the player, not the requested value.
  if (auto slider = volumeView->volumeSlider.lock()) slider->setValue(music.volume());
}

void CmsMediaPlayerViewController::setSystemVolume(float value) {
  // Set from the volume view's slider; like a key change, it ends any mute.
  restartHiddenTimer();
  volumeBeforeMute_.reset();
  pf::MusicPlayerController::applicationMusicPlayer().setVolume(value);
}

void CmsMediaPlayerViewController::touchBeginVolumeView() { restartHiddenTimer(); }

void CmsMediaPlayerViewController::webViewDidFinishLoad(pf::WebView& page) {
  const std::string body = page.stringByEvaluatingJavaScriptFromString("document.body.innerHTML");
  // A page body containing the missing-lecture marker hides the page and marks NoLecture, which
  // hides the lecture button.
  if (body.find(kMissingLecture) == std::string::npos) return;
  page.setHidden(true);
  if (headerView) headerView->setCurrentLectureBtnState(LectureButtonState::NoLecture);
}

void CmsMediaPlayerViewController::didFailLoadWithError(pf::WebView&, const pf::Error&) {
  // A failed load also hides the lecture button.
  if (headerView) headerView->setCurrentLectureBtnState(LectureButtonState::NoLecture);
}

void CmsMediaPlayerViewController::touchesBegan(const pf::TouchSet& touches, const pf::Event*) {
  if (touches.empty()) return;
  const auto& touch = touches.front();
  // Each test is measured in that bar's own turned coordinates: past the bottom bar's near edge
  // and beyond the header's far edge puts the touch in the band between the bars.
  const bool betweenBars = headerView && bottomView && touch->locationInView(bottomView.get()).y < 0 &&
                           touch->locationInView(headerView.get()).y > kBarHeight;
  if (betweenBars) {
    // A touch between the bars toggles them. A touch on a bar only restarts the hide timer.
    hiddenToolBar(!headerView->isHidden());
  } else {
    restartHiddenTimer();
  }
  // The start point that touchesMoved measures its drag from.
  preLocation = touch->locationInView(view().get());
}

void CmsMediaPlayerViewController::touchesMoved(const pf::TouchSet& touches, const pf::Event*) {
  if (touches.empty()) return;
  // Any move shows the bars.
  hiddenToolBar(false);
  currentLocation = touches.front()->locationInView(view().get());
  const double dx = currentLocation.x - preLocation.x;
  const double dy = currentLocation.y - preLocation.y;
  // Only mostly horizontal drags (|dx| ≥ |dy|) change the volume; vertical ones just show the
  // bars.
  if (std::abs(dx) < std::abs(dy) || !volumeView) return;
  if (auto slider = volumeView->volumeSlider.lock()) {
    slider->setValue(slider->value() + kVolumePerPoint * static_cast<float>(dx));
    pf::MusicPlayerController::applicationMusicPlayer().setVolume(slider->value());
  }
}

}  // namespace app
