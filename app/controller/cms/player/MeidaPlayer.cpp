/*
 * Drives one platform movie player at a time inside a landscape, full-screen view controller.
 * Playing a file or stream first tears down any previous player. It then creates a new player,
 * subscribes to its notifications, applies the stored preferences, lays its view over the screen
 * and lets a subclass add its toolbar. Each notification reaches an overridable hook through a
 * weak reference. Leaving the screen or pressing close removes the view and drops the observations
 * and the player; leaving also restores portrait, the status bar and the navigation bar.
 */
#include "app/controller/cms/player/MeidaPlayer.h"

#include "app/controller/cms/player/CmsMediaPlayerRotation.h"
#include "app/controller/cms/player/MoviePlayerUserPrefs.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextHelpers.h"
#include "platform/graphics/Color.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/View.h"

namespace app {

using Movie = pf::MoviePlayerController;

namespace {

// The extension of the address's last path component, without query or fragment.
std::string meidaPlayerPathExtension(const std::string& url) {
  // Cuts at the first '?' or '#', so "a/b.MP4?x=1" becomes "a/b.MP4"; with neither, npos makes
  // substr keep the whole string.
  const std::string path = url.substr(0, url.find_first_of("?#"));
  // Keeps what follows the last slash, or the whole path when there is no slash.
  const std::string last = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  const auto dot = last.find_last_of('.');
  // A last component without a dot gives an empty extension; "b.MP4" gives "MP4".
  return dot == std::string::npos ? "" : last.substr(dot + 1);
}

}  // namespace

MeidaPlayer::MeidaPlayer() = default;
MeidaPlayer::MeidaPlayer(std::string nibName) : BaseViewController(std::move(nibName)) {}
MeidaPlayer::~MeidaPlayer() = default;

void MeidaPlayer::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The player runs sideways, so the status bar is set to landscape right without animation, here
  // and again when a movie starts.
  setWantsDeviceSideways(true);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  pf::Application::sharedApplication().setStatusBarOrientation(pf::Application::InterfaceOrientation::LandscapeRight,
                                                               false);
}

void MeidaPlayer::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  // A player set up before the screen appears gets the stored preferences read again.
  if (moviePlayerController) applyUserSettingsToMoviePlayer();
}

void MeidaPlayer::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // The view goes before the player because it is reached through the player; after the reset
  // there would be nothing to remove it from.
  removeMovieViewFromViewHierarchy();
  deletePlayerAndNotificationObservers();
  auto& application = pf::Application::sharedApplication();
  application.setStatusBarOrientation(pf::Application::InterfaceOrientation::Portrait, false);
  application.setStatusBarHidden(false);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false);
}

void MeidaPlayer::playMovieFile(const std::string& fileUrl) { createAndPlayMovieForURL(fileUrl, Movie::SourceType::File); }

void MeidaPlayer::playMovieStream(const std::string& url) {
  // Only an address whose extension is "mp4", in any case, is marked as streaming; every other
  // address leaves the source type unknown.
  const bool mp4 = pf::text::lowercase(meidaPlayerPathExtension(url)) == "mp4";
  createAndPlayMovieForURL(url, mp4 ? Movie::SourceType::Streaming : Movie::SourceType::Unknown);
}

void MeidaPlayer::createAndPlayMovieForURL(const std::string& url, Movie::SourceType type) {
  // Same order as on leaving: view first, then observers and player, so the old player's hooks
  // stop before the new one exists.
  if (moviePlayerController) {
    removeMovieViewFromViewHierarchy();
    deletePlayerAndNotificationObservers();
  }
  moviePlayerController = std::make_shared<Movie>();
  // Observers go on before the source type, preferences and address are set, so any notification
  // these steps post already reaches the hooks.
  installMovieNotificationObservers();
  moviePlayerController->setMovieSourceType(type);
  applyUserSettingsToMoviePlayer();
  moviePlayerController->setContentURL(url);
  auto& application = pf::Application::sharedApplication();
  application.setStatusBarHidden(true);
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  auto movieView = moviePlayerController->view();
  // The screen's height is passed as the first extent and its width as the second, matching the
  // landscape orientation set below.
  CmsMediaPlayerRotation::turnIntoPlace(*movieView, screen.height(), screen.width(), 0, 0);
  movieView->setBackgroundColor(pf::Color::black());
  view()->addSubview(movieView);
  application.setStatusBarOrientation(pf::Application::InterfaceOrientation::LandscapeRight, false);
  moviePlayerController->prepareToPlay();
  addToolBar();
  moviePlayerController->prepareToPlay();
}

void MeidaPlayer::installMovieNotificationObservers() {
  auto& center = pf::NotificationCenter::defaultCenter();
  // The callbacks hold only a weak reference, so a subscription never keeps the controller alive,
  // and once it is gone its hooks are skipped.
  std::weak_ptr<MeidaPlayer> weak = sharedAs<MeidaPlayer>();
  // Each observation is tied to this player's address, which is why a new subscription set is made
  // for every new player.
  const void* player = moviePlayerController.get();
  // Captures by reference; this is safe here because it runs only inside this function, while
  // center, weak and player are still alive.
  auto hook = [&](const char* name, void (MeidaPlayer::*method)()) {
    observers_.push_back(center.addObserver(name, player, [weak, method](const pf::Notification&) {
      if (auto self = weak.lock()) ((*self).*method)();
    }));
  };
  hook(Movie::kLoadStateDidChangeNotification, &MeidaPlayer::loadStateDidChange);
  hook(Movie::kIsPreparedToPlayDidChangeNotification, &MeidaPlayer::mediaIsPreparedToPlayDidChange);
  hook(Movie::kPlaybackStateDidChangeNotification, &MeidaPlayer::moviePlayBackStateDidChange);
  hook(Movie::kScalingModeDidChangeNotification, &MeidaPlayer::moviePlayerScalingModeDidChange);
  hook(Movie::kWillEnterFullscreenNotification, &MeidaPlayer::moviePlayerWillEnterFullscreen);
  hook(Movie::kDurationAvailableNotification, &MeidaPlayer::movieDurationAvailable);
  hook(Movie::kCaptionsAvailableNotification, &MeidaPlayer::captionsAvailable);
  // The finish hook needs the reason from the user info; without the key, the finish is treated as
  // the playback having ended.
  observers_.push_back(center.addObserver(Movie::kPlaybackDidFinishNotification, player,
                                          [weak](const pf::Notification& notification) {
                                            auto self = weak.lock();
                                            if (!self) return;
                                            auto reason = notification.userInfo.find(
                                                Movie::kPlaybackDidFinishReasonUserInfoKey);
                                            self->moviePlayBackDidFinish(
                                                reason == notification.userInfo.end()
                                                    ? Movie::FinishReason::PlaybackEnded
                                                    : static_cast<Movie::FinishReason>(reason->second.intValue()));
                                          }));
}

void MeidaPlayer::overlayViewCloseButtonPress() {
  if (moviePlayerController) moviePlayerController->stop();
  removeMovieViewFromViewHierarchy();
  deletePlayerAndNotificationObservers();
}

void MeidaPlayer::removeMovieViewFromViewHierarchy() {
  if (moviePlayerController) moviePlayerController->view()->removeFromSuperview();
}

void MeidaPlayer::deletePlayerAndNotificationObservers() {
  // Clears the observations first, then releases the player; afterwards moviePlayerController is
  // null, which every other member checks before use.
  observers_.clear();
  moviePlayerController.reset();
}

void MeidaPlayer::applyUserSettingsToMoviePlayer() {
  if (moviePlayerController) MoviePlayerUserPrefs::applyToMoviePlayer(*moviePlayerController);
}

void MeidaPlayer::displayErrorInfoWithMessage(const std::string& message) { showErrorInfoWithMessage(message); }

void MeidaPlayer::movieDurationAvailable() {
  // Logs the duration once the player reports it; a subclass can override this hook.
  if (moviePlayerController) pf::Log::write(pf::format("the time is %f", moviePlayerController->duration()));
}

}  // namespace app
