#pragma once

#include "app/Namespace.h"
// A unit's captions: a WebVTT or SubRip file at the address of its video with ".vtt" or ".srt" in
// place of the video's extension. They are fetched beside the address when the unit plays online,
// and kept beside the downloaded file (same name, the captions' extension) when a download finishes,
// so they show offline and go with it when it is removed.
//
// The files are kept as the server sent them and read in whatever encoding they were saved in.
//
// fetch, keepBeside and load make synchronous requests or read files: call them off the main thread.

#include <optional>
#include <string>

#include "platform/media/Captions.h"

namespace app {

class UnitCaptions {
 public:
  static constexpr const char* kExtensions[] = {".vtt", ".srt"};

  // The address or path with the extension in place of its last component's (a query and fragment
  // left as they were).
  static std::string beside(const std::string& addressOrPath, const std::string& extension);
  struct Found {
    std::string extension;
    // The file's bytes as served.
    std::string text;
  };
  // The captions beside the video's address, when the server has a file that reads as captions.
  static std::optional<Found> fetch(const std::string& videoUrl);
  // Fetches the captions beside the video's address and writes them beside the downloaded file.
  static void keepBeside(const std::string& videoUrl, const std::string& filePath);
  // The captions kept beside the downloaded file.
  static std::optional<std::string> readBeside(const std::string& filePath);
  // The captions of a video: those kept beside its file when it is one (a path, or a file:// address
  // given as localPath), else those fetched beside its address; empty when there are none.
  static pf::Captions load(const std::string& videoUrl, const std::string& localPath);
  // Removes the captions kept beside the file.
  static void removeBeside(const std::string& filePath);
};

}  // namespace app
