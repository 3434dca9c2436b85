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

namespace {

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto toSeconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

// A small FLV (Sorenson H.263) whose picture headers are rewritten to claim 8216x25185.
bool makeTallFlv(const std::string& path) {
  const std::string small = path + ".small.flv";
  bench::Child ffmpeg =
      bench::Child::spawn({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                           "color=c=blue:s=272x96:r=10:d=3", "-c:v", "flv1", "-b:v", "20k", small});
  if (!ffmpeg.started() || !ffmpeg.wait()) return false;
  std::ifstream in(small, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto setBits = [&bytes](std::size_t at, int count, unsigned value) {
    for (int i = 0; i < count; ++i, ++at) {
      const auto mask = static_cast<char>(0x80 >> (at % 8));
      char& byte = bytes[at / 8];
      byte = static_cast<char>((value >> (count - 1 - i)) & 1 ? byte | mask : byte & ~mask);
    }
  };
  int patched = 0;
  // Tags after the 9-byte header and the first back pointer; a video tag's data is a byte of codec,
  // then the picture header: 17 bits of start code, 5 of version, 8 of time, 3 of size kind, the sizes.
  for (std::size_t tag = 13; tag + 11 <= bytes.size();) {
    const std::size_t size = static_cast<unsigned char>(bytes[tag + 1]) << 16 |
                             static_cast<unsigned char>(bytes[tag + 2]) << 8 |
                             static_cast<unsigned char>(bytes[tag + 3]);
    if (bytes[tag] == 9 && tag + 11 + 1 + 9 <= bytes.size()) {
      const std::size_t header = (tag + 12) * 8;
      setBits(header + 33, 16, 8216);
      setBits(header + 49, 16, 25185);
      ++patched;
    }
    tag += 11 + size + 4;
  }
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
