// The movie player on real H.264 files that ffmpeg makes for the run (a moving test picture and a
// tone): decoding and converting every picture of 60 s of 1280x720 through the player's pipeline
// against `ffmpeg -i FILE -f null -` on the same file (CPU time); playing that file at normal speed
// on the real clock (pictures shown against pictures in the file); the time from opening to the first
// picture shown, from the file and from the loopback server; the 1920x1080 file played whole from the
// loopback server (pictures shown, connections the server accepted); every byte of the 1280x720 file
// read through the network source in the demuxer's reads; the first picture and the read-through again
// from a stand-in for a distant server (each answer a round trip late, a new connection two more, as its
// TCP and TLS handshakes would be); the 1920x1080 file played at 2x on the real clock (pictures shown
// against pictures due, and its CPU time against `ffmpeg -readrate 2 -i FILE -af atempo=2 -f null -`,
// which decodes the same pictures and stretches the same sound at the same speed); and the peak
// memory while a 1920x1080 file plays, above the idle process. The files live in a temporary folder of the run's own.
//   movie_bench

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/LoopbackBench.h"
#include "bench/support/RatioReporter.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/FrameConverter.h"
#include "platform/media/MediaSource.h"
#include "platform/media/MovieDecoding.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MovieView.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/DevServer.h"

namespace {

constexpr int kFramesPerSecond = 30;

double cpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto toSeconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A sound device that hears in real time and throws the sound away: the player stretches and hands
// on every sample as it would to the desktop's, without a sound card in the run.
class BenchSpeaker : public pf::AudioOutput {
 public:
  static constexpr int kRate = 48000;
  static constexpr std::size_t kBufferFrames = kRate / 2;
  BenchSpeaker() : ticker_([this] { tick(); }) {}
  ~BenchSpeaker() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ticker_.join();
  }
  int sampleRate() const override { return kRate; }
  int channels() const override { return 2; }
  std::size_t room() const override {
    std::lock_guard lock(mutex_);
    return kBufferFrames - held_;
  }
  std::size_t write(const float*, std::size_t frames, double startSeconds) override {
    std::lock_guard lock(mutex_);
    const std::size_t taken = std::min(frames, kBufferFrames - held_);
    if (held_ == 0) head_ = startSeconds;
    held_ += taken;
    return taken;
  }
  std::optional<double> heardSeconds() const override {
    std::lock_guard lock(mutex_);
    if (paused_ || held_ == 0) return std::nullopt;
    return head_;
  }
  void setPaused(bool paused) override {
    std::lock_guard lock(mutex_);
    paused_ = paused;
  }
  void clear() override {
    std::lock_guard lock(mutex_);
    held_ = 0;
  }
  void setGain(float) override {}
  void setTempo(double tempo) override {
    std::lock_guard lock(mutex_);
    tempo_ = tempo;
  }

 private:
  // Hears what the real time since the last look played, as a sound card's clock would.
  void tick() {
    auto last = std::chrono::steady_clock::now();
    double owed = 0;
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const auto at = std::chrono::steady_clock::now();
      owed += std::chrono::duration<double>(at - last).count() * kRate;
      last = at;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        if (paused_ || held_ == 0) {
          owed = 0;
          continue;
        }
        const std::size_t heard = std::min(held_, static_cast<std::size_t>(owed));
        owed -= static_cast<double>(heard);
        held_ -= heard;
        head_ += static_cast<double>(heard) * tempo_ / kRate;
      }
      roomGrew();
    }
  }
  mutable std::mutex mutex_;
  std::size_t held_ = 0;
  double head_ = 0;
  double tempo_ = 1;
  bool paused_ = true;
  bool stopping_ = false;
  std::thread ticker_;
};

long residentKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

bool makeMovie(const std::string& path, const std::string& size, int seconds) {
  const std::string length = std::to_string(seconds);
  bench::Child ffmpeg = bench::Child::spawn(
      {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=" + std::to_string(kFramesPerSecond),
       "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", length, "-c:v", "libx264", "-preset",
       "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-movflags", "+faststart", path});
  return ffmpeg.started() && ffmpeg.wait();
}

// Every picture decoded and converted at the movie's size, taken in time order as the screen takes them.
int decodeAll(const std::string& path, int width, int height) {
  auto loop = pf::RunLoop::main();
  int shown = 0;
  bool over = false;
  double due = 0;
  pf::FrameConverter converter;
  std::unique_ptr<pf::MovieDecoding> decoding;
  pf::MovieDecoding::Listener listener;
  listener.opened = [](const pf::MovieDecoding::Movie&) {};
  listener.failed = [&](const std::string& why) {
    std::fprintf(stderr, "decoding failed: %s\n", why.c_str());
    over = true;
  };
  listener.picturesArrived = [&] {
    while (auto picture = decoding->takeDue(due)) {
      converter.convert(*picture->picture, width, height);
      ++shown;
      due = picture->seconds + 1.0 / kFramesPerSecond;
    }
    if (!decoding->isStarving() && shown >= 60 * kFramesPerSecond) over = true;
  };
  decoding = std::make_unique<pf::MovieDecoding>(path, 30, listener);
  loop->runUntilTrue([&] { return over; }, 600);
  return shown;
}

struct Playing {
  double firstPicture = -1;  // seconds from play to the first picture shown
  std::size_t shown = 0;
  // The movie's time when the count was taken: the last look may run a little past the seconds asked.
  double movieSeconds = 0;
  long peakKilobytes = 0;
  // Pictures due by the movie's time, of a file of the seconds given.
  int due(int fileSeconds) const {
    const int reached = static_cast<int>(std::floor(movieSeconds * kFramesPerSecond + 1e-6)) + 1;
    return std::min(reached, fileSeconds * kFramesPerSecond);
  }
};

Playing play(const std::string& url, double seconds, double speed = 1) {
  auto loop = pf::RunLoop::main();
  auto player = std::make_shared<pf::MoviePlayerController>(url);
  player->setPlaybackSpeed(speed);
  auto view = std::dynamic_pointer_cast<pf::MovieView>(player->view());
  Playing result;
  const double start = now();
  player->play();
  loop->runUntilTrue([&] { return view->picturesShown() > 0; }, 30);
  result.firstPicture = now() - start;
  const double end = start + seconds;
  while (now() < end) {
    loop->runUntil(pf::Clock::now() + 0.05);
    result.peakKilobytes = std::max(result.peakKilobytes, residentKilobytes("VmRSS:"));
  }
  result.shown = view->picturesShown();
  result.movieSeconds = player->currentPlaybackTime();
  return result;
}

struct Fetched {
  double seconds = -1;
  std::int64_t bytes = 0;
  int connections = 0;
};

// Every byte through the network source, 64 KiB at a time from the start, as the demuxer reads.
Fetched readThrough(const devserver::DevServer& server, const std::string& url) {
  const auto source = pf::MediaSource::forUrl(url, 30);
  const int connectionsBefore = server.connectionCount();
  std::vector<std::uint8_t> buffer(64 * 1024);
  Fetched result;
  const double start = now();
  for (long long got = 1; got > 0; result.bytes += got) {
    got = std::max(0LL, source->readAt(result.bytes, buffer.data(), buffer.size()));
    if (got == 0 && !source->error().empty()) std::fprintf(stderr, "read failed: %s\n", source->error().c_str());
  }
  result.seconds = now() - start;
  result.connections = server.connectionCount() - connectionsBefore;
  return result;
}

// Answers as a server kRoundTrip away would: one round trip before each answer, two more on a new
// connection.
constexpr double kRoundTrip = 0.015;

devserver::Handler distant(devserver::Handler answer) {
  auto seen = std::make_shared<std::set<int>>();
  auto mutex = std::make_shared<std::mutex>();
  return [answer, seen, mutex](devserver::Exchange& exchange) {
    bool fresh = false;
    {
      std::lock_guard lock(*mutex);
      fresh = seen->insert(exchange.request().connection).second;
    }
    exchange.pause(kRoundTrip * (fresh ? 3 : 1));
    answer(exchange);
  };
}

}  // namespace

int main() {
  pf::RunLoop::setMainThread();
  const bench::PrivateFolder folder("marlune-movie-bench");
  const std::string hd = (folder.path() / "720p.mp4").string();
  const std::string fullHd = (folder.path() / "1080p.mp4").string();
  if (folder.path().empty() || !makeMovie(hd, "1280x720", 60) || !makeMovie(fullHd, "1920x1080", 20)) {
    std::fprintf(stderr, "cannot make the movies (is ffmpeg installed?)\n");
    return 1;
  }

  // Memory first, while nothing else has raised this process's peak.
  const long idle = residentKilobytes("VmRSS:");
  const Playing big = play(fullHd, 15);
  std::printf("1920x1080 played 15 s: peak resident %.1f MB, idle %.1f MB, %zu pictures shown of %d due\n",
              big.peakKilobytes / 1024.0, idle / 1024.0, big.shown, big.due(20));

  const double oursBefore = cpuSeconds(RUSAGE_SELF);
  const int decoded = decodeAll(hd, 1280, 720);
  const double ours = cpuSeconds(RUSAGE_SELF) - oursBefore;
  const double rawBefore = cpuSeconds(RUSAGE_CHILDREN);
  bench::Child ffmpeg = bench::Child::spawn({"ffmpeg", "-v", "error", "-i", hd, "-f", "null", "-"});
  if (!ffmpeg.started() || !ffmpeg.wait()) return 1;
  const double raw = cpuSeconds(RUSAGE_CHILDREN) - rawBefore;
  std::printf("60 s of 1280x720: %d pictures decoded and converted\n", decoded);

  pf::AudioOutput::setFactory([] { return std::make_unique<BenchSpeaker>(); });
  const double fastBefore = cpuSeconds(RUSAGE_SELF);
  const Playing fast = play(fullHd, 10.5, 2);
  const double fastCpu = cpuSeconds(RUSAGE_SELF) - fastBefore;
  pf::AudioOutput::setFactory(nullptr);
  const double fastRawBefore = cpuSeconds(RUSAGE_CHILDREN);
  bench::Child fastFfmpeg =
      bench::Child::spawn({"ffmpeg", "-v", "error", "-readrate", "2", "-i", fullHd, "-af", "atempo=2", "-f", "null", "-"});
  if (!fastFfmpeg.started() || !fastFfmpeg.wait()) return 1;
  const double fastRaw = cpuSeconds(RUSAGE_CHILDREN) - fastRawBefore;

  const Playing fromFile = play(hd, 60);
  std::printf("1280x720 played 60 s on the real clock: %zu pictures shown of %d due (%d in the file)\n",
              fromFile.shown, fromFile.due(60), 60 * kFramesPerSecond);
  std::ifstream in(hd, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  devserver::DevServer server;
  server.route("/720p.mp4", devserver::answers::ranged(std::move(bytes)));
  if (!server.start()) return 1;
  const Playing fromServer = play(server.url("/720p.mp4"), 2);
  const Fetched fetched = readThrough(server, server.url("/720p.mp4"));
  std::ifstream inFullHd(fullHd, std::ios::binary);
  server.route("/1080p.mp4", devserver::answers::ranged({std::istreambuf_iterator<char>(inFullHd),
                                                          std::istreambuf_iterator<char>()}));
  const int connectionsBefore = server.connectionCount();
  const Playing wholeFromServer = play(server.url("/1080p.mp4"), 21);
  const int playConnections = server.connectionCount() - connectionsBefore;
  std::ifstream inHd(hd, std::ios::binary);
  devserver::DevServer far;
  far.route("/720p.mp4", distant(devserver::answers::ranged(
                             {std::istreambuf_iterator<char>(inHd), std::istreambuf_iterator<char>()})));
  if (!far.start()) return 1;
  const Playing fromFar = play(far.url("/720p.mp4"), 2);
  const Fetched fetchedFar = readThrough(far, far.url("/720p.mp4"));

  bench::printRatioLine("movie", "decode and convert 60 s of 1280x720 H.264 (CPU)", ours * 1e3,
                        "ffmpeg -f null", raw * 1e3);
  bench::printRatioLine("movie", "play 20 s of 1920x1080 at 2x on the real clock (CPU)", fastCpu * 1e3,
                        "ffmpeg -readrate 2 atempo=2 -f null", fastRaw * 1e3);
  std::printf("movie: 1920x1080 at 2x  %zu pictures shown of %d due\n", fast.shown, fast.due(20));
  std::printf("movie: first picture from a file  %.0f ms (goal 200 ms)\n", fromFile.firstPicture * 1e3);
  std::printf("movie: first picture from the loopback server  %.0f ms (goal 500 ms)\n", fromServer.firstPicture * 1e3);
  std::printf("movie: 1920x1080 20 s played whole from the loopback server  %zu pictures shown of %d due, %d connections\n",
              wholeFromServer.shown, wholeFromServer.due(20), playConnections);
  std::printf("movie: 1280x720 read through from the loopback server  %.0f ms for %.1f MB, %d connections\n",
              fetched.seconds * 1e3, static_cast<double>(fetched.bytes) / (1024 * 1024), fetched.connections);
  std::printf("movie: first picture from the server %.0f ms away  %.0f ms\n", kRoundTrip * 1e3,
              fromFar.firstPicture * 1e3);
  std::printf("movie: 1280x720 read through from the server %.0f ms away  %.0f ms, %d connections\n",
              kRoundTrip * 1e3, fetchedFar.seconds * 1e3, fetchedFar.connections);
  std::printf("movie: 1920x1080 playing, peak memory above idle  %.1f MB (goal 150 MB)\n",
              (big.peakKilobytes - idle) / 1024.0);
  return 0;
}
