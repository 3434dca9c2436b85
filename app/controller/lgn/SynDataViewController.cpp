/*
 * Builds the signed-in root each time this screen appears. The deck gets the menu screen on the
 * left and, in the centre, the user's first module screen or a plain screen with the menu button.
 * It is pushed on this screen's own navigation controller. The spinner runs from viewWillAppear
 * until viewDidDisappear, so it turns while the deck is built and pushed. initService must have
 * run before synData, which dereferences the mobile-app service.
 */
#include "app/controller/lgn/SynDataViewController.h"

#include "app/controller/cmn/ModuleScreens.h"
#include "app/service/cmn/UserMobileAppService.h"
#include "app/service/cms/CourseService.h"
#include "app/util/ViewUtil.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "ui/deck/PanelDeckController.h"

namespace app {

namespace {

// The centre of a user without a module shown here: a plain screen with the menu button.
std::shared_ptr<pf::ViewController> emptyCentre() {
  auto screen = std::make_shared<BaseViewController>();
  // Asks for the view so it is loaded before the back button is hidden and the screen is wrapped.
  screen->view();
  screen->setShowBackBtn(false);
  return std::make_shared<pf::NavigationController>(screen);
}

}  // namespace

SynDataViewController::SynDataViewController() = default;
SynDataViewController::SynDataViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}
SynDataViewController::~SynDataViewController() = default;

void SynDataViewController::initService() {
  courseService_ = std::make_shared<CourseService>(sharedAs<ServiceDelegate>());
  mobileAppService_ = std::make_shared<UserMobileAppService>();
}

void SynDataViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto spinner = activityView.lock()) spinner->startAnimating();
}

void SynDataViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  synData();
}

void SynDataViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  if (auto spinner = activityView.lock()) spinner->stopAnimating();
}

std::shared_ptr<PanelDeckController> SynDataViewController::synData() {
  auto navigation = navigationController();
  // Without a navigation controller there is nothing to push onto, and the null answer tells the
  // caller so.
  if (!navigation) return nullptr;
  auto menu = std::dynamic_pointer_cast<pf::ViewController>(ViewUtil::viewControllerFromNibOfClass(kMenuScreenClass));
  auto centre = ModuleScreens::firstScreen(*mobileAppService_);
  // Recorded before centre is replaced, so the menu is opened only for a user with no module
  // screen.
  const bool known = centre != nullptr;
  if (!known) centre = emptyCentre();
  auto deck = PanelDeckController::create(centre, menu);
  // The ledge scales with screen width against a 320-point base: a screen 375 points wide gives
  // 375 / 320 * 50 ≈ 58.6 points.
  deck->setLeftSize(pf::Screen::mainScreen().bounds().width() / 320 * kLeftLedge);
  navigation->pushViewController(deck, true);
  // Opened after the push and without animation, so a user with no module starts at the menu.
  if (!known) deck->openLeftView(false);
  return deck;
}

}  // namespace app
