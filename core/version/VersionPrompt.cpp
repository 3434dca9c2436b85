/*
 * Runs the update prompt as a lazily made singleton driven by application notifications. A check
 * passes from applicationLaunched or applicationWillEnterForeground through checkAutomatically to
 * checkForNewVersion, which builds a LookupInput on the main thread and starts a thread that runs
 * one synchronous request, scans its answer with StoreLookupScanner and posts the results to the
 * main queue. There downloadedVersionsData decides on the alert, and didDismissWithButtonIndex
 * stores the user's choice through VersionCheckRecord. currentlyChecking_ is set when a lookup
 * starts and cleared only by that main-thread completion, so checks in between are dropped.
 */
#include "core/version/VersionPrompt.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/http/HttpDownloadCache.h"
#include "core/http/HttpRequest.h"
#include "core/open/ServiceManager.h"
#include "core/version/StoreLookupScanner.h"
#include "core/version/VersionText.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FilePath.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Url.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/textinput/TextView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"

namespace core {

namespace {

// A function-local static, built on first use, so its construction is thread-safe and done before
// anyone locks it.
pf::Mutex& promptInstanceMutex() {
  static pf::Mutex mutex;
  return mutex;
}

std::shared_ptr<VersionPrompt>& promptInstance() {
  static std::shared_ptr<VersionPrompt> prompt;
  return prompt;
}

std::optional<std::string> promptRunningVersion() {
  const auto bundle = pf::Bundle::mainBundle();
  const pf::Value version = bundle->objectForInfoDictionaryKey("CFBundleShortVersionString");
  // An empty short version counts as missing; the build version is then returned even when it is
  // empty.
  if (const std::string* text = version.string(); text && !text->empty()) return *text;
  // Without a short version the build version stands in.
  const pf::Value build = bundle->objectForInfoDictionaryKey("CFBundleVersion");
  if (const std::string* text = build.string()) return *text;
  return std::nullopt;
}

std::string promptInfoText(const char* key) {
  const pf::Value value = pf::Bundle::mainBundle()->objectForInfoDictionaryKey(key);
  const std::string* text = value.string();
  return text ? *text : std::string();
}

// The texts' bundle: "VersionPrompt.bundle" inside the application bundle, else the application bundle.
pf::Bundle promptTextBundle() {
  const auto main = pf::Bundle::mainBundle();
  return pf::Bundle(main->pathForResource("VersionPrompt", "bundle").value_or(main->bundlePath()));
}

std::string promptTrimmedLineBreaks(std::string text) {
  const auto first = text.find_first_not_of("\r\n");
  if (first == std::string::npos) return "";
  // Strips only CR and LF from both ends and keeps inner blank lines; e.g. "\nA\n\nB\n" becomes
  // "A\n\nB", and text of line breaks only becomes empty.
  return text.substr(first, text.find_last_not_of("\r\n") - first + 1);
}

bool promptIsLandscape(pf::Application::InterfaceOrientation orientation) {
  return orientation == pf::Application::InterfaceOrientation::LandscapeLeft ||
         orientation == pf::Application::InterfaceOrientation::LandscapeRight;
}

}  // namespace

std::shared_ptr<VersionPrompt> VersionPrompt::sharedInstance() {
  std::shared_ptr<VersionPrompt> made;
  {
    pf::MutexLock lock(promptInstanceMutex());
    // Returned while still locked, so concurrent callers never make a second instance or repeat
    // the observation and launch check.
    if (promptInstance()) return promptInstance();
    promptInstance().reset(new VersionPrompt());
    made = promptInstance();
  }
  // After the instance is published, so the launch check finds it.
  made->observeApplication();
  // Weak capture: if nothing holds the instance any more when the block runs, the launch check is
  // skipped.
  pf::DispatchQueue::main()->async([weak = std::weak_ptr<VersionPrompt>(made)] {
    if (auto prompt = weak.lock()) prompt->applicationLaunched();
  });
  return made;
}

void VersionPrompt::resetSharedInstance() {
  std::shared_ptr<VersionPrompt> old;
  {
    pf::MutexLock lock(promptInstanceMutex());
    // Moved out under the lock but cancelled after unlocking, so sharedInstance callers are not
    // blocked while cancelLookup joins the lookup thread.
    old = std::move(promptInstance());
  }
  if (old) old->cancelLookup();
}

VersionPrompt::VersionPrompt()
    : applicationVersion_(promptRunningVersion()) {
  // lookupInput lowercases this and uses "us" when it is empty.
  appStoreCountry = pf::Locale::countryCode();
  applicationBundleID = promptInfoText("CFBundleIdentifier");
  updateAvailableTitle = localizedStringForKey("New version available");
  versionLabelFormat = localizedStringForKey("Version %@");
  okButtonLabel = localizedStringForKey("确定");
  ignoreButtonLabel = localizedStringForKey("Ignore");
  remindButtonLabel = localizedStringForKey("Remind Me Later");
  downloadButtonLabel = localizedStringForKey("Download");
  inThisVersionTitle = promptInfoText("CFBundleDisplayName");
}

VersionPrompt::~VersionPrompt() {
  cancelLookup();
}

void VersionPrompt::observeApplication() {
  // Observers capture weak pointers so the notification center never keeps the prompt alive;
  // observations_ holds what each addObserver returned.
  std::weak_ptr<VersionPrompt> weak = weak_from_this();
  auto& center = pf::NotificationCenter::defaultCenter();
  observations_.push_back(center.addObserver(pf::Application::kWillEnterForegroundNotification, nullptr,
                                             [weak](const pf::Notification&) {
                                               if (auto prompt = weak.lock()) prompt->applicationWillEnterForeground();
                                             }));
  observations_.push_back(center.addObserver(pf::Device::kOrientationDidChangeNotification, nullptr,
                                             [weak](const pf::Notification&) {
                                               if (auto prompt = weak.lock()) prompt->didRotate();
                                             }));
  // A lookup never outlives the application.
  observations_.push_back(center.addObserver(pf::Application::kWillTerminateNotification, nullptr,
                                             [weak](const pf::Notification&) {
                                               if (auto prompt = weak.lock()) prompt->cancelLookup();
                                             }));
}

std::string VersionPrompt::localizedStringForKey(const std::string& key) {
  return promptTextBundle().localizedStringForKey(key);
}

void VersionPrompt::applicationLaunched() {
  // Only the launch notes the running version; a return from the background checks the schedule
  // alone.
  if (!checkAtLaunch_) return;
  checkIfNewVersion();
  if (shouldCheckForNewVersion()) checkAutomatically();
}

void VersionPrompt::applicationWillEnterForeground() {
  // Proceeds only when the application still reports the background state at this notification.
  if (pf::Application::sharedApplication().applicationState() != pf::Application::State::Background) return;
  if (checkAtLaunch_ && shouldCheckForNewVersion()) checkAutomatically();
}

// Marked automatic only when a lookup starts, whose end clears the mark: a check that is skipped, or
// dropped for one already running, must not leave the next manual check taken for an automatic one.
void VersionPrompt::checkAutomatically() {
  if (currentlyChecking_) return;
  checkFromEnterForeground = true;
  checkForNewVersion();
}

bool VersionPrompt::shouldCheckForNewVersion() const {
  return record().shouldCheck(pf::Date::now(), checkPeriod, remindPeriod);
}

void VersionPrompt::checkIfNewVersion() {
  if (applicationVersion_) record().noteLaunchOfVersion(*applicationVersion_);
}

VersionPrompt::LookupInput VersionPrompt::lookupInput() const {
  LookupInput input;
  const auto configuration = ServiceManager::configuration();
  const std::string host = configuration ? configuration->baseUrl : std::string();
  std::string country = appStoreCountry.empty() ? std::string("us") : appStoreCountry;
  // Cast through unsigned char so tolower gets a valid argument for bytes above 127.
  std::transform(country.begin(), country.end(), country.begin(), [](unsigned char c) { return std::tolower(c); });
  input.address = pf::format(kLookupAddressFormat, host, country);
  if (appStoreID != 0) {
    input.address += pf::format("?id=%u", appStoreID);
  } else {
    input.address += "?bundleId=" + pf::Url::percentEncode(applicationBundleID);
  }
  input.bundleID = applicationBundleID;
  input.runningVersion = applicationVersion_.value_or("");
  // A check counts as manual unless checkAutomatically marked it; only manual checks show the
  // already-latest notice.
  input.manual = !checkFromEnterForeground;
  input.knowsStoreID = appStoreID != 0;
  return input;
}

void VersionPrompt::checkForNewVersion() {
  if (currentlyChecking_) return;
  currentlyChecking_ = true;
  // Built on the main thread before the thread starts, so the lookup thread reads only its own
  // copy and never the prompt's fields.
  const LookupInput input = lookupInput();
  // currentlyChecking_ is false here only after the previous lookup's main-thread block ran, which
  // its thread posted as its last step, so this join waits at most for that thread to exit.
  if (lookupThread_.joinable()) lookupThread_.join();  // the last lookup has ended its work
  {
    pf::MutexLock lock(requestMutex_);
    // Cleared before the new thread exists, so a cancel from here on reaches the new lookup.
    lookupCancelled_ = false;
  }
  // The thread holds a strong pointer, so the prompt lives at least as long as its lookup.
  lookupThread_ = std::thread([self = shared_from_this(), input] { self->checkForNewVersionInBackground(input); });
}

void VersionPrompt::checkForNewVersionInBackground(const LookupInput& input) {
  pf::MutexLock running(lookupMutex_);
  auto request = HttpRequest::requestWithURL(pf::Url::parse(input.address));
  request->timeOutSeconds = kLookupTimeoutSeconds;
  request->cachePolicy = HttpDownloadCache::kNeverReadFromCache | HttpDownloadCache::kNeverWriteToCache;
  {
    pf::MutexLock lock(requestMutex_);
    // A cancel that came before the request existed is applied to it here; one that comes later
    // finds lookupRequest_ and cancels it directly.
    if (lookupCancelled_) request->cancel();
    lookupRequest_ = request;
  }
  request->startSynchronous();
  {
    pf::MutexLock lock(requestMutex_);
    // Dropped once the request has ended, so cancelLookup no longer reaches a finished request.
    lookupRequest_.reset();
  }

  const pf::ErrorPtr error = request->error.get();
  std::optional<VersionNotes> versions;
  std::optional<unsigned> trackId;
  bool showLatest = false;
  // A failed request gives no data and so no versions; its error is still passed to the main
  // thread.
  const auto data = error ? std::nullopt : request->responseData();
  if (data) {
    const std::string json(data->begin(), data->end());
    // An answer for another bundle id, or with none, is ignored entirely: no versions, no store id
    // and no notice.
    if (StoreLookupScanner::valueForKey("bundleId", json) == input.bundleID) {
      const auto version = StoreLookupScanner::valueForKey("version", json);
      // The map holds only the one version the answer names, with its release notes or an empty
      // text.
      if (version) versions = VersionNotes{{*version, StoreLookupScanner::valueForKey("releaseNotes", json).value_or("")}};
      // e.g. remote "2.10" against running "2.9" is newer; a missing version is never newer.
      const bool newer = version && VersionText::compareVersion(*version, input.runningVersion) > 0;
      if (!input.knowsStoreID) {
        const auto track = StoreLookupScanner::valueForKey("trackId", json);
        // The store id is taken from the answer only while none is configured; strtoul reads the
        // leading digits and gives 0 when there are none.
        if (track) trackId = static_cast<unsigned>(std::strtoul(track->c_str(), nullptr, 10));
      }
      // The notice covers a manual check that found nothing newer, including an answer without a
      // version.
      showLatest = !newer && input.manual;
    }
  }
  // In the order the main thread applies them: the store id, the notice, then the results.
  pf::DispatchQueue::main()->async([self = shared_from_this(), error, versions, trackId, showLatest] {
    if (trackId) self->appStoreID = *trackId;
    if (showLatest) self->showErrorView(localizedStringForKey(kAlreadyLatestKey));
    self->checkFromEnterForeground = false;
    self->downloadError = error;
    self->remoteVersionsDict = versions;
    // Every finished lookup, failed or not, counts as a check and restarts the check period.
    self->record().checkedAt(pf::Date::now());
    // Runs last so it sees the fields set above; it also clears currentlyChecking_.
    self->downloadedVersionsData();
  });
}

std::string VersionPrompt::mostRecentVersion() const {
  std::string newest;
  for (const auto& [version, notes] : remoteVersionsDict.value_or(VersionNotes{})) {
    // An empty or missing map gives an empty text.
    if (newest.empty() || VersionText::compareVersion(version, newest) > 0) newest = version;
  }
  return newest;
}

std::optional<std::string> VersionPrompt::versionDetails() const {
  std::vector<std::pair<std::string, std::string>> newer;
  for (const auto& entry : remoteVersionsDict.value_or(VersionNotes{})) {
    // A missing running version compares as empty, so any non-empty remote version counts as
    // newer.
    if (VersionText::compareVersion(entry.first, applicationVersion_.value_or("")) > 0) newer.push_back(entry);
  }
  if (newer.empty()) return std::nullopt;
  std::sort(newer.begin(), newer.end(),
            [](const auto& a, const auto& b) { return VersionText::compareVersionDescending(a.first, b.first) < 0; });
  std::string details;
  for (const auto& [version, notes] : newer) details += notes + "\n";
  return promptTrimmedLineBreaks(details);
}

void VersionPrompt::downloadedVersionsData() {
  currentlyChecking_ = false;
  // Nothing to offer after a failed or unmatched lookup; currentlyChecking_ is already cleared at
  // this point.
  if (!remoteVersionsDict) return;
  const auto details = versionDetails();
  if (!details) return;
  const std::string newest = mostRecentVersion();
  // Compared with the newest version, so ignoring 2.0 still lets the alert show once 2.1 appears.
  if (record().ignoredVersion() == newest) return;
  // One update alert at a time; a result arriving while it is open shows nothing.
  if (visibleRemoteAlert) return;
  // Ignore is the cancel button, Download the first other button and Remind is added last, giving
  // the indices 0, 1 and 2 that didDismissWithButtonIndex relies on.
  auto alert = std::make_shared<pf::AlertView>(updateAvailableTitle + pf::format(" (%@)", newest), *details,
                                               weak_from_this(), ignoreButtonLabel,
                                               std::vector<std::string>{downloadButtonLabel});
  alert->addButtonWithTitle(remindButtonLabel);
  visibleRemoteAlert = alert;
  alert->show();
}

void VersionPrompt::showErrorView(const std::string& message) {
  // The prompt is this notice's delegate too, so willPresentAlertView resizes it, while
  // didDismissWithButtonIndex returns early because it is not visibleRemoteAlert.
  std::make_shared<pf::AlertView>(std::nullopt, message, weak_from_this(), okButtonLabel)->show();
}

std::string VersionPrompt::storePageAddress() const {
  if (updateURL) return *updateURL;
  // Used only without updateURL; a system version at or above 6.0 picks the newer page format,
  // filled with appStoreID as set by the caller or the lookup.
  const bool sixOrLater = VersionText::compareVersion(pf::Device::currentDevice().systemVersion(), "6.0") >= 0;
  return pf::format(sixOrLater ? kStorePageFormat : kOldStorePageFormat, appStoreID);
}

void VersionPrompt::didDismissWithButtonIndex(pf::AlertView& alertView, long buttonIndex) {
  // Only the update alert records a choice.
  if (visibleRemoteAlert.get() != &alertView) return;
  if (buttonIndex == alertView.cancelButtonIndex()) {
    record().ignoreVersion(mostRecentVersion());
  } else if (buttonIndex == kRemindButtonIndex) {
    record().remindLaterFrom(pf::Date::now());
  } else {
    // Download drops the reminder, so later checks follow the check period again.
    record().forgetReminder();
    pf::Application::sharedApplication().openURL(storePageAddress());
  }
  visibleRemoteAlert.reset();
}

void VersionPrompt::willPresentAlertView(pf::AlertView& alertView) {
  resizeAlertView(alertView);
}

void VersionPrompt::didRotate() {
  if (visibleRemoteAlert) resizeAlertView(*visibleRemoteAlert);
}

void VersionPrompt::resizeAlertView(pf::AlertView& alertView) const {
  if (disableAlertViewResizing) return;
  if (pf::Device::currentDevice().userInterfaceIdiom() != pf::Device::Idiom::Phone) return;
  const auto& application = pf::Application::sharedApplication();
  if (!promptIsLandscape(application.statusBarOrientation())) return;
  const auto window = application.keyWindow();
  if (!window) return;
  // The height still free in the window around the alert, less 10; e.g. window 320 and alert 200
  // give 110.
  const double room = window->frame().height() - alertView.frame().height() - 10;
  double growth = 0;
  for (const auto& view : alertView.subviews()) {
    pf::Rect frame = view->frame();
    // The message label is found by its text, made multi-line and sized to fit; growth is how much
    // taller it became, capped at room.
    if (auto label = std::dynamic_pointer_cast<pf::Label>(view); label && label->text() == alertView.message()) {
      label->setAlpha(1);
      label->setLineBreakMode(pf::LineBreakMode::wordWrap);
      label->setNumberOfLines(0);
      label->sizeToFit();
      frame.size.height = label->frame().height();
      growth = frame.height() - view->frame().height();
      if (growth > room) {
        frame.size.height -= growth - room;
        growth = room;
      }
      if (growth > room - 10) {
        frame.size.height -= growth - room - 10;
        frame.origin.y += (growth - room - 10) / 2;
      }
    } else if (std::dynamic_pointer_cast<pf::TextView>(view)) {
      view->setAlpha(0);
    } else if (std::dynamic_pointer_cast<pf::Control>(view)) {
      frame.origin.y += growth;
    }
    view->setFrame(frame);
  }
  pf::Rect alertFrame = alertView.frame();
  alertFrame.size.height += growth;
  // The alert grows by growth and moves up by half of it, rounded, keeping its centre; e.g. growth
  // 41 moves it up 21.
  alertFrame.origin.y -= std::round(growth / 2);
  alertView.setFrame(alertFrame);
}

void VersionPrompt::cancelLookup() {
  {
    pf::MutexLock lock(requestMutex_);
    lookupCancelled_ = true;
    if (lookupRequest_) lookupRequest_->cancel();
  }
  if (!lookupThread_.joinable()) return;
  // The last strong pointer can be dropped on the lookup thread itself, running the destructor
  // there; a thread cannot join itself, so it is detached instead.
  if (lookupThread_.get_id() == std::this_thread::get_id()) {
    lookupThread_.detach();
  } else {
    lookupThread_.join();
  }
}

VersionCheckRecord VersionPrompt::record() {
  return VersionCheckRecord(pf::UserDefaults::standardUserDefaults());
}

}  // namespace core
