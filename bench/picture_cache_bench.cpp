// Remote pictures shown from the picture cache: 200 photo-like JPEGs of 320 x 240 stored through the
// cache, then loaded through the picture manager from disk (memory emptied first) and from memory,
// each against reading the same files and decoding them with libjpeg-turbo directly. It also prints the
// peak memory the 200 pictures add in the memory level against their decoded size. With
// MARLUNE_BENCH_SCALES the disk holds 10 and 100 times the files (20,000), every one loaded from disk
// (the raw side decodes into 200 buffers in turn, a screen's worth, rather than keeping every picture),
// with the growth and the peak memory, which the memory level's limit bounds.

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bench/support/RatioReporter.h"
#include "bench/support/Scales.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/SparePixels.h"
#include "ui/webimage/ImageCache.h"
#include "ui/webimage/WebImageManager.h"

using namespace ui;

namespace {

constexpr int kCount = 200;
constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Pictures {
  std::shared_ptr<ImageCache> cache;
  std::shared_ptr<WebImageManager> manager;
  std::vector<std::string> urls;
};

int largestScale() {
  int largest = 1;
  for (const int scale : bench::scales()) largest = std::max(largest, scale);
  return largest;
}

// Every size's files are stored once: the first kCount * scale urls are a size's pictures. The disk
// holds 200 distinct pictures, each under as many urls as the largest size needs.
Pictures& pictures() {
  static Pictures setUp = [] {
    std::string home = (std::filesystem::temp_directory_path() / "marlune-picture-bench-XXXXXX").string();
    if (!mkdtemp(home.data())) std::abort();
    pf::Sandbox::setHome(home);
    Pictures made;
    made.cache = ImageCache::create("bench");
    made.manager = WebImageManager::create();
    made.manager->setImageCache(made.cache);
    std::mt19937 random(5);
    for (int i = 0; i < kCount; ++i) {
      auto bitmap = pf::Bitmap::create(kWidth, kHeight);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          bitmap->setPixel(x, y, {std::uint8_t(x / 2 + random() % 24), std::uint8_t(y + i), std::uint8_t((x + y) / 4), 255});
      const std::vector<std::uint8_t> jpeg = *pf::JpegCodec::encode(*bitmap, 0.85);
      const auto image = pf::Image::withData(jpeg);
      for (int copy = 0; copy < largestScale(); ++copy) {
        made.urls.push_back("http://pictures.example/cover/" + std::to_string(copy * kCount + i) + ".jpg");
        made.cache->storeImage(image, jpeg, made.urls.back(), true);
      }
      made.cache->ioQueue()->sync([] {});
      made.cache->clearMemory();
    }
    // Ordered by number: the first kCount * scale are a size's pictures.
    std::sort(made.urls.begin(), made.urls.end(), [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    made.cache->ioQueue()->sync([] {});
    made.cache->clearMemory();
    return made;
  }();
  return setUp;
}

// Loads the first count pictures through the manager and waits on the main loop for the last answer.
void loadAllThroughManager(int count = kCount) {
  Pictures& setUp = pictures();
  int answered = 0;
  for (int i = 0; i < count; ++i) {
    setUp.manager->downloadWithURL(setUp.urls[static_cast<std::size_t>(i)], 0, nullptr,
                                   [&answered](auto image, pf::ErrorPtr, ImageCacheType, bool) {
                                     if (image) ++answered;
                                   });
  }
  pf::RunLoop::main()->runUntilTrue([&] { return answered == count; }, 600);
  if (answered != count) std::fprintf(stderr, "only %d of %d pictures came\n", answered, count);
}

void decodeWithLibjpeg(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& pixels) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  pixels.assign(std::size_t(info.output_width) * info.output_height * 4, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + std::size_t(info.output_scanline) * info.output_width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

// The disk cases take the count of pictures as their argument.
void BM_RawReadAndDecode(benchmark::State& state) {
  Pictures& setUp = pictures();
  const auto count = static_cast<int>(state.range(0));
  // The output buffers are made and touched before the clock runs, as ours are before each load: left
  // to the first timed pass, where they came from (fresh pages or reused heap) depended on what the
  // allocator had seen earlier in the process.
  std::vector<std::vector<std::uint8_t>> decoded(
      kCount, std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight * 4));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      std::ifstream in(setUp.cache->cachePathForKey(setUp.urls[static_cast<std::size_t>(i)]), std::ios::binary);
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      decodeWithLibjpeg(bytes, decoded[static_cast<std::size_t>(i % kCount)]);
    }
    benchmark::DoNotOptimize(decoded.data());
  }
}

void BM_ManagerFromDisk(benchmark::State& state) {
  Pictures& setUp = pictures();
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    setUp.cache->clearMemory();
    state.ResumeTiming();
    loadAllThroughManager(count);
  }
}

void diskCounts(benchmark::internal::Benchmark* b) {
  for (const int scale : bench::scales()) b->Arg(static_cast<std::int64_t>(kCount) * scale);
  bench::configure(b);
}

void BM_ManagerFromMemory(benchmark::State& state) {
  loadAllThroughManager();  // warms the memory level
  for (auto _ : state) loadAllThroughManager();
}

long statusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

void printPeakMemory(int count) {
  Pictures& setUp = pictures();
  // Emptied as a memory warning empties it: the spare pixel memory goes too.
  setUp.cache->clearMemory();
  pf::SparePixels::shared().releaseAll();
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = statusKilobytes("VmRSS:");
  loadAllThroughManager(count);
  const long peak = statusKilobytes("VmHWM:");
  const double decoded = count * double(kWidth) * kHeight * 4 / (1024 * 1024);
  std::printf("picture cache: peak memory added by %d pictures in the memory level %.1f MB, decoded size %.1f MB, "
              "ratio %.2f (memory level cost %zu of limit %zu)\n",
              count, (peak - before) / 1024.0, decoded, (peak - before) / 1024.0 / decoded,
              setUp.cache->memCache().totalCost(), setUp.cache->memCache().totalCostLimit());
}

BENCHMARK(BM_RawReadAndDecode)->Apply(diskCounts);
BENCHMARK(BM_ManagerFromDisk)->Apply(diskCounts);
BENCHMARK(BM_ManagerFromMemory)->Apply(bench::configure);

}  // namespace

int main(int argc, char** argv) {
  pf::RunLoop::setMainThread();
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("picture cache");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string base = std::to_string(kCount);
  for (const int scale : bench::scales()) {
    const std::string count = std::to_string(kCount * scale);
    const std::string figure = bench::withCommas(kCount * scale) + " JPEGs of 320x240 from disk through the manager";
    reporter.printRatio(figure, "BM_ManagerFromDisk/" + count, "read + libjpeg-turbo", "BM_RawReadAndDecode/" + count);
    if (scale != 1 && reporter.milliseconds("BM_ManagerFromDisk/" + base) > 0)
      bench::printGrowthLine("picture cache", figure, scale, reporter.milliseconds("BM_ManagerFromDisk/" + count),
                             reporter.milliseconds("BM_ManagerFromDisk/" + base),
                             reporter.milliseconds("BM_RawReadAndDecode/" + count),
                             reporter.milliseconds("BM_RawReadAndDecode/" + base));
  }
  reporter.printRatio("200 JPEGs of 320x240 from memory through the manager", "BM_ManagerFromMemory",
                      "read + libjpeg-turbo", "BM_RawReadAndDecode/" + base);
  for (const int scale : bench::scales()) printPeakMemory(kCount * scale);
  std::filesystem::remove_all(pf::Sandbox::home());
  benchmark::Shutdown();
  return 0;
}
