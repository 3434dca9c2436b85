// The download manager showing 500 records in its downloading view while they download from the
// loopback stand-in, two of them 100 MB and the other 498 short videos (the service runs two at a
// time), on the real clock (the window is not drawn: the list benchmarks time drawing), from having
// started them all until every unit is complete (or left paused by a tap) and the main loop has
// handled every message the transfers queued (the manager shows them done). Against the same
// transfers with the manager hidden (another tab shown, so nobody reloads). Reports the time the
// starts took, the main loop's turns meanwhile (the longest and how many over 50 ms), the manager's
// reloads per second, the time of each, the throughput of both runs, and tap latency: every 100 ms
// another thread posts a tap on a waiting row (pausing it, then resuming it) to the main queue; the
// wait is from posting to the tap's handling begun, the latency to its end (the headless host's tap
// runs the loop while it delivers the touch, so other work joins it).
//   download_manager_bench 2>/dev/null

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/controller/cmn/CmnViewClasses.h"
#include "app/controller/cms/detail/CmsDetailViewClasses.h"
#include "app/controller/cms/player/CmsDownloadCourseViewController.h"
#include "app/controller/cms/player/CmsPlayerViewClasses.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/model/cms/ScoViewInfo.h"
#include "app/service/cms/CourseService.h"
#include "app/service/cms/CourseSyncService.h"
#include "app/service/cms/DownloadService.h"
#include "bench/support/AppBench.h"
#include "bench/support/LoopbackBench.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/Scales.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TurnMonitor.h"
#include "platform/host/HeadlessHost.h"
#include "platform/net/ManualReachabilityProvider.h"
#include "platform/net/ReachabilityFlags.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/Window.h"
#include "tests/app/support/DownloadManagerTabs.h"
#include "tools/devserver/demo/GeneratedCatalogue.h"

using namespace app;

namespace {

// 5,000 when MARLUNE_BENCH_SCALES lists 10 or more.
const int kRecords = 500 * bench::largestScale(10);
constexpr int kBigSeconds = 51200;
constexpr std::size_t kBigBytes = std::size_t(100) << 20;
// The stand-in serves the files the build writes into its demo video folder: the big one is written
// there for the run (a transfer does not decode it), the small ones are a demo video.
constexpr char kBigFile[] = "download-manager-bench-100mb.mp4";
constexpr char kSmallFile[] = "SCO-009-01.mp4";
constexpr char kUser[] = "U0001";
constexpr double kProbeEvery = 0.1;
constexpr long kTappedRow = 4;

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A file of kBigBytes in the stand-in's video folder while it lives.
class BigVideo {
 public:
  BigVideo() : path_(std::filesystem::path(MARLUNE_DEMO_VIDEO_DIR) / kBigFile) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    const std::string block(1 << 20, '\x5a');
    for (std::size_t written = 0; out && written < kBigBytes; written += block.size()) out << block;
  }
  ~BigVideo() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  bool ready() const {
    std::error_code error;
    return std::filesystem::file_size(path_, error) == kBigBytes && !error;
  }

 private:
  std::filesystem::path path_;
};

// Two courses (one per run) of kRecords units: the first two 100 MB videos, the rest 30 s ones.
void writeCatalogue(const std::filesystem::path& dataFolder) {
  devserver::writeGeneratedCatalogue(dataFolder, 2, kRecords, kUser);
  const auto path = dataFolder / "cms" / "catalogue.json";
  nlohmann::json data = nlohmann::json::parse(std::ifstream(path));
  for (auto& course : data["courses"]) {
    int index = 0;
    for (auto& unit : course["units"]) {
      const bool big = index++ < 2;
      unit["videoSeconds"] = big ? kBigSeconds : 30;
      unit["videoFile"] = big ? kBigFile : kSmallFile;
    }
  }
  std::ofstream(path) << data.dump();
}

double percentile(std::vector<double> values, double at) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(at * double(values.size())))];
}

// Forwards the service's messages to the manager (when shown), timing those that reload its list, and
// keeps the units whose finish reached the main loop.
class TimingObserver : public DownloadDelegate {
 public:
  explicit TimingObserver(std::shared_ptr<DownloadDelegate> target) : target_(std::move(target)) {}
  void downloadRefreshDownloadedProgress() override {
    timed([&] { target_->downloadRefreshDownloadedProgress(); });
  }
  void downloadFinishedRequest(const HttpRequest::Ptr& request, const Unit& scoId) override {
    finished.insert(scoId.value_or(""));
    paused.erase(scoId.value_or(""));
    timed([&] { target_->downloadFinishedRequest(request, scoId); });
  }
  void downloadStartedRequest(const HttpRequest::Ptr& request, const Unit& scoId) override {
    paused.erase(scoId.value_or(""));
    if (target_) target_->downloadStartedRequest(request, scoId);
  }
  void downloadPausedRequest(const HttpRequest::Ptr& request, const Unit& scoId) override {
    paused.insert(scoId.value_or(""));
    timed([&] { target_->downloadPausedRequest(request, scoId); });
  }
  void downloadWaitRequest(const HttpRequest::Ptr& request, const Unit& scoId) override {
    paused.erase(scoId.value_or(""));
    timed([&] { target_->downloadWaitRequest(request, scoId); });
  }
  void downloadFailedRequest(const HttpRequest::Ptr& request, const Unit& scoId,
                             const pf::ErrorPtr& error) override {
    timed([&] { target_->downloadFailedRequest(request, scoId, error); });
  }
  void downloadHasBeenRemovedRequest(const HttpRequest::Ptr& request, const Unit& scoId, int downType,
                                     const pf::ErrorPtr& error) override {
    if (target_) target_->downloadHasBeenRemovedRequest(request, scoId, downType, error);
  }

  long reloads = 0;
  double seconds = 0, longest = 0;
  std::set<std::string> finished;
  // Left paused by a tap, until started again.
  std::set<std::string> paused;

 private:
  void timed(const std::function<void()>& work) {
    if (!target_) return;
    const double time = bench::seconds(work);
    ++reloads;
    seconds += time;
    longest = std::max(longest, time);
  }
  std::shared_ptr<DownloadDelegate> target_;
};

struct Run {
  double seconds = 0;  // from the starts to every unit complete
  double megabytesPerSecond = 0;
  long reloads = 0;
  double reloadMilliseconds = 0, longestReloadMilliseconds = 0;
  std::vector<double> tapWaitMilliseconds;  // posted to handling begun, also when not shown
  std::vector<double> tapMilliseconds;      // posted to the tap handled
  double startSeconds = 0;                  // starting every unit, on the main thread
  pf::TurnFigures turns;                    // the main loop's turns from the starts to the end
  std::size_t finished = 0;                 // units whose finish reached the main loop in that time
};

// One run on a fresh device: the manager in the fourth tab, shown or not, every unit of the run's
// course started, until every unit is complete or paused.
bool measure(bench::AppBench& app, const std::filesystem::path& folder, int course, bool shown, Run& run) {
  if (!app.start((folder / "data").string(), (folder / ("home" + std::to_string(course))).string(), kUser))
    return false;
  CourseSyncService().syncCourseInfoAndStudyRecord();
  CourseService courses;
  auto info = courses.getCourseViewInfoWithCourseID(devserver::generatedCourseId(course));
  if (!info) return false;
  if (auto units = courses.getScoViewInfosWithCourseViewInfo(info)) info->scoInfoList = *units;
  if (info->scoInfoList.size() != kRecords) {
    std::fprintf(stderr, "the course has %zu units\n", info->scoInfoList.size());
    return false;
  }
  auto loop = pf::RunLoop::main();
  auto window = std::make_shared<pf::Window>();
  window->makeKeyAndVisible();
  const DownloadManagerTabs screen = DownloadManagerTabs::show(*window);
  const auto manager = screen.manager;
  loop->runUntil(pf::Clock::now() + 0.3);
  if (!shown) screen.tabs->setSelectedIndex(0);
  loop->runUntil(pf::Clock::now() + 0.3);

  auto service = DownloadService::instance();
  const auto starting = Clock::now();
  service->startDownloadingScos(
      std::vector<pf::ObjectPtr>(info->scoInfoList.begin(), info->scoInfoList.end()));
  run.startSeconds = since(starting);
  const pf::TurnMonitor::Tally tally;
  manager->setDownType(CmsDownloadCourseViewController::kDownloading);
  auto observer = std::make_shared<TimingObserver>(shown ? std::static_pointer_cast<DownloadDelegate>(manager)
                                                         : std::shared_ptr<DownloadDelegate>());
  service->setDownloadDelegete(observer);
  const auto allEnded = [&] {
    return observer->finished.size() + observer->paused.size() >= std::size_t(kRecords);
  };

  pf::HeadlessHost host(window);
  // Taps from another thread, as the window's events arrive while the main loop is busy.
  std::atomic<bool> tapping{true};
  std::atomic<long> probes{0};
  std::thread tapper([&] {
    while (tapping) {
      std::this_thread::sleep_for(std::chrono::duration<double>(kProbeEvery));
      const auto posted = Clock::now();
      ++probes;
      pf::DispatchQueue::main()->async([&, posted] {
        run.tapWaitMilliseconds.push_back(since(posted) * 1e3);
        auto table = manager->downloadContentView.lock();
        if (!shown || !table || table->numberOfRowsInSection(0) <= kTappedRow) return;
        const pf::Rect row = table->convertRectToView(
            table->rectForRowAtIndexPath(pf::IndexPath::forRow(kTappedRow, 0)), nullptr);
        host.tap({row.midX(), row.midY()});
        run.tapMilliseconds.push_back(since(posted) * 1e3);
      });
    }
  });
  if (shown) {
    auto table = manager->downloadContentView.lock();
    std::printf("download manager: %zu records in the downloading view, %ld rows\n",
                manager->editableItems->size(), table ? table->numberOfRowsInSection(0) : -1L);
  }
  const auto start = Clock::now();
  bool done = loop->runUntilTrue(allEnded, 900);
  // Until the main loop has handled every message queued before the end: the manager shows both done.
  bool caughtUp = false;
  pf::DispatchQueue::main()->async([&] { caughtUp = true; });
  done = loop->runUntilTrue([&] { return caughtUp; }, 300) && done;
  run.seconds = since(start);
  run.turns = tally.figures();
  run.finished = observer->finished.size();
  std::printf("download manager: %s run, %ld taps posted, wait median %.2f ms, longest %.2f ms\n",
              shown ? "shown" : "hidden", probes.load(), percentile(run.tapWaitMilliseconds, 0.5),
              percentile(run.tapWaitMilliseconds, 1.0));
  std::printf(
      "download manager: %s run, %d starts took %.2f s, %zu units finished; turns %ld, longest %s (%s), "
      "over 50 ms %ld\n",
      shown ? "shown" : "hidden", kRecords, run.startSeconds, run.finished, run.turns.turns,
      pf::TurnMonitor::milliseconds(run.turns.longest).c_str(), run.turns.longestLabel.c_str(),
      run.turns.overLong);
  tapping = false;
  tapper.join();
  service->pauseAllTasks();
  loop->runUntil(pf::Clock::now() + 0.5);
  if (shown) {
    run.reloads = observer->reloads;
    run.reloadMilliseconds = observer->reloads ? observer->seconds * 1e3 / double(observer->reloads) : 0;
    run.longestReloadMilliseconds = observer->longest * 1e3;
  }
  run.megabytesPerSecond = 2.0 * double(kBigBytes) / (1 << 20) / run.seconds;
  service->setDownloadDelegete({});
  window.reset();
  app.stop();
  if (!done) std::fprintf(stderr, "the two transfers did not complete\n");
  return done;
}

}  // namespace

int main() {
  pf::RunLoop::setMainThread();
  pf::TurnMonitor::setEnabled(true);
  const bench::PrivateFolder folder("marlune-download-manager-bench");
  if (folder.path().empty()) return 1;
  const BigVideo bigVideo;
  if (!bigVideo.ready()) {
    std::fprintf(stderr, "the 100 MB video could not be written into %s\n", MARLUNE_DEMO_VIDEO_DIR);
    return 1;
  }
  writeCatalogue(bench::AppBench::copyDemoData(folder.path()));
  auto reachability = std::make_shared<pf::ManualReachabilityProvider>();
  pf::ReachabilityProvider::install(reachability);
  reachability->setFlags(pf::kReachabilityFlagsReachable | pf::kReachabilityFlagsIsDirect);
  pf::Screen::configure(pf::Screen::Profile::Phone);
  registerCmnViewClasses();
  registerCmsDetailViewClasses();
  registerCmsPlayerViewClasses();

  bench::AppBench app;
  Run hidden, shown;
  if (!measure(app, folder.path(), 0, false, hidden) || !measure(app, folder.path(), 1, true, shown))
    return 1;

  std::printf("two transfers of 100 MB with %d records in the downloading view\n", kRecords);
  std::printf("download manager: hidden  %.2f s  %.1f MB/s\n", hidden.seconds, hidden.megabytesPerSecond);
  std::printf("download manager: shown   %.2f s  %.1f MB/s\n", shown.seconds, shown.megabytesPerSecond);
  std::printf("download manager: reloads %ld, %.1f per second, %.3f ms each (longest %.2f ms)\n",
              shown.reloads, double(shown.reloads) / shown.seconds, shown.reloadMilliseconds,
              shown.longestReloadMilliseconds);
  std::printf("download manager: taps %zu, latency median %.2f ms, 95th %.2f ms, longest %.2f ms\n",
              shown.tapMilliseconds.size(), percentile(shown.tapMilliseconds, 0.5),
              percentile(shown.tapMilliseconds, 0.95), percentile(shown.tapMilliseconds, 1.0));
  bench::printRatioLine("download manager",
                        "two 100 MB transfers, " + bench::withCommas(kRecords) +
                            " records shown in the downloading view (throughput cost)",
                        shown.seconds * 1e3, "manager hidden", hidden.seconds * 1e3);
  return 0;
}
