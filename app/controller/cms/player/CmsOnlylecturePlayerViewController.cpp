/*
 * Shows a unit's lecture page with no video, and times how long it stays open after loading. Setup
 * builds the header and page once; each appearance hides the status bar and the navigation bar,
 * then loads the page. Each completed load restarts the clock. A back press hands the elapsed time
 * to the study-progress service. A failed load, or a page that reports itself missing, clears the
 * clock and shows a message. Only once that message has gone is the player popped, so nothing is
 * saved on that path.
 */
#include "app/controller/cms/player/CmsOnlylecturePlayerViewController.h"

#include "app/controller/cms/player/CmsMediaPlayerHeaderView.h"
#include "app/controller/cms/player/CmsMediaPlayerRotation.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/model/cms/ScoViewInfo.h"
#include "app/service/cms/CoursePlayerService.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/Clock.h"
#include "platform/graphics/Color.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/events/KeyStroke.h"
#include "platform/ui/views/Label.h"
#include "ui/extension/ProgressHUDKivExtension.h"

namespace app {

CmsOnlylecturePlayerViewController::CmsOnlylecturePlayerViewController() = default;
CmsOnlylecturePlayerViewController::~CmsOnlylecturePlayerViewController() = default;

void CmsOnlylecturePlayerViewController::initService() {
  // The service reports back to this controller as its ServiceDelegate, so the service holds the
  // player's own shared handle.
  playerService = std::make_shared<CoursePlayerService>(sharedAs<ServiceDelegate>());
}

void CmsOnlylecturePlayerViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setWantsDeviceSideways(true);
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  const double W = screen.width();
  const double H = screen.height();
  view()->setBackgroundColor(pf::Color::clear());
  auto self = sharedAs<CmsOnlylecturePlayerViewController>();
  headerView = ViewUtil::view<CmsMediaPlayerHeaderView>();
  // The header is a kBarHeight-thick strip placed at the view's far edge, with x equal to the view
  // width minus kBarHeight. Turning it into place lets it read the right way up in landscape.
  CmsMediaPlayerRotation::turnIntoPlace(*headerView, H, kBarHeight, view()->bounds().width() - kBarHeight, 0);
  headerView->headerDelegate = self;
  headerView->setCurrentLectureBtnState(LectureButtonState::LectureOnly);
  view()->addSubview(headerView);
  webView = std::make_shared<pf::WebView>();
  // The page's second extent is the screen width less the header's kBarHeight, so the page and the
  // header strip share the screen between them.
  CmsMediaPlayerRotation::turnIntoPlace(*webView, H, W - kBarHeight, 0, 0);
  webView->setScalesPageToFit(true);
  webView->setBackgroundColor(pf::Color::white().withAlpha(0.4));
  webView->setOpaque(false);
  // The page's load callbacks come here; they drive the timing and the missing-page path.
  webView->setDelegate(self);
  view()->addSubview(webView);
}

void CmsOnlylecturePlayerViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  pf::Application::sharedApplication().setStatusBarHidden(true);
  if (auto navigation = navigationController()) {
    // This is recorded only when nothing is held yet. A second appearance without a disappearance
    // in between therefore keeps the state first found, not the hidden bar this player set itself.
    if (!barHiddenBefore_) barHiddenBefore_ = navigation->isNavigationBarHidden();
    navigation->setNavigationBarHidden(true);
  }
  // Without a unit nothing loads, so startTime stays empty and a back press saves nothing.
  if (!scoViewInfo) return;
  webView->loadRequest(scoViewInfo->lectureUrl.value_or(""));
  if (auto title = headerView->titleLabel.lock()) title->setText(scoViewInfo->scoName.value_or(""));
}

void CmsOnlylecturePlayerViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // Taking first responder is what routes key presses to pressKey while the player shows.
  becomeFirstResponder();
}

bool CmsOnlylecturePlayerViewController::pressKey(const pf::KeyStroke& press) {
  // Escape with Control or Alt goes to the base handler. Plain Escape, or Escape with only Shift,
  // acts as the back button.
  if (press.key != pf::KeyStroke::Key::Escape || press.control || press.alt) return BaseViewController::pressKey(press);
  backButtonPressed();
  return true;
}

void CmsOnlylecturePlayerViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (isFirstResponder()) resignFirstResponder();
  pf::Application::sharedApplication().setStatusBarHidden(false);
  // The root bar is shared by every later screen: hand it back as it was found.
  if (auto navigation = navigationController(); navigation && barHiddenBefore_) {
    navigation->setNavigationBarHidden(*barHiddenBefore_);
  }
  // Clearing the record lets the next appearance capture the bar's state afresh.
  barHiddenBefore_.reset();
}

void CmsOnlylecturePlayerViewController::webViewDidFinishLoad(pf::WebView& page) {
  const std::string body = page.stringByEvaluatingJavaScriptFromString("document.body.innerHTML");
  // A missing lecture can still arrive as a completed load, so the page body is searched for the
  // 404 mark. A hit hides the page and never starts the clock.
  if (body.find(kMissingPageMark) != std::string::npos) {
    page.setHidden(true);
    return showMissingLecture();
  }
  // Every completed load resets the clock, so a reload or a link followed inside the page restarts
  // the timed stretch.
  startTime = pf::Clock::now();
}

void CmsOnlylecturePlayerViewController::didFailLoadWithError(pf::WebView&, const pf::Error&) { showMissingLecture(); }

void CmsOnlylecturePlayerViewController::showMissingLecture() {
  // The clock is cleared first, so a back press made while the message shows saves no time.
  startTime.reset();
  auto navigation = navigationController();
  // The message covers the whole navigation view when there is one, and otherwise just this view.
  auto host = navigation ? navigation->view() : view();
  auto hud = ProgressHUD::showHUDAddedTo(host, true);
  // With this controller as the message's delegate, its dismissal calls hudWasHidden, which closes
  // the player.
  hud->setDelegate(sharedAs<CmsOnlylecturePlayerViewController>());
  CmsMediaPlayerRotation::turn(*hud);
  ProgressHUDKivExtension::showAndDismissWithMessage(*hud, kMissingLecture);
}

void CmsOnlylecturePlayerViewController::hudWasHidden(ProgressHUD&) { popPlayer(); }

// A back before the page has loaded saves nothing: no reading happened.
void CmsOnlylecturePlayerViewController::backButtonPressed() {
  if (startTime && playerService) {
    // The saved time is now minus the last load. For example, a load at 100.0 and a back press at
    // 160.5 save 60.5.
    playerService->saveStudyRecordOnlyLectureWithCourse(courseViewInfo, scoViewInfo, pf::Clock::now() - *startTime);
  }
  // The clock is cleared after a save, so a repeated back press cannot save the same stretch
  // twice.
  startTime.reset();
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void CmsOnlylecturePlayerViewController::popPlayer() {
  auto navigation = navigationController();
  if (!navigation) return;
  auto container = parentViewController();
  auto shown = navigation->topViewController();
  // The pop happens only while this player, or its container, is the top screen. If another screen
  // has been pushed or the player has already left, nothing is popped.
  if (shown.get() == this || (container && shown == container)) navigation->popViewControllerAnimated(true);
}

}  // namespace app
