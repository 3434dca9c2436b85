// Writes the stand-in's demo videos: one MP4 (an M4A for a talk) for every media file the demo catalogue names, each
// in the length its units declare, into the output folder.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>
#include <iostream>
#include <string>

#include "tools/demovideo/DemoVideoWriter.h"
#include "tools/devserver/demo/CourseCatalogue.h"

// Fontconfig keeps the configuration it parses for the life of the process and never frees it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: marlune-demovideos CATALOGUE.json OUTPUT-FOLDER\n";
    return 2;
  }
  std::string problem;
  const auto catalogue = devserver::CourseCatalogue::read(argv[1], &problem);
  if (!catalogue) {
    std::cerr << "marlune-demovideos: " << problem << "\n";
    return 1;
  }
  const std::filesystem::path folder = argv[2];
  std::filesystem::create_directories(folder);
  // The files are written on a few threads, each taking the next file not yet taken.
  const auto videos = catalogue->videos();
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex errors;
  const auto writeSome = [&] {
    for (std::size_t i; (i = next++) < videos.size();) {
      demovideo::VideoPlan plan;
      plan.title = videos[i].title;
      plan.seconds = videos[i].seconds;
      plan.indexAtEnd = videos[i].indexAtEnd;
      plan.pictures = !videos[i].soundOnly;
      std::string error;
      if (!demovideo::DemoVideoWriter::write(plan, (folder / videos[i].file).string(), &error)) {
        std::lock_guard lock(errors);
        std::cerr << "marlune-demovideos: " << error << "\n";
        failed = true;
      }
    }
  };
  std::vector<std::thread> writers;
  for (unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u); n > 0; --n) writers.emplace_back(writeSome);
  for (auto& writer : writers) writer.join();
  return failed ? 1 : 0;
}
