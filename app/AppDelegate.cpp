/*
 * Runs the launch sequence and the two leave hooks. didFinishLaunching keeps
 * InitService().initAll()'s answer in databaseStart_. Only when that answer is not Unavailable
 * does it run the migrations and load the first screen from a nib; otherwise it builds a message
 * screen in code. databaseStart_ is the state the later hooks read through downloadsAvailable.
 */
#include "app/AppDelegate.h"

#include <exception>

#include "app/service/cmn/CommonService.h"
#include "app/service/cmn/DbDataMigrationService.h"
#include "app/service/cms/DownloadService.h"
#include "app/util/ViewUtil.h"
#include "core/version/VersionPrompt.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/text/Font.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace app {

bool AppDelegate::didFinishLaunching(pf::Application&) {
  window = std::make_shared<pf::Window>(pf::Screen::mainScreen().bounds());
  // The store is asked one main-loop pass from now, once the server settings below are in place.
  VersionPrompt::sharedInstance()->setCheckAtLaunch(true);
  window->setBackgroundColor(pf::Color::black());
  // initAll runs before any screen is chosen, because its answer decides whether migrations run
  // and whether the hooks may touch downloads.
  databaseStart_ = InitService().initAll();
  std::shared_ptr<pf::ViewController> screen;
  if (databaseStart_ == InitService::DatabaseStart::Unavailable) {
    screen = databaseUnavailableScreen();
  } else {
    // Migrations run only when the database opened, and before firstScreen asks CommonService
    // about isFirstLauch.
    runMigrations();
    screen = firstScreen();
  }
  window->setRootViewController(std::make_shared<pf::NavigationController>(screen));
  window->makeKeyAndVisible();
  return true;
}

void AppDelegate::runMigrations() {
  // Any exception from the migration is logged and swallowed, so a failed migration still leads on
  // to the first screen.
  try {
    DbDataMigrationService().beginMigrations();
  } catch (const std::exception& e) {
    pf::logf("%@", e.what());
  } catch (...) {
    pf::logf("%@", "the migration ended with an unknown exception");
  }
}

std::shared_ptr<pf::ViewController> AppDelegate::firstScreen() {
  const char* className = CommonService().isFirstLauch() ? kHelpScreenClass : kLoginScreenClass;
  auto screen = std::dynamic_pointer_cast<pf::ViewController>(ViewUtil::viewControllerFromNibOfClass(className));
  // dynamic_pointer_cast gives null when the nib's object is not a ViewController, or is null.
  // That case is thrown as a ContractViolation out of didFinishLaunching.
  if (!screen) throw pf::ContractViolation(std::string("The screen class ") + className + " makes no screen");
  return screen;
}

std::shared_ptr<pf::ViewController> AppDelegate::databaseUnavailableScreen() {
  auto screen = std::make_shared<pf::ViewController>();
  auto view = screen->view();
  view->setBackgroundColor(pf::Color::white());
  // The label is inset 24 points at left and right. The flexible mask keeps it sized with the
  // view, and zero lines lets the long message wrap.
  auto message = std::make_shared<pf::Label>(view->bounds().insetBy(24, 0));
  message->setAutoresizingMask(pf::View::kFlexibleWidth | pf::View::kFlexibleHeight);
  message->setNumberOfLines(0);
  message->setTextAlignment(pf::TextAlignment::center);
  message->setFont(pf::Font::systemFont(17));
  message->setText(kDatabaseUnavailableText);
  view->addSubview(message);
  return screen;
}

// Without a database there are no download records to pause.
bool AppDelegate::downloadsAvailable() const {
  // A nullopt (a hook before launch) compares unequal to Unavailable, so it counts as available.
  return databaseStart_ != InitService::DatabaseStart::Unavailable;
}

void AppDelegate::applicationDidEnterBackground(pf::Application&) {
  // On Wi-Fi, downloads are left running when the app leaves the foreground.
  if (!downloadsAvailable() || CommonService().netIsWifi()) return;
  DownloadService::instance()->pauseAllTasks();
}

void AppDelegate::applicationWillTerminate(pf::Application&) {
  if (!downloadsAvailable()) return;
  DownloadService::instance()->pauseAllTasks();
}

}  // namespace app
