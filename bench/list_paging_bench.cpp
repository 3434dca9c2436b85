// Lists paged to their end through the real screens against the loopback stand-in, on the phone window
// at scale 2: the course catalogue (25 courses, the demo's count) and the micro-blog home feed (1,000
// generated blogs), each page the screen's own load-more: asked, answered, mapped into entities and shown
// (the headless host renders a frame after each page). Against the same page requests posted again
// through the same HTTP engine and parsed with nlohmann (no entities, nothing shown). With
// MARLUNE_BENCH_SCALES also at 10 and 100 times (2,500 courses, 100,000 blogs), with the growth. Per
// size it prints the mean time of the first and of the last ten pages, which stay alike when a page
// costs the same wherever it falls, the rows the list holds with their data at the end (those near the
// screen), the resident memory the paged rows added and the heap's blocks in use they added. --catalogue-only
// leaves the blog feed out, for sizes of the catalogue whose blogs would not fit (MARLUNE_BENCH_SCALES=1000:
// 25,000 courses).
//   list_paging_bench [--catalogue-only] 2>/dev/null

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include <malloc.h>

#include <nlohmann/json.hpp>

#include "app/controller/blg/detail/BlgDetailViewClasses.h"
#include "app/controller/blg/feeds/BlgAllTableViewController.h"
#include "app/controller/blg/feeds/BlgAllViewController.h"
#include "app/controller/blg/feeds/BlgFeedViewClasses.h"
#include "app/controller/blg/feeds/BlgMainViewController.h"
#include "app/controller/cmn/CmnViewClasses.h"
#include "app/controller/cmn/PagedRowWindow.h"
#include "app/controller/cms/browse/CmsAllTableViewController.h"
#include "app/controller/cms/browse/CmsAllViewController.h"
#include "app/controller/cms/browse/CmsBrowseViewClasses.h"
#include "app/controller/cms/browse/CmsMainViewController.h"
#include "app/controller/cms/detail/CmsDetailViewClasses.h"
#include "app/controller/cms/player/CmsPlayerViewClasses.h"
#include "app/util/ViewUtil.h"
#include "bench/support/AppBench.h"
#include "bench/support/DeckWindow.h"
#include "bench/support/LoopbackBench.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/Scales.h"
#include "core/open/HttpRemoteTransport.h"
#include "core/open/RequestUtil.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/VirtualClock.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/views/Window.h"
#include "tools/devserver/demo/GeneratedCatalogue.h"
#include "ui/deck/PanelDeckController.h"

using namespace app;

namespace {

constexpr int kCourses = 25;
constexpr int kBlogs = 1000;
constexpr int kEdgePages = 10;
constexpr char kUser[] = "U0001";

// The HTTP engine, keeping every request it sent while recording.
class RecordingTransport : public RemoteTransport {
 public:
  Answer send(const Request& request) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (recording) sent.push_back(request);
    }
    return engine_.send(request);
  }
  bool recording = false;
  std::vector<Request> sent;

 private:
  std::mutex mutex_;
  HttpRemoteTransport engine_;
};

long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// The heap's blocks in use, of every arena: what the program holds, whatever the allocator keeps resident.
double heapMegabytes() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// The raw side: the same requests posted again and their answers parsed.
double rawPaging(const std::vector<RemoteTransport::Request>& requests) {
  HttpRemoteTransport engine;
  std::size_t parsed = 0;
  const double seconds = bench::seconds([&] {
    for (const auto& request : requests) {
      const RemoteTransport::Answer answer = engine.send(request);
      if (answer.error || answer.statusCode != 200) continue;
      parsed += nlohmann::json::parse(answer.body.begin(), answer.body.end()).size();
    }
  });
  if (parsed < requests.size()) std::fprintf(stderr, "raw paging: some answers did not parse\n");
  return seconds;
}

struct Paging {
  double seconds = 0;
  double rawSeconds = 0;
  long rows = 0;
  // Rows holding their data at the end (the others keep their id and height only).
  long held = 0;
  int pages = 0;
  double firstPages = 0;  // mean seconds of the first kEdgePages
  double lastPages = 0;
  double addedMegabytes = 0;
  double addedHeapMegabytes = 0;
  bool ok = false;
};

// Pages the list to its end, a frame rendered after each page.
template <class List>
Paging pageToEnd(const std::shared_ptr<pf::Window>& window, List& list, RecordingTransport& transport) {
  auto loop = pf::RunLoop::main();
  pf::HeadlessHost host(window);
  Paging paging;
  const long before = residentKilobytes();
  const double heapBefore = heapMegabytes();
  std::vector<double> pages;
  transport.sent.clear();
  transport.recording = true;
  paging.seconds = bench::seconds([&] {
    while (list.canLoadMore()) {
      pages.push_back(bench::seconds([&] {
        list.loadMore();
        loop->runUntilTrue([&] { return !list.isLoadingMore(); }, 600);
        host.render();
      }));
      if (list.isLoadingMore()) return;
    }
  });
  transport.recording = false;
  paging.addedMegabytes = (residentKilobytes() - before) / 1024.0;
  paging.addedHeapMegabytes = heapMegabytes() - heapBefore;
  paging.rows = list.tableView()->numberOfRowsInSection(0);
  paging.held = list.rowWindow ? static_cast<long>(list.rowWindow->heldRows()) : paging.rows;
  paging.pages = static_cast<int>(pages.size());
  const auto mean = [](auto from, auto to) { return to == from ? 0 : std::accumulate(from, to, 0.0) / double(to - from); };
  const auto edge = std::min<std::ptrdiff_t>(kEdgePages, static_cast<std::ptrdiff_t>(pages.size()));
  paging.firstPages = mean(pages.begin(), pages.begin() + edge);
  paging.lastPages = mean(pages.end() - edge, pages.end());
  paging.rawSeconds = rawPaging(transport.sent);
  paging.ok = !list.isLoadingMore();
  return paging;
}

template <class List>
void settle(List& list) {
  auto loop = pf::RunLoop::main();
  loop->runUntil(pf::Clock::now() + 0.2);
  loop->runUntilTrue([&] { return !list.isRefreshing() && !list.isLoadingMore(); }, 60);
  loop->runUntil(pf::Clock::now() + 0.5);
}

Paging catalogue(RecordingTransport& transport) {
  auto cms = std::dynamic_pointer_cast<CmsMainViewController>(
      ViewUtil::viewControllerFromNibOfClass(CmsMainViewController::kClassName));
  if (!cms) return {};
  auto window = bench::showInDeck(cms);
  cms->tabBarCon->setSelectedIndex(0);
  pf::RunLoop::main()->runUntil(pf::Clock::now() + 1);
  auto list = cms->allCourseViewController->allCoursetableViewCon.lock();
  if (!list) return {};
  settle(*list);
  return pageToEnd(window, *list, transport);
}

Paging blogFeed(RecordingTransport& transport) {
  auto root = std::dynamic_pointer_cast<BlgMainViewController>(
      ViewUtil::viewControllerFromNibOfClass(BlgMainViewController::kClassName));
  if (!root) return {};
  auto window = bench::showInDeck(root);
  auto list = root->blgAllViewController->allTableViewController.lock();
  if (!list) return {};
  settle(*list);
  return pageToEnd(window, *list, transport);
}

void registerScreens() {
  static const bool registered = [] {
    pf::Screen::configure(pf::Screen::Profile::Phone);
    registerCmnViewClasses();
    registerCmsBrowseViewClasses();
    registerCmsDetailViewClasses();
    registerCmsPlayerViewClasses();
    registerBlgFeedViewClasses();
    registerBlgDetailViewClasses();
    return true;
  }();
  (void)registered;
}

// One size of both lists, each on a new device against a stand-in of its own data.
bool measure(const std::filesystem::path& folder, int scale, bool withBlogs, Paging& courses, Paging& blogs) {
  const auto place = folder / std::to_string(scale);
  std::filesystem::create_directories(place);
  const auto data = bench::AppBench::copyDemoData(place);
  devserver::writeBrowsingCatalogue(data, kCourses * scale, 3, "我的课程", kUser);
  const auto blogsPath = data / "blg" / "blogs.json";
  nlohmann::json blogsData = nlohmann::json::parse(std::ifstream(blogsPath));
  blogsData["generated"]["count"] = withBlogs ? kBlogs * scale : 0;
  std::ofstream(blogsPath) << blogsData.dump();

  bench::AppBench app;
  if (!app.start(data.string(), (place / "home").string(), kUser)) return false;
  auto transport = std::make_shared<RecordingTransport>();
  RequestUtil::setTransport(transport);
  pf::Clock::install(std::make_shared<pf::VirtualClock>(pf::Clock::current()->wall()));
  registerScreens();
  courses = catalogue(*transport);
  if (withBlogs) blogs = blogFeed(*transport);
  pf::RunLoop::main()->runUntil(pf::Clock::now() + 1);
  pf::Clock::install(nullptr);
  RequestUtil::setTransport(nullptr);
  app.stop();
  return courses.ok && (blogs.ok || !withBlogs);
}

void print(const char* list, const std::string& figure, const Paging& paging, const Paging* base, int scale) {
  std::printf("%s: %s: %ld rows in %d pages (%ld held with their data), first %d pages %.2f ms each, last %.2f ms "
              "each, rows added %.1f MB resident (heap in use %+.1f MB)\n",
              list, figure.c_str(), paging.rows, paging.pages, paging.held, kEdgePages, paging.firstPages * 1e3,
              paging.lastPages * 1e3, paging.addedMegabytes, paging.addedHeapMegabytes);
  bench::printRatioLine(list, figure, paging.seconds * 1e3, "plain POST + nlohmann parse", paging.rawSeconds * 1e3);
  if (base)
    bench::printGrowthLine(list, figure, scale, paging.seconds, base->seconds, paging.rawSeconds, base->rawSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  const bool withBlogs = !(argc > 1 && std::string(argv[1]) == "--catalogue-only");
  pf::RunLoop::setMainThread();
  const bench::PrivateFolder folder("marlune-list-paging-bench");
  if (folder.path().empty()) return 1;
  Paging baseCourses, baseBlogs;
  for (const int scale : bench::scales()) {
    Paging courses, blogs;
    if (!measure(folder.path(), scale, withBlogs, courses, blogs)) {
      std::fprintf(stderr, "paging at %d times did not reach the end\n", scale);
      return 1;
    }
    if (scale == 1) {
      baseCourses = courses;
      baseBlogs = blogs;
    }
    const bool grown = scale != 1 && baseCourses.ok;
    print("catalogue", bench::withCommas(kCourses * scale) + " courses paged to the end", courses,
          grown ? &baseCourses : nullptr, scale);
    if (withBlogs)
      print("blog feed", bench::withCommas(kBlogs * scale) + " blogs paged to the end", blogs,
            grown ? &baseBlogs : nullptr, scale);
  }
  return 0;
}
