// The demo's first lecture page (unit SCO-006-01, served by the loopback stand-in) and the next one (its
// exercises), shown in the lecture player's web view (480x276 pt at scale 2, scaled to fit) on the
// browser engine, its pages fetched through the HTTP engine as in the app:
// - the first page from the view's loadRequest until the delegate heard the finish and the view draws
//   the page's picture, in a fresh process: once right after the engine started (its spare web process
//   still starting) and once after the spare's process started and settled (the app started the engine
//   at launch, the learner opens a unit later);
// - the next page in the same view, the same way;
// - the resident memory of our process and of the engine's processes (the page's web process, and all
//   of them: the page's, the next spare's and the network process) once the next page is shown and the
//   next spare view's process has started and settled (what the app holds while the learner reads).
// Beside it, each a process of its own per page: headless Chromium printing the same page to a picture
// (wall time, the peak of its processes' memory together) and the old layout engine's page tool of the
// baseline build reading the same page from disk and drawing its first screen (wall time, peak memory).
// Every round is a process of its own (this program again with --round), so every first page is one.
//   xvfb-run -a taskset -c 0,1 web_page_bench
//   MARLUNE_OLD_PAGE_TOOL=<path of marlune-page-boxes>: the old engine's tool (default: the baseline's)
//   MARLUNE_BENCH_VERBOSE=1: the rounds' standard error shown; with MARLUNE_BENCH_TRACE=1 each round
//   says when every step happened (the engine's processes, each address asked of our loader and
//   answered, the finish, the picture), to find where a slow page spends its time.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/support/LoopbackBench.h"
#include "bench/support/RatioReporter.h"
#include "core/http/HttpPageLoader.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/UrlContents.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/WebView.h"
#include "platform/ui/views/Window.h"
#include "platform/web/EnginePage.h"
#include "platform/web/PageLoader.h"
#include "platform/web/WebEngine.h"
#include "tools/devserver/demo/DemoMethods.h"
#include "tools/devserver/open/OpenDataFolder.h"

namespace {

constexpr double kViewWidth = 480, kViewHeight = 276;
constexpr char kUnit[] = "SCO-006-01";
constexpr int kRounds = 5;
constexpr double kFirstGoalMs = 2000, kNextGoalMs = 500;
constexpr char kDefaultOldTool[] = "/work/baseline/build/release/tools/page_boxes/marlune-page-boxes";

using SteadyTime = std::chrono::steady_clock::time_point;

double millisecondsSince(SteadyTime start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// ---- Processes under ours, from /proc ----

struct ProcessInfo {
  int pid = 0;
  int parent = 0;
  std::string name;
  unsigned long long startTicks = 0;
  unsigned long long cpuTicks = 0;
};

std::optional<ProcessInfo> processInfo(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const auto open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  ProcessInfo info;
  info.pid = pid;
  info.name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 2));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  // Fields from the state on: state(3) ppid(4) ... utime(14) stime(15) ... starttime(22).
  if (fields.size() < 20) return std::nullopt;
  info.parent = std::stoi(fields[1]);
  info.cpuTicks = std::stoull(fields[11]) + std::stoull(fields[12]);
  info.startTicks = std::stoull(fields[19]);
  return info;
}

// Every process descended from root (root left out).
std::vector<ProcessInfo> descendants(int root) {
  std::vector<ProcessInfo> all;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (auto info = processInfo(std::stoi(name))) all.push_back(*info);
  }
  std::vector<ProcessInfo> found;
  std::vector<int> parents{root};
  while (!parents.empty()) {
    const int parent = parents.back();
    parents.pop_back();
    for (const auto& info : all) {
      if (info.parent != parent) continue;
      found.push_back(info);
      parents.push_back(info.pid);
    }
  }
  return found;
}

// A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM"), 0 when unreadable.
long statusKilobytes(int pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return 0;
}

// The proportional share of the process's resident memory (shared libraries split among their users).
long pssKilobytes(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Pss:", 0) == 0) return std::stol(line.substr(4));
  }
  return 0;
}

// The engine's processes are named WebKitWebProcess and WebKitNetworkProcess (cut to 15 letters).
bool isWebProcess(const ProcessInfo& info) {
  return info.name.rfind("WebKitWebProces", 0) == 0;
}
bool isEngineProcess(const ProcessInfo& info) {
  return info.name.rfind("WebKit", 0) == 0;
}

std::vector<ProcessInfo> webProcesses() {
  std::vector<ProcessInfo> found;
  for (const auto& info : descendants(getpid()))
    if (isWebProcess(info)) found.push_back(info);
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.startTicks < b.startTicks; });
  return found;
}

// ---- One round: this program again with --round ----

// With MARLUNE_BENCH_TRACE set, a round says on standard error when each step happened (ms since the
// round's start): where a slow page spends its time.
SteadyTime& roundStart() {
  static SteadyTime start = std::chrono::steady_clock::now();
  return start;
}

void trace(const std::string& what) {
  static const bool wanted = std::getenv("MARLUNE_BENCH_TRACE") != nullptr;
  if (wanted) std::fprintf(stderr, "%8.1f ms  %s\n", millisecondsSince(roundStart()), what.c_str());
}

// The application's loader, saying when the engine asked for each address and when it was answered.
class TracingLoader : public pf::PageLoader {
 public:
  explicit TracingLoader(std::shared_ptr<pf::PageLoader> loader) : loader_(std::move(loader)) {}
  std::uint64_t load(const std::string& url, Done done) override {
    trace("asked " + url);
    return loader_->load(url, [url, done = std::move(done)](pf::PageAnswer answer) {
      trace("answered " + url + " (" + std::to_string(answer.bytes.size()) + " bytes)");
      done(std::move(answer));
    });
  }
  void cancel(std::uint64_t id) override { loader_->cancel(id); }

 private:
  std::shared_ptr<pf::PageLoader> loader_;
};

// Says when an engine process appears or ends.
void traceNewProcesses() {
  static std::vector<int> seen;
  std::vector<int> now;
  for (const auto& info : descendants(getpid())) {
    if (!isEngineProcess(info)) continue;
    now.push_back(info.pid);
    if (std::find(seen.begin(), seen.end(), info.pid) == seen.end())
      trace("process " + info.name + " " + std::to_string(info.pid) + " (parent " + std::to_string(info.parent) + ")");
  }
  for (int pid : seen)
    if (std::find(now.begin(), now.end(), pid) == now.end()) trace("process ended " + std::to_string(pid));
  seen = now;
}

class RoundDelegate : public pf::WebViewDelegate {
 public:
  void webViewDidFinishLoad(pf::WebView&) override { ++finished; }
  void didFailLoadWithError(pf::WebView&, const pf::Error& error) override {
    ++failed;
    std::fprintf(stderr, "page failed: %s\n", error.localizedDescription().c_str());
  }
  int finished = 0;
  int failed = 0;
};

// The web view's picture as drawn at one point a pixel: whether it shows anything (more than one
// colour) and a digest telling one page's picture from another's.
struct Picture {
  bool shows = false;
  std::size_t digest = 0;
};

Picture pictureOf(pf::WebView& web) {
  Picture result;
  pf::EnginePage* page = web.enginePage();
  if (!page || !page->hasPicture()) return result;
  const int width = static_cast<int>(kViewWidth), height = static_cast<int>(kViewHeight);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cairo = cairo_create(surface);
  cairo_set_source_rgb(cairo, 1, 1, 1);
  cairo_paint(cairo);
  page->paint(cairo, web.bounds());
  cairo_destroy(cairo);
  cairo_surface_flush(surface);
  const auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const std::uint32_t first = *reinterpret_cast<const std::uint32_t*>(data) & 0xffffff;
  for (int y = 0; y < height && !result.shows; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      if ((row[x] & 0xffffff) != first) {
        result.shows = true;
        break;
      }
    }
  }
  result.digest = std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(stride * height)));
  cairo_surface_destroy(surface);
  return result;
}

struct Shown {
  bool ok = false;
  double finishedMs = 0;
  double shownMs = 0;
  std::size_t digest = 0;
};

// Loads the address and turns the main loop until the delegate heard the finish and the view draws a
// picture that is not the one before; the picture is looked at no more often than a 60 Hz screen would
// draw it, and only once the load finished (no work of ours beside the engine's before that).
Shown showPage(pf::WebView& web, RoundDelegate& delegate, const std::string& url, std::size_t before) {
  Shown shown;
  const int finishedBefore = delegate.finished;
  const auto start = std::chrono::steady_clock::now();
  web.loadRequest(url);
  auto lastLook = start;
  auto* loop = pf::RunLoop::main().get();
  trace("load " + url);
  while (millisecondsSince(start) < 60000) {
    loop->runOnce(0.004);
    if (std::getenv("MARLUNE_BENCH_TRACE")) traceNewProcesses();
    if (delegate.failed) return shown;
    if (delegate.finished == finishedBefore) continue;
    if (shown.finishedMs == 0) {
      shown.finishedMs = millisecondsSince(start);
      trace("finished");
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastLook < std::chrono::milliseconds(16)) continue;
    lastLook = now;
    const Picture picture = pictureOf(web);
    if (picture.shows && picture.digest != before) {
      shown.ok = true;
      shown.shownMs = millisecondsSince(start);
      shown.digest = picture.digest;
      trace("shown");
      return shown;
    }
  }
  return shown;
}

// Turns the main loop until the engine keeps a spare view and the newest web process (the spare's)
// has stayed idle for 300 ms.
double settleSpare() {
  const auto start = std::chrono::steady_clock::now();
  auto* loop = pf::RunLoop::main().get();
  unsigned long long lastTicks = ~0ull;
  auto quietSince = std::chrono::steady_clock::now();
  while (millisecondsSince(start) < 15000) {
    loop->runOnce(0.01);
    if (std::getenv("MARLUNE_BENCH_TRACE")) traceNewProcesses();
    const auto processes = webProcesses();
    if (!pf::WebEngine::hasSpare() || processes.empty()) continue;
    const unsigned long long ticks = processes.back().cpuTicks;
    if (ticks != lastTicks) {
      lastTicks = ticks;
      quietSince = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds(300)) {
      break;
    }
  }
  return millisecondsSince(start);
}

int runRound(const std::string& mode, const std::string& firstUrl, const std::string& nextUrl) {
  pf::RunLoop::setMainThread();
  pf::Screen::configure(pf::Screen::Profile::Phone);
  roundStart() = std::chrono::steady_clock::now();
  pf::PageLoader::setShared(std::make_shared<TracingLoader>(std::make_shared<core::HttpPageLoader>()));
  auto window = std::make_shared<pf::Window>();
  window->makeKeyAndVisible();

  const auto engineStart = std::chrono::steady_clock::now();
  if (!pf::WebEngine::start()) {
    std::fprintf(stderr, "no page engine: %s\n", pf::WebEngine::whyNotRunning().c_str());
    return 2;
  }
  const double engineStartMs = millisecondsSince(engineStart);
  trace("engine started");
  const double warmMs = mode == "warm" ? settleSpare() : 0;
  trace("warm");

  auto delegate = std::make_shared<RoundDelegate>();
  auto web = std::make_shared<pf::WebView>(pf::Rect(0, 0, kViewWidth, kViewHeight));
  web->setScalesPageToFit(true);
  web->setDelegate(delegate);
  window->addSubview(web);
  const Shown first = showPage(*web, *delegate, firstUrl, 0);
  if (!first.ok) return 1;
  const Shown next = showPage(*web, *delegate, nextUrl, first.digest);
  if (!next.ok) return 1;
  // The memory the app holds while the learner reads: the page's process and the next spare's.
  settleSpare();
  trace("spare settled");

  const int self = getpid();
  const auto pages = webProcesses();
  long engineAll = 0, enginePss = 0;
  int engineCount = 0;
  for (const auto& info : descendants(self)) {
    if (!isEngineProcess(info)) continue;
    engineAll += statusKilobytes(info.pid, "VmRSS");
    enginePss += pssKilobytes(info.pid);
    ++engineCount;
  }
  const int page = pages.empty() ? 0 : pages.front().pid;
  std::printf(
      "round first_ms=%.1f first_finished_ms=%.1f next_ms=%.1f next_finished_ms=%.1f engine_start_ms=%.1f "
      "warm_ms=%.1f ours_kb=%ld ours_anon_kb=%ld ours_peak_kb=%ld ours_pss_kb=%ld web_kb=%ld web_peak_kb=%ld web_processes=%zu "
      "engine_all_kb=%ld engine_pss_kb=%ld engine_processes=%d\n",
      first.shownMs, first.finishedMs, next.shownMs, next.finishedMs, engineStartMs, warmMs,
      statusKilobytes(self, "VmRSS"), statusKilobytes(self, "RssAnon"), statusKilobytes(self, "VmHWM"),
      pssKilobytes(self),
      page ? statusKilobytes(page, "VmRSS") : 0, page ? statusKilobytes(page, "VmHWM") : 0, pages.size(),
      engineAll, enginePss, engineCount);
  std::fflush(stdout);
  web->removeFromSuperview();
  web.reset();
  window.reset();
  // The engine's processes end with ours; nothing of the engine is torn down by hand.
  std::_Exit(0);
}

// ---- The parent: the stand-in, the rounds, Chromium and the old engine ----

struct Stand {
  std::unique_ptr<devserver::OpenServer> server;
  std::unique_ptr<bench::PrivateFolder> scratch;
  std::string firstUrl, nextUrl;
  std::filesystem::path firstFile, nextFile;
};

Stand& stand() {
  static Stand stand;
  return stand;
}

// Read off the main thread, as the platform asks of a blocking read.
bool fetchInto(const std::string& url, const std::filesystem::path& file) {
  pf::UrlContents::Result result;
  std::thread([&] { result = pf::UrlContents::readPage(url, 30); }).join();
  if (!result.data || result.statusCode != 200) {
    std::fprintf(stderr, "cannot fetch %s\n", url.c_str());
    return false;
  }
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(result.data->data()),
                                              static_cast<std::streamsize>(result.data->size()));
  return true;
}

// The stand-in with the demo data in this process (the rounds are other processes), and the lecture's
// files on disk for the old engine's tool.
bool startStand() {
  auto& s = stand();
  std::string problem;
  const auto demo = devserver::OpenDataFolder::read(MARLUNE_DEMO_DATA, &problem);
  if (!demo) {
    std::fprintf(stderr, "demo data: %s\n", problem.c_str());
    return false;
  }
  s.server = std::make_unique<devserver::OpenServer>(demo->settings);
  demo->install(*s.server);
  devserver::installDemoMethods(*s.server, MARLUNE_DEMO_DATA);
  if (!s.server->start()) return false;
  s.scratch = std::make_unique<bench::PrivateFolder>("marlune-web-page-bench");
  const std::string folder = "http://" + s.server->host() + "/media/cms/lecture/";
  s.firstUrl = folder + kUnit + ".html";
  s.nextUrl = folder + kUnit + "-2.html";
  const auto& disk = s.scratch->path();
  s.firstFile = disk / (std::string(kUnit) + ".html");
  s.nextFile = disk / (std::string(kUnit) + "-2.html");
  std::filesystem::create_directories(disk / "home");
  // The rounds' client keeps its cache and files here, not in the user's home.
  setenv("MARLUNE_HOME", (disk / "home").c_str(), 1);
  return fetchInto(s.firstUrl, s.firstFile) && fetchInto(s.nextUrl, s.nextFile) &&
         fetchInto(folder + "lecture.css", disk / "lecture.css") && fetchInto(folder + "diagram.png", disk / "diagram.png");
}

std::string selfPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

std::map<std::string, double> parseRound(const std::string& output) {
  std::map<std::string, double> figures;
  const auto at = output.find("round ");
  if (at == std::string::npos) return figures;
  std::istringstream words(output.substr(at + 6));
  for (std::string word; words >> word;) {
    const auto equals = word.find('=');
    if (equals != std::string::npos) figures[word.substr(0, equals)] = std::stod(word.substr(equals + 1));
  }
  return figures;
}

// A child whose standard output is read whole; its resource use once it ended.
struct Ran {
  bool ok = false;
  std::string output;
  rusage usage{};
  double wallMs = 0;
  // The most resident memory its processes held together, sampled every 10 ms (kB).
  long peakTogetherKb = 0;
  int mostProcesses = 0;
};

Ran runChild(std::vector<std::string> arguments, bool sample) {
  Ran ran;
  int lines[2];
  if (pipe2(lines, O_CLOEXEC) != 0) return ran;
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(lines[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0 && !std::getenv("MARLUNE_BENCH_VERBOSE")) dup2(null, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(lines[1]);
  if (pid < 0) {
    close(lines[0]);
    return ran;
  }
  fcntl(lines[0], F_SETFL, O_NONBLOCK);
  int status = 0;
  for (;;) {
    char buffer[4096];
    ssize_t got;
    while ((got = read(lines[0], buffer, sizeof buffer)) > 0) ran.output.append(buffer, static_cast<std::size_t>(got));
    const pid_t ended = wait4(pid, &status, WNOHANG, &ran.usage);
    if (ended == pid) break;
    if (sample) {
      long together = statusKilobytes(pid, "VmRSS");
      int count = 1;
      for (const auto& info : descendants(pid)) {
        together += statusKilobytes(info.pid, "VmRSS");
        ++count;
      }
      ran.peakTogetherKb = std::max(ran.peakTogetherKb, together);
      ran.mostProcesses = std::max(ran.mostProcesses, count);
    }
    usleep(10000);
  }
  ran.wallMs = millisecondsSince(start);
  char buffer[4096];
  ssize_t got;
  while ((got = read(lines[0], buffer, sizeof buffer)) > 0) ran.output.append(buffer, static_cast<std::size_t>(got));
  close(lines[0]);
  ran.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return ran;
}

// The fastest of the rounds of each figure, for the summary.
std::map<std::string, std::map<std::string, double>>& fastestFigures() {
  static std::map<std::string, std::map<std::string, double>> figures;
  return figures;
}

void keepFastest(const std::string& name, const std::map<std::string, double>& figures) {
  auto& kept = fastestFigures()[name];
  for (const auto& [key, value] : figures) {
    const bool isTime = key.size() > 3 && key.compare(key.size() - 3, 3, "_ms") == 0;
    if (!kept.count(key)) kept[key] = value;
    else if (isTime) kept[key] = std::min(kept[key], value);
    else kept[key] = std::max(kept[key], value);
  }
}

void engineRound(benchmark::State& state, const std::string& mode, const std::string& name) {
  if (!stand().server) return state.SkipWithError("the stand-in did not start");
  for (auto _ : state) {
    const Ran ran = runChild({selfPath(), "--round", mode, stand().firstUrl, stand().nextUrl}, false);
    const auto figures = parseRound(ran.output);
    if (!ran.ok || figures.empty()) return state.SkipWithError("the round failed (MARLUNE_BENCH_VERBOSE=1 shows why)");
    state.SetIterationTime(figures.at("first_ms") / 1000);
    for (const char* key : {"first_finished_ms", "next_ms", "next_finished_ms", "engine_start_ms"})
      state.counters[key] = figures.at(key);
    for (const char* key : {"ours_kb", "ours_anon_kb", "ours_peak_kb", "web_kb", "engine_all_kb", "engine_pss_kb", "ours_pss_kb"})
      state.counters[std::string(key, std::strlen(key) - 3) + "_MB"] = figures.at(key) / 1024;
    state.counters["web_processes"] = figures.at("web_processes");
    keepFastest(name, figures);
  }
}

void BM_EngineJustStarted(benchmark::State& state) {
  engineRound(state, "cold", "just started");
}

void BM_EngineWarm(benchmark::State& state) {
  engineRound(state, "warm", "warm");
}

void BM_Chromium(benchmark::State& state) {
  if (!stand().server) return state.SkipWithError("the stand-in did not start");
  const auto& disk = stand().scratch->path();
  for (auto _ : state) {
    std::filesystem::remove_all(disk / "chromium");
    const Ran ran = runChild({"chromium", "--headless", "--no-sandbox", "--disable-gpu",
                              "--disable-background-networking", "--disable-component-update", "--disable-sync",
                              "--no-first-run", "--hide-scrollbars", "--user-data-dir=" + (disk / "chromium").string(),
                              "--window-size=480,276", "--force-device-scale-factor=2",
                              "--screenshot=" + (disk / "chromium.png").string(), stand().firstUrl},
                             true);
    if (!ran.ok) return state.SkipWithError("chromium did not run");
    state.SetIterationTime(ran.wallMs / 1000);
    state.counters["peak_together_MB"] = static_cast<double>(ran.peakTogetherKb) / 1024;
    state.counters["largest_process_MB"] = static_cast<double>(ran.usage.ru_maxrss) / 1024;
    state.counters["processes"] = ran.mostProcesses;
    keepFastest("chromium", {{"first_ms", ran.wallMs},
                             {"peak_together_kb", static_cast<double>(ran.peakTogetherKb)},
                             {"largest_kb", static_cast<double>(ran.usage.ru_maxrss)}});
  }
}

std::string oldTool() {
  const char* given = std::getenv("MARLUNE_OLD_PAGE_TOOL");
  return given ? given : kDefaultOldTool;
}

// The old engine read a page in the app's process; its tool is a process of its own per page (the
// start of a small program, a few milliseconds, included), drawing the first screen at scale 1.
void BM_OldEngine(benchmark::State& state) {
  if (!stand().server) return state.SkipWithError("the stand-in did not start");
  if (access(oldTool().c_str(), X_OK) != 0) return state.SkipWithError("no old page tool (MARLUNE_OLD_PAGE_TOOL)");
  const auto& disk = stand().scratch->path();
  const auto page = [&](const std::filesystem::path& file) {
    return runChild({oldTool(), file.string(), "--width", "640", "--height", "368", "--json",
                     (disk / "old.json").string(), "--png", (disk / "old.png").string(), "--png-height", "368"},
                    false);
  };
  for (auto _ : state) {
    const Ran first = page(stand().firstFile);
    const Ran next = page(stand().nextFile);
    if (!first.ok || !next.ok) return state.SkipWithError("the old page tool failed");
    state.SetIterationTime(first.wallMs / 1000);
    state.counters["next_ms"] = next.wallMs;
    state.counters["peak_MB"] = static_cast<double>(std::max(first.usage.ru_maxrss, next.usage.ru_maxrss)) / 1024;
    keepFastest("old engine", {{"first_ms", first.wallMs},
                               {"next_ms", next.wallMs},
                               {"peak_kb", static_cast<double>(std::max(first.usage.ru_maxrss, next.usage.ru_maxrss))}});
  }
}

void configureRounds(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(kRounds)
      ->ComputeStatistics("min", bench::fastest);
}

BENCHMARK(BM_EngineJustStarted)->Apply(configureRounds);
BENCHMARK(BM_EngineWarm)->Apply(configureRounds);
BENCHMARK(BM_Chromium)->Apply(configureRounds);
BENCHMARK(BM_OldEngine)->Apply(configureRounds);

double figure(const std::string& name, const std::string& key) {
  const auto& all = fastestFigures();
  const auto found = all.find(name);
  if (found == all.end() || !found->second.count(key)) return 0;
  return found->second.at(key);
}

void printGoal(const std::string& what, double milliseconds, double goal) {
  if (milliseconds <= 0) return (void)std::printf("web page: %s  not measured\n", what.c_str());
  std::printf("web page: %s  %s (goal %s: %s)\n", what.c_str(), bench::formatMilliseconds(milliseconds).c_str(),
              bench::formatMilliseconds(goal).c_str(), milliseconds < goal ? "met" : "MISSED");
}

void printSummary(const bench::RatioReporter& reporter) {
  reporter.printRatio("first lecture page shown, engine warm, against headless Chromium (process included)",
                      "BM_EngineWarm", "chromium --screenshot", "BM_Chromium");
  reporter.printRatio("first lecture page shown, engine warm, against the old engine's tool (process included)",
                      "BM_EngineWarm", "old page tool", "BM_OldEngine");
  for (const char* mode : {"just started", "warm"}) {
    printGoal(std::string("first page, engine ") + mode, figure(mode, "first_ms"), kFirstGoalMs);
    printGoal(std::string("next page, engine ") + mode, figure(mode, "next_ms"), kNextGoalMs);
  }
  std::printf("web page: memory once the next page shows (most over the rounds): ours %.1f MB (PSS %.1f, "
              "anonymous %.1f), the page's "
              "web process %.1f MB, the engine's %g processes %.1f MB (PSS %.1f)\n",
              figure("warm", "ours_kb") / 1024, figure("warm", "ours_pss_kb") / 1024,
              figure("warm", "ours_anon_kb") / 1024, figure("warm", "web_kb") / 1024,
              figure("warm", "engine_processes"), figure("warm", "engine_all_kb") / 1024,
              figure("warm", "engine_pss_kb") / 1024);
  std::printf("web page: chromium first page %s, its processes together at most %.1f MB (largest %.1f MB)\n",
              bench::formatMilliseconds(figure("chromium", "first_ms")).c_str(),
              figure("chromium", "peak_together_kb") / 1024, figure("chromium", "largest_kb") / 1024);
  std::printf("web page: old engine's tool first page %s, next %s, at most %.1f MB\n",
              bench::formatMilliseconds(figure("old engine", "first_ms")).c_str(),
              bench::formatMilliseconds(figure("old engine", "next_ms")).c_str(),
              figure("old engine", "peak_kb") / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--round") return runRound(argv[2], argv[3], argv[4]);
  benchmark::Initialize(&argc, argv);
  if (!startStand()) std::fprintf(stderr, "the stand-in did not start\n");
  bench::RatioReporter reporter("web page");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printSummary(reporter);
  benchmark::Shutdown();
  stand().server.reset();
  return 0;
}
