#pragma once
// The demo videos: real MP4 files that tools/demovideo writes into the build folder at build time,
// one per video file the catalogue names; an installed stand-in reads them from its share folder.

#include <optional>
#include <string>

namespace devserver {

class DemoVideo {
 public:
  // The bytes of the named file; nullopt when it was not written (or the name leaves the folder).
  static std::optional<std::string> file(const std::string& name);
  // Where the files are read from (the build folder's unless set); set before the server starts.
  static void setFolder(std::string folder);
};

}  // namespace devserver
