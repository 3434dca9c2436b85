/*
 * Runs a headless tour of the app. It installs a virtual clock, turns on the turn monitor and
 * makes sure there is an album photo. It then launches the app, lets pending work run and takes
 * the key window. The screen profile picks the tour's folder name. Help is passed first, then
 * every journey step is shot through the observer. At the end it prints findings, failed steps and
 * turn figures, and writes the sheet. The exit code is 1 for no window, an unwritable sheet, any
 * finding or any failed step.
 */
#include "app/tour/TourCommand.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/controller/stg/HelpViewController.h"
#include "app/journey/LearnerJourney.h"
#include "app/tour/ScreenTour.h"
#include "app/tour/TourTurns.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TurnMonitor.h"
#include "platform/foundation/VirtualClock.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/Window.h"

namespace app {

namespace {

// A first launch opens the help pages; they get their picture and are left as the learner would.
void tourCommandPastHelp(ScreenTour& tour, LearnerJourney& journey, pf::HeadlessHost& host) {
  // Only a help screen on top is shot and left; any other first screen is left alone.
  auto help = std::dynamic_pointer_cast<HelpViewController>(journey.topScreen());
  if (!help) return;
  tour.shoot("help", help, nullptr);
  // Leaving help goes through the controller's own exit, and the host then advances by one before
  // the journey starts.
  help->enterAppView();
  host.advance(1);
}

// The album's one photo, for the step that writes a blog with a picture.
void tourCommandPlaceAlbumPicture() {
  // The picture goes in the sandbox home's Pictures folder, where the album reads photos.
  const auto folder = std::filesystem::path(pf::Sandbox::home()) / "Pictures";
  std::error_code error;
  // A folder that exists and holds anything is left as it is, and no photo is added.
  if (std::filesystem::exists(folder, error) && !std::filesystem::is_empty(folder, error)) return;
  std::filesystem::create_directories(folder, error);
  // A plain 640×480 green picture is enough for the blog step to have something to attach.
  auto context = pf::ImageContext::create({640, 480}, true, 1);
  if (!context) return;
  context->context().setFillColor(pf::Color::fromRgba(0.2, 0.6, 0.3, 1));
  context->context().fillRect(pf::Rect(0, 0, 640, 480));
  // When encoding fails, no file is written and the folder stays empty.
  if (auto jpeg = pf::JpegCodec::encode(*context->image()->bitmap(), 0.8))
    std::ofstream((folder / "tour.jpg").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg->data()), static_cast<std::streamsize>(jpeg->size()));
}

void tourCommandPrintTurns(const ScreenTour& tour, const char* profile) {
  const auto& turns = tour.turns();
  // The over-200-ms figure is the number of slow turns kept in veryLong.
  std::printf("%s  turns of the main loop: %ld, longest %s (%s), %ld over 50 ms, %zu over 200 ms\n", profile,
              turns.turns, pf::TurnMonitor::milliseconds(turns.longest).c_str(), turns.longestLabel.c_str(),
              turns.overLong, turns.veryLong.size());
  const std::string waits = ScreenTour::waitsLine(turns);
  if (!waits.empty()) std::printf("%s  waits on the main thread, longest of each: %s\n", profile, waits.c_str());
  for (const auto& turn : turns.veryLong)
    std::printf("%s  slow turn  %s\n", profile, ScreenTour::turnLine(turn).c_str());
  // The second figure counts lines from unallowed, one per distinct name, so repeated calls to one
  // name count once.
  std::printf("%s  calls to the server waited for on the main thread: %zu, %zu not allowed\n", profile,
              turns.heldWaits.size(), TourTurns::unallowed(turns.heldWaits).size());
}

}  // namespace

int TourCommand::run(const std::string& folder) {
  // Timers and animations run on a clock of their own, so the walk takes no longer than its work;
  // it starts at the real date, which the server's records are stamped against.
  pf::Clock::install(std::make_shared<pf::VirtualClock>(pf::Clock::current()->wall()));
  // The main loop's turns are timed on the real clock and go on the sheet.
  pf::TurnMonitor::setEnabled(true);
  // The photo is placed before launch, before any screen opens.
  tourCommandPlaceAlbumPicture();
  auto& application = pf::Application::sharedApplication();
  application.launch();
  pf::HeadlessHost host;
  // Running pending work after launch lets the app build its window before the key window is read.
  host.runPending();
  const auto window = application.keyWindow();
  if (!window) {
    std::fprintf(stderr, "the app made no window to tour\n");
    return 1;
  }
  // Any profile other than tablet is named "phone".
  const bool tablet = pf::Screen::mainScreen().profile() == pf::Screen::Profile::Tablet;
  ScreenTour tour(folder, tablet ? "tablet" : "phone");
  LearnerJourney journey(window);
  // Help is handled before the observer is set, so its shot is taken directly through the tour.
  tourCommandPastHelp(tour, journey, host);
  // The lambda holds tour and window by reference; both live until run returns, after the journey
  // ends.
  journey.setObserver([&tour, &window](const std::string& step, const std::shared_ptr<pf::ViewController>& onTop) {
    tour.shoot(step, onTop, window);
  });
  std::size_t problems = 0;
  // Every problem of every step is printed and counted, even for steps the tour pictured without
  // findings.
  for (const auto& result : journey.run()) {
    for (const auto& problem : result.problems) {
      std::printf("%s  %s  step went wrong  %s\n", tablet ? "tablet" : "phone", result.name.c_str(), problem.c_str());
      ++problems;
    }
  }
  // The full finding lines come after the walk, separate from the short progress lines printed
  // during it.
  for (const auto& line : tour.findingLines()) std::printf("%s\n", line.c_str());
  tourCommandPrintTurns(tour, tablet ? "tablet" : "phone");
  // finish runs again after the last shot and gives the sheet's path, or "" when writing fails.
  const std::string sheet = tour.finish();
  if (sheet.empty()) {
    std::fprintf(stderr, "could not write the contact sheet under %s\n", folder.c_str());
    return 1;
  }
  std::printf("%zu screens, %zu findings, %zu steps went wrong; contact sheet: %s\n", tour.shots().size(),
              tour.findingLines().size(), problems, sheet.c_str());
  // The result is 0 only with no findings and no failed steps.
  return tour.findingLines().empty() && problems == 0 ? 0 : 1;
}

}  // namespace app
