// What refusing a hostile movie costs: 3 KB of FLV whose every picture header claims 8216x25185,
// opened through the player's decoding until it fails. Prints the process's CPU time (the decoding
// thread's and the libraries' threads') and its peak memory above the peak before, with the reason
// given. The decoder zeroes tables for the claimed size at every picture it is shown, so the figure is
// mostly page faults: it grows several times on a loaded machine, which is why it is a figure here and
// not a bound in the tests. The file is made with ffmpeg in a temporary folder of the run's own.
//   hostile_movie_bench

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/support/LoopbackBench.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MovieDecoding.h"
#include "tests/support/HugePictureFlv.h"

namespace {

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto toSeconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

// A small FLV (Sorenson H.263) whose picture headers claim 8216x25185.
bool makeTallFlv(const std::string& path) {
  const std::string small = path + ".small.flv";
  bench::Child ffmpeg =
      bench::Child::spawn({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                           "color=c=blue:s=272x96:r=10:d=3", "-c:v", "flv1", "-b:v", "20k", small});
  if (!ffmpeg.started() || !ffmpeg.wait()) return false;
  std::ifstream in(small, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const int patched = pf_test::claimHugePictures(bytes);
  std::ofstream(path, std::ios::binary) << bytes;
  return patched > 0;
}

}  // namespace

int main() {
  pf::RunLoop::setMainThread();
  const bench::PrivateFolder folder("marlune-hostile-movie-bench");
  const std::string tall = (folder.path() / "tall.flv").string();
  if (folder.path().empty() || !makeTallFlv(tall)) {
    std::fprintf(stderr, "cannot make the file (is ffmpeg installed?)\n");
    return 1;
  }
  const long peakBefore = bench::peakMemoryKilobytes();
  const double cpuBefore = processCpuSeconds();
  std::string why;
  bool over = false;
  std::unique_ptr<pf::MovieDecoding> decoding;
  pf::MovieDecoding::Listener listener;
  listener.opened = [](const pf::MovieDecoding::Movie&) {};
  listener.failed = [&](const std::string& reason) {
    why = reason;
    over = true;
  };
  listener.picturesArrived = [&] {
    while (decoding->takeDue(1e9)) {
    }
  };
  decoding = std::make_unique<pf::MovieDecoding>(tall, 30, listener);
  pf::RunLoop::main()->runUntilTrue([&] { return over; }, 120);
  const double cpu = processCpuSeconds() - cpuBefore;
  decoding.reset();
  if (!over) {
    std::fprintf(stderr, "the hostile file was not refused within 120 s\n");
    return 1;
  }
  std::printf(
      "hostile movie: 3 KB of FLV that claim 8216x25185  refused after %.2f s of CPU, peak %ld KB above "
      "the peak before: %s\n",
      cpu, bench::peakMemoryKilobytes() - peakBefore, why.c_str());
  return 0;
}
