// A tour's pictures and findings: each step gets its own PNG named after it, the faults showing after
// it and the picture names missed during it, and the page lists every step.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/tour/ContactSheet.h"
#include "app/tour/ScreenTour.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TurnMonitor.h"
#include "platform/graphics/Image.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/Window.h"
#include "tests/support/TemporaryFolder.h"

namespace app {

namespace screen_tour_test {

// Catches: step names that make unsafe or clashing file names (a slash leaving the folder, spaces).
TEST(ScreenTourTest, PictureNamesAreNumberedAndSafe) {
  struct Case {
    std::size_t number;
    const char* step;
    const char* file;
  };
  for (const Case& c : {Case{1, "sign-in", "01-sign-in.png"}, Case{12, "my courses/after sync", "12-my-courses-after-sync.png"},
                        Case{3, "../../etc", "03-------etc.png"}, Case{4, "考试", "04-------.png"}}) {
    EXPECT_EQ(ScreenTour::pictureName(c.number, c.step), c.file);
  }
}

// Catches: a step's picture not written, a fault or a missed picture of one step charged to another,
// or a finding line without the step and the screen's class.
TEST(ScreenTourTest, EachStepHasItsPictureAndItsOwnFindings) {
  pf::RunLoop::setMainThread();
  pf_test::TemporaryFolder folder;
  pf::Bundle::setMainBundlePath(folder.file("no-bundle"));
  auto window = std::make_shared<pf::Window>(pf::Rect(0, 0, 320, 480));
  auto screen = std::make_shared<pf::ViewController>();
  window->setRootViewController(screen);
  window->makeKeyAndVisible();

  ScreenTour tour(folder.path(), "phone");
  tour.shoot("menu", screen, window);
  pf::Image::named("CMS_MAIN_gone.png", 2);
  auto empty = std::make_shared<pf::TableView>(pf::Rect(0, 0, 320, 400));
  screen->view()->addSubview(empty);
  tour.shoot("my courses", screen, window);
  const std::string sheet = tour.finish();

  ASSERT_EQ(tour.shots().size(), 2u);
  EXPECT_TRUE(tour.shots()[0].findings.empty());
  EXPECT_EQ(tour.shots()[1].findings.size(), 2u);
  for (const auto& shot : tour.shots()) {
    const auto png = std::filesystem::path(folder.path()) / "phone" / shot.picture;
    EXPECT_TRUE(pf::Image::withContentsOfFile(png.string())) << png;
  }
  ASSERT_EQ(tour.findingLines().size(), 2u);
  EXPECT_EQ(tour.findingLines()[0].rfind("phone  my courses  ViewController  empty list: TableView", 0), 0u)
      << tour.findingLines()[0];
  EXPECT_EQ(tour.findingLines()[1], "phone  my courses  ViewController  missing picture: CMS_MAIN_gone.png");
  ASSERT_EQ(sheet, folder.file("index.html"));
  std::ifstream in(sheet);
  std::stringstream page;
  page << in.rdbuf();
  EXPECT_NE(page.str().find("phone/01-menu.png"), std::string::npos);
  EXPECT_NE(page.str().find("phone/02-my-courses.png"), std::string::npos);
  pf::Bundle::setMainBundlePath("");
}

// Catches: a slow turn charged to the wrong step or lost, the walk's figures missing from the record
// the page is made from, a quick call off the list passing because its turn was short, and a slow
// turn that waited for a listed call made a finding.
TEST(ScreenTourTest, EachShotCarriesTheTurnsAndTheCallsSinceTheShotBefore) {
  pf::RunLoop::setMainThread();
  const bool wasOn = pf::TurnMonitor::enabled();
  pf::TurnMonitor::setEnabled(true);
  pf_test::TemporaryFolder folder;
  auto window = std::make_shared<pf::Window>(pf::Rect(0, 0, 320, 480));
  auto screen = std::make_shared<pf::ViewController>();
  window->setRootViewController(screen);
  window->makeKeyAndVisible();
  auto loop = pf::RunLoop::main();

  ScreenTour tour(folder.path(), "phone");
  loop->post([] { pf::TurnMonitor::Wait wait("/v1/not/allowed"); });
  loop->runUntil(pf::Clock::now());
  tour.shoot("quick", screen, window);
  loop->post([] {
    // Real time: on a loaded machine the turn only gets longer.
    pf::TurnMonitor::Wait wait("/v1/ems/paper/batchSubmit");
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (std::chrono::steady_clock::now() < until) {
    }
  });
  loop->runUntil(pf::Clock::now());
  tour.shoot("slow", screen, window);
  pf::TurnMonitor::setEnabled(wasOn);

  ASSERT_EQ(tour.shots().size(), 2u);
  ASSERT_EQ(tour.shots()[0].findings.size(), 1u);
  EXPECT_EQ(tour.shots()[0].findings[0].rfind(
                "main-thread wait not allowed: /v1/not/allowed (1 time, first in ", 0),
            0u)
      << tour.shots()[0].findings[0];
  EXPECT_EQ(tour.shots()[1].findings, std::vector<std::string>{});
  // A loaded machine may stretch any turn past 50 ms, the first render's say, but never the slow one
  // below 250 ms: it is charged to the second shot alone, and the page shows the record's counts.
  EXPECT_GE(tour.shots()[1].turns.overLong, 1);
  EXPECT_GE(tour.shots()[1].turns.longest, 0.25);
  const auto sections = ContactSheet::readSections(folder.path());
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].shots, tour.shots());
  EXPECT_GE(sections[0].turns.count, 2);
  EXPECT_EQ(sections[0].turns.overLong, tour.shots()[0].turns.overLong + tour.shots()[1].turns.overLong);
  EXPECT_NE(sections[0].turns.waits.find("/v1/ems/paper/batchSubmit "), std::string::npos)
      << sections[0].turns.waits;
  std::vector<std::string> submits;
  for (const auto& line : sections[0].turns.slow)
    if (line.find("/v1/ems/paper/batchSubmit") != std::string::npos) submits.push_back(line);
  ASSERT_EQ(submits.size(), 1u) << testing::PrintToString(sections[0].turns.slow);
  EXPECT_EQ(submits[0].rfind("slow: ", 0), 0u) << submits[0];
  EXPECT_NE(submits[0].find("ScreenTourTest.cpp:"), std::string::npos) << submits[0];
  std::ifstream in(folder.file("index.html"));
  std::stringstream page;
  page << in.rdbuf();
  const std::string counts = std::to_string(sections[0].turns.overLong) + " over 50 ms, " +
                             std::to_string(sections[0].turns.slow.size()) + " over 200 ms";
  EXPECT_NE(page.str().find(counts), std::string::npos) << counts;
}

}  // namespace screen_tour_test

}  // namespace app
