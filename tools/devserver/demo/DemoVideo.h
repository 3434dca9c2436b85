#pragma once
// The demo videos: real MP4 files that tools/demovideo writes into the build folder at build time,
// one per video file the catalogue names.

#include <optional>
#include <string>

namespace devserver {

class DemoVideo {
 public:
  // The bytes of the named file; nullopt when it was not written (or the name leaves the folder).
  static std::optional<std::string> file(const std::string& name);
};

}  // namespace devserver
