// Two more lists of the app's real screens on the phone window at scale 2, scrolled 9 points a frame
// through the headless host, each against Cairo and Pango drawing the same rows and bars directly
// (bench/support/ListScroll.h): my courses with 500 courses held (the course module's root in a
// side-panel deck, synced from the loopback stand-in serving a generated catalogue), and the Q&A
// module's question list with every page of the demo's questions loaded. Prints the cells each list
// made. The third list of the set, the blog feed, is blog_feed_scroll_bench. With MARLUNE_BENCH_SCALES
// listing 10 (or more), my courses holds 5,000 courses instead, and the time its first showing took
// (sync, list loaded and drawn) is printed.
//   app_lists_scroll_bench 2>/dev/null

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/controller/ans/AnsDetailViewClasses.h"
#include "app/controller/ans/AnsListViewClasses.h"
#include "app/controller/ans/AnsQuesViewController.h"
#include "app/controller/cmn/CmnViewClasses.h"
#include "app/controller/cms/browse/CmsBrowseViewClasses.h"
#include "app/controller/cms/browse/CmsMainViewController.h"
#include "app/controller/cms/browse/CmsMyTableViewController.h"
#include "app/controller/cms/browse/CmsMyViewController.h"
#include "app/controller/cms/detail/CmsDetailViewClasses.h"
#include "app/controller/cms/player/CmsPlayerViewClasses.h"
#include "app/util/ViewUtil.h"
#include "bench/support/AppBench.h"
#include "bench/support/DeckWindow.h"
#include "bench/support/ListScroll.h"
#include "bench/support/LoopbackBench.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/Scales.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/VirtualClock.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"
#include "tools/devserver/demo/GeneratedCatalogue.h"
#include "ui/deck/PanelDeckController.h"

using namespace app;

namespace {

// Five hundred courses times the scale factor; this one count is written as both catalogue sizes,
// then synced, scrolled and printed, so the scale changes all of them together.
const int kCourses = 500 * bench::largestScale(10);
// The report labels below say "9 points" in their text, so they must change with this step.
constexpr double kStep = 9;
// The catalogue is written for this learner and the app signs in as the same one; the two must
// match for my courses to be filled.
constexpr char kUser[] = "U0001";

// These are set in main only just before the benchmarks run and cleared after, and the benchmark
// functions dereference them without checking.
bench::ListScroll* myCourses = nullptr;
bench::ListScroll* questions = nullptr;

// Each iteration moves y down one step and wraps to the top once the next step would pass the
// list's end; with an end of 20, y runs 9, 18, then 0 (18 + 9 = 27 > 20), then 9 again.
void scrollFrames(benchmark::State& state, bench::ListScroll& list, bool raw) {
  const double end = list.end();
  double y = 0;
  for (auto _ : state) {
    y = y + kStep > end ? 0 : y + kStep;
    if (raw) {
      list.rawFrame(y);
    } else {
      list.frame(y);
    }
  }
  // Only the app's path reports cells made; the raw path draws the rows directly and makes none.
  if (!raw) state.counters["cells_made"] = double(list.cellsMade());
}

void BM_MyCoursesScrollFrame(benchmark::State& state) { scrollFrames(state, *myCourses, false); }
void BM_CairoMyCoursesFrame(benchmark::State& state) { scrollFrames(state, *myCourses, true); }
void BM_QuestionsScrollFrame(benchmark::State& state) { scrollFrames(state, *questions, false); }
void BM_CairoQuestionsFrame(benchmark::State& state) { scrollFrames(state, *questions, true); }

BENCHMARK(BM_MyCoursesScrollFrame)->Apply(bench::configure);
BENCHMARK(BM_CairoMyCoursesFrame)->Apply(bench::configure);
BENCHMARK(BM_QuestionsScrollFrame)->Apply(bench::configure);
BENCHMARK(BM_CairoQuestionsFrame)->Apply(bench::configure);

// Waits 0.2 s of clock time for loading to start, then until neither a refresh nor a next page is
// under way (with a bound of 60), then 0.5 s more for work that the last page sets off.
template <typename List>
void settle(List& list) {
  auto loop = pf::RunLoop::main();
  loop->runUntil(pf::Clock::now() + 0.2);
  loop->runUntilTrue([&] { return !list.isRefreshing() && !list.isLoadingMore(); }, 60);
  loop->runUntil(pf::Clock::now() + 0.5);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // This has to run before anything uses the run loop, because screens and views may only be made
  // on the main thread.
  pf::RunLoop::setMainThread();
  const bench::PrivateFolder folder("marlune-app-lists-bench");
  // An empty path means the private folder could not be made.
  if (folder.path().empty()) return 1;
  const auto data = bench::AppBench::copyDemoData(folder.path());
  devserver::writeBrowsingCatalogue(data, kCourses, kCourses, "我的课程", kUser);
  bench::AppBench app;
  if (!app.start(data.string(), (folder.path() / "home").string(), kUser)) return 1;
  pf::Clock::install(std::make_shared<pf::VirtualClock>(pf::Clock::current()->wall()));
  pf::Screen::configure(pf::Screen::Profile::Phone);
  // Registrations must come before viewControllerFromNibOfClass, which treats an unknown class as
  // a build fault.
  registerCmnViewClasses();
  registerCmsBrowseViewClasses();
  registerCmsDetailViewClasses();
  registerCmsPlayerViewClasses();
  registerAnsListViewClasses();
  registerAnsDetailViewClasses();

  auto cms = std::dynamic_pointer_cast<CmsMainViewController>(
      ViewUtil::viewControllerFromNibOfClass(CmsMainViewController::kClassName));
  // A failed cast means the interface file made some other class.
  if (!cms) return 1;
  double shownSeconds = 0;
  std::shared_ptr<pf::Window> cmsWindow;
  std::shared_ptr<CmsMyTableViewController> mine;
  {
    // The steady clock measures real time, because pf::Clock is virtual at this point; the span
    // covers showing, syncing until the list is idle (with a bound of 600) and one render.
    const auto started = std::chrono::steady_clock::now();
    cmsWindow = bench::showInDeck(cms);
    mine = cms->myCourseViewController->myTabelViewController.lock();
    // The list controller is held weakly; a null here means it is already gone.
    if (!mine) return 1;
    pf::RunLoop::main()->runUntilTrue([&] { return !mine->isRefreshing() && !mine->isLoadingMore(); }, 600);
    pf::HeadlessHost(cmsWindow).render();
    shownSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  // This settles the list again outside the timed span so that the scroll measurement starts from
  // a quiet list.
  settle(*mine);
  bench::ListScroll myList(cmsWindow, mine->tableView());
  myList.prepare();

  auto ask = std::dynamic_pointer_cast<AnsQuesViewController>(
      ViewUtil::viewControllerFromNibOfClass(AnsQuesViewController::kClassName));
  if (!ask) return 1;
  // The view type is set before the screen is shown, so its first load already uses it.
  ask->setViewType(AnsQuesViewController::kSearchAll);
  auto askWindow = bench::showInDeck(ask);
  settle(*ask);
  while (ask->canLoadMore() && ask->loadMore()) settle(*ask);
  askWindow->makeKeyAndVisible();
  bench::ListScroll questionList(askWindow, ask->tableView());
  questionList.prepare();

  std::printf("my courses: %d courses, first shown (sync, loaded and drawn) in %.0f ms of real time\n", kCourses,
              shownSeconds * 1e3);
  std::printf("my courses: %ld rows (%ld taken); questions: %ld rows (%ld taken)\n", myList.rows(),
              myList.rowsTaken(), questionList.rows(), questionList.rowsTaken());
  // The pointers are published only after both lists are prepared.
  myCourses = &myList;
  questions = &questionList;
  bench::RatioReporter reporter("app lists");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("my courses, " + bench::withCommas(kCourses) + " courses scrolled 9 points a frame (" + std::to_string(myList.cellsMade()) +
                          " cells made)",
                      "BM_MyCoursesScrollFrame", "Cairo+Pango", "BM_CairoMyCoursesFrame");
  reporter.printRatio("question list, " + std::to_string(questionList.rows()) + " questions scrolled 9 points a frame (" +
                          std::to_string(questionList.cellsMade()) + " cells made)",
                      "BM_QuestionsScrollFrame", "Cairo+Pango", "BM_CairoQuestionsFrame");
  benchmark::Shutdown();
  // The pointers are cleared before teardown so that nothing reads the lists once they leave
  // scope.
  myCourses = questions = nullptr;
  // One more second of clock time lets pending work finish before the clock is removed and the app
  // stopped.
  pf::RunLoop::main()->runUntil(pf::Clock::now() + 1);
  pf::Clock::install(nullptr);
  app.stop();
  return 0;
}
