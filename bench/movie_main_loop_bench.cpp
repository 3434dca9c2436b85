// The main loop while big movies play: a 3840x2160 and a 1920x1080 H.264 file that ffmpeg makes for
// the run (10 s, 30 pictures a second, a moving test picture and a tone), each played whole at 1x and
// at 2x on the real clock in a 1280x720 view, from the file and (4K) from the loopback server. For each:
// pictures shown of pictures due, the main loop's longest turn and its turns over 50 ms, and the
// pictures the view had to convert itself on the main thread. The files live in a temporary folder of
// the run's own.
//   movie_main_loop_bench

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/support/LoopbackBench.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TurnMonitor.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MovieView.h"
#include "platform/ui/views/View.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/DevServer.h"

namespace {

constexpr int kMainLoopFramesPerSecond = 30;
constexpr int kMainLoopSeconds = 10;

bool makeBigMovie(const std::string& path, const std::string& size) {
  bench::Child ffmpeg = bench::Child::spawn(
      {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
       "testsrc2=size=" + size + ":rate=" + std::to_string(kMainLoopFramesPerSecond), "-f", "lavfi", "-i",
       "sine=frequency=440:sample_rate=48000", "-t", std::to_string(kMainLoopSeconds), "-c:v", "libx264", "-preset",
       "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-movflags", "+faststart", path});
  return ffmpeg.started() && ffmpeg.wait();
}

struct WholePlay {
  std::size_t shown = 0;
  std::size_t convertedOnMain = 0;
  pf::TurnFigures turns;
  double wallSeconds = 0;
  // The main thread's own CPU time while it played: a turn longer than all of it waited for the CPU
  // (a loaded machine) rather than worked.
  double mainCpuSeconds = 0;
};

double mainThreadCpu() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Plays the movie from its start to its end, counting the main loop's turns on the way.
WholePlay playWhole(const std::string& url, double speed) {
  auto loop = pf::RunLoop::main();
  auto player = std::make_shared<pf::MoviePlayerController>(url);
  player->setPlaybackSpeed(speed);
  auto view = std::dynamic_pointer_cast<pf::MovieView>(player->view());
  view->setFrame(pf::Rect(0, 0, 1280, 720));
  view->layoutSubviews();
  player->prepareToPlay();
  loop->runUntilTrue([&] { return player->isPreparedToPlay(); }, 30);
  WholePlay result;
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = mainThreadCpu();
  {
    pf::TurnMonitor::Tally tally;
    player->play();
    loop->runUntilTrue(
        [&] { return player->playbackState() == pf::MoviePlayerController::PlaybackState::Paused; }, 120);
    result.turns = tally.figures();
  }
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.mainCpuSeconds = mainThreadCpu() - cpuStart;
  result.shown = view->picturesShown();
  result.convertedOnMain = view->picturesConverted();
  return result;
}

}  // namespace

int main() {
  pf::RunLoop::setMainThread();
  pf::TurnMonitor::setEnabled(true);
  const bench::PrivateFolder folder("marlune-movie-main-loop-bench");
  const std::string uhd = (folder.path() / "uhd.mp4").string();
  const std::string fullHd = (folder.path() / "fullhd.mp4").string();
  if (folder.path().empty() || !makeBigMovie(uhd, "3840x2160") || !makeBigMovie(fullHd, "1920x1080")) {
    std::fprintf(stderr, "cannot make the movies (is ffmpeg installed?)\n");
    return 1;
  }
  devserver::DevServer server;
  std::ifstream in(uhd, std::ios::binary);
  server.route("/uhd.mp4", devserver::answers::ranged({std::istreambuf_iterator<char>(in), {}}));
  if (!server.start()) return 1;
  const int due = kMainLoopSeconds * kMainLoopFramesPerSecond;
  const struct {
    const char* name;
    std::string url;
    double speed;
  } runs[] = {
      {"3840x2160 file 1x", uhd, 1},         {"3840x2160 file 2x", uhd, 2},
      {"3840x2160 http 1x", server.url("/uhd.mp4"), 1}, {"1920x1080 file 1x", fullHd, 1},
      {"1920x1080 file 2x", fullHd, 2},
  };
  std::printf("%-20s %14s %14s %10s %16s %8s %12s\n", "movie", "shown/due", "longest turn", "turns>50ms",
              "converted on main", "wall s", "main CPU s");
  for (const auto& run : runs) {
    const WholePlay played = playWhole(run.url, run.speed);
    std::printf("%-20s %7zu/%-6d %11.1f ms %10ld %16zu %8.1f %12.2f   longest: %s\n", run.name, played.shown, due,
                played.turns.longest * 1e3, played.turns.overLong, played.convertedOnMain, played.wallSeconds,
                played.mainCpuSeconds, played.turns.longestLabel.c_str());
  }
  return 0;
}
