// The program: the application with AppDelegate as its delegate, in a desktop window.
//   marlune [--server URL]           opens the window at the first screen (help or login); a window
//                                    already open on the same data folder comes to the front instead
//   marlune --headless [--snapshot FILE]
//                                    launches without a window; writes the first screen to a PNG
//   marlune --snapshot FILE          opens the window, writes its first second's frame to a PNG, closes
//   marlune --walkthrough            (developers) walks the demo learner's day through the services
//   marlune --tour DIR               walks a learner's day through the screens without a window, one
//                                    PNG per screen and a contact sheet in DIR/index.html; fails on
//                                    what a screen shows wrong (MARLUNE_SCREEN picks the profile)
//   marlune --help | --version       prints and exits
// A bad command line exits 2 with the usage; a window without a display exits 1 saying so.

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "app/ProgramOptions.h"
#include "app/Walkthrough.h"
#include "app/controller/ScreenClasses.h"
#include "app/service/cmn/InitService.h"
#include "app/service/cmn/ServerSettings.h"
#include "app/tour/TourCommand.h"
#include "app/util/SettingsFile.h"
#include "platform/desktop/DesktopNotifications.h"
#include "platform/desktop/PortalFileChooser.h"
#include "platform/desktop/SessionBus.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/foundation/EarlierHomeMove.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/window/WindowHost.h"
#include "platform/ui/application/Application.h"
#include "ui/auth/AuthenticationDialog.h"
#include "ui/deck/PanelDeckRouting.h"

namespace app {

namespace {

void registerScreens() {
  registerScreenClasses();
  PanelDeckRouting::install();
  AuthenticationDialog::install();
}

// Work the program started on other threads (the store lookup, a sign-in on the pool) would meet the
// statics as they are destroyed after main returns. The application's termination cancels and joins
// what it owns. Work on the pool gets a moment to end; as on the device, the main loop runs no more
// after termination, so work waiting on it does not end: the preferences are written and the process
// ends with that work, without the statics being destroyed under it.
constexpr auto kBackgroundWorkGrace = std::chrono::seconds(1);

int endAfterBackgroundWork(int code) {
  const auto giveUp = std::chrono::steady_clock::now() + kBackgroundWorkGrace;
  while (pf::RunLoop::pendingWorkCount() > 0 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (pf::RunLoop::pendingWorkCount() == 0) return code;
  pf::UserDefaults::standardUserDefaults()->synchronize();
  std::fflush(nullptr);
  std::_Exit(code);
}

int writeFirstScreen(pf::HeadlessHost& host, const std::string& snapshot) {
  if (snapshot.empty()) return 0;
  if (!host.writePng(snapshot)) {
    std::fprintf(stderr, "could not write the first screen to %s\n", snapshot.c_str());
    return 1;
  }
  std::printf("first screen written to %s\n", snapshot.c_str());
  return 0;
}

// The calls' log goes to a file in the app's home, with or without a window; the terminal keeps
// warnings and errors.
void logToFile() {
  const std::string logPath = pf::Sandbox::libraryPath() + "/Logs/marlune.log";
  if (!pf::Log::setFile(logPath)) std::fprintf(stderr, "the log stays here: cannot write %s\n", logPath.c_str());
}

int runHeadless(const std::string& snapshot) {
  logToFile();
  auto& application = pf::Application::sharedApplication();
  application.launch();
  pf::HeadlessHost host;
  host.runPending();
  const int code = writeFirstScreen(host, snapshot);
  application.terminate();
  return code;
}

// SDL would otherwise wait for a display that never comes.
bool hasDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = std::getenv(variable); value && *value) return true;
  }
  return false;
}

// The window a later launch on the same data folder brings to the front.
pf::WindowHost* frontWindow = nullptr;

// The answer of a launch that found another one running on its data folder; nullopt to go on.
std::optional<int> endForRunningLaunch(const pf::SingleInstance& instance, pf::SingleInstance::Claim claim,
                                       const std::string& why) {
  const std::string& folder = instance.folder();
  switch (claim) {
    case pf::SingleInstance::Claim::AnotherRaised:
      std::printf("marlune: already running for %s; its window was brought to the front\n", folder.c_str());
      return 0;
    case pf::SingleInstance::Claim::Failed:
      std::fprintf(stderr, "marlune: another launch holds %s but did not answer (%s); close it first\n",
                   folder.c_str(), why.c_str());
      return 1;
    case pf::SingleInstance::Claim::HeldElsewhere:
      if (instance.holder() > 0)
        std::fprintf(stderr, "marlune: already running for %s (process %ld); its window cannot be brought to "
                     "the front without a shared session bus\n", folder.c_str(), instance.holder());
      else
        std::fprintf(stderr, "marlune: already running for %s; close that window first\n", folder.c_str());
      return 1;
    default:
      return std::nullopt;
  }
}

// The server named on the command line is kept for the next launches, once this launch is the one that
// runs: a launch turned away (no display, another window brought to the front, the folders held) leaves
// the file as it was.
void keepServer(const std::string& host) {
  if (host.empty()) return;
  SettingsFile file = SettingsFile::standard();
  std::string error;
  if (!file.setValue("server", host, &error))
    std::fprintf(stderr, "marlune: the server is used for this launch only: %s\n", error.c_str());
}

int runInWindow(const std::string& snapshot, const std::string& serverHost) {
  if (!hasDisplay()) {
    std::fprintf(stderr,
                 "marlune: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset);\n"
                 "start it in a desktop session, or run marlune --headless --snapshot FILE\n");
    return 1;
  }
  // The desktop's chooser, opener, notifications and the guard of one window per data folder.
  pf::SessionBus::setEnabled(true);
  // Before anything asks GIO for the session bus: the shared connection it then hands out never ends the
  // program when the bus goes away. (The display's libraries keep bus connections of their own.)
  pf::SessionBus::takeSharedConnection();
  pf::DesktopNotifications::setApplication("Marlune", "com.tessavorn.marlune");
  // A display that does not open ends the launch before it holds the folder.
  pf::WindowHost host;
  std::string error;
  if (!host.connect(&error)) {
    std::fprintf(stderr, "marlune: no window: %s (run with a display, or pass --headless --snapshot FILE)\n",
                 error.c_str());
    return 1;
  }
  pf::SingleInstance instance(pf::Sandbox::home(), [] {
    if (frontWindow) frontWindow->raise();
  });
  std::string why;
  if (const std::optional<int> code = endForRunningLaunch(instance, instance.claim(&why), why)) return *code;
  if (!host.open("Marlune", &error)) {
    std::fprintf(stderr, "marlune: no window: %s (run with a display, or pass --headless --snapshot FILE)\n",
                 error.c_str());
    return 1;
  }
  frontWindow = &host;
  keepServer(serverHost);
  // The desktop's dialogs belong to the window (the portal names X11 windows in hexadecimal).
  if (const unsigned long id = host.nativeWindow()) {
    char handle[32];
    std::snprintf(handle, sizeof handle, "x11:%lx", id);
    pf::PortalFileChooser::setParentWindow(handle);
  }
  logToFile();
  // Another application's entry opens in what the desktop registered for its scheme.
  pf::Application::sharedApplication().setOpensURLsThroughDesktop(true);
  pf::Application::sharedApplication().launch();
  bool written = true;
  std::shared_ptr<pf::Timer> shot;
  if (!snapshot.empty()) {
    shot = pf::RunLoop::main()->performAfter(1, [&] {
      written = host.saveScreenshot(snapshot);
      host.quit();
    });
  }
  host.run();
  frontWindow = nullptr;
  if (!snapshot.empty()) std::printf("%s %s\n", written ? "window frame written to" : "could not write", snapshot.c_str());
  return written ? 0 : 1;
}

const char* environmentVariable(const char* name) {
  return std::getenv(name);
}

// A home earlier releases kept in one folder goes to the desktop's folders before anything opens a
// file there (MARLUNE_HOME keeps one home as it is).
void moveEarlierHome() {
  if (!pf::Sandbox::usesDesktopFolders()) return;
  pf::EarlierHomeMove::run(pf::Sandbox::earlierDefaultHome(environmentVariable), pf::Sandbox::folders());
}

// The learner's folders, and what earlier launches left readable there, become his alone.
void keepFoldersPrivate() {
  const pf::Sandbox::Folders folders = pf::Sandbox::folders();
  pf::PrivateFolders::tighten({pf::Sandbox::home(), folders.caches, folders.settings});
}

int run(const ProgramOptions& options) {
  moveEarlierHome();
  keepFoldersPrivate();
  ServerSettings::setCommandLineHost(options.serverHost);
  // A launch without a window always runs; a window's runs once it holds the learner's folders.
  const bool inWindow = options.mode == ProgramOptions::Mode::Window;
  if (!inWindow) keepServer(options.serverHost);
  if (options.mode == ProgramOptions::Mode::Walkthrough) {
    InitService().initAll();
    std::printf("A learner's day against the server:\n");
    return Walkthrough("learner", "learner123", "demo").run();
  }
  registerScreens();
  auto delegate = std::make_shared<AppDelegate>();
  pf::Application::sharedApplication().setDelegate(delegate);
  if (options.mode == ProgramOptions::Mode::Tour) {
    const int code = TourCommand::run(options.tourFolder);
    pf::Application::sharedApplication().terminate();
    return code;
  }
  if (options.mode == ProgramOptions::Mode::Headless) return runHeadless(options.snapshot);
  return runInWindow(options.snapshot, options.serverHost);
}

}  // namespace

int runProgram(int argc, char** argv) {
  // What the app writes (the database, preferences, caches, downloads) is the learner's alone.
  ::umask(077);
  std::string error;
  const std::optional<ProgramOptions> options =
      ProgramOptions::parse(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!options) {
    std::fprintf(stderr, "marlune: %s\n\n%s", error.c_str(), ProgramOptions::usage().c_str());
    return 2;
  }
  if (options->mode == ProgramOptions::Mode::Help) {
    std::printf("%s", ProgramOptions::usage().c_str());
    return 0;
  }
  if (options->mode == ProgramOptions::Mode::Version) {
    std::printf("marlune %s\n", MARLUNE_VERSION);
    return 0;
  }
  pf::RunLoop::setMainThread();
  return endAfterBackgroundWork(run(*options));
}

}  // namespace app

int main(int argc, char** argv) {
  return app::runProgram(argc, argv);
}
