#include "tools/devserver/demo/DemoVideo.h"

#include <fstream>
#include <sstream>

#include "tools/devserver/demo/DemoVideoBuildFolder.h"

namespace devserver {

namespace {
std::string& demoVideoFolder() {
  static std::string folder = demoVideoBuildFolder();
  return folder;
}
}  // namespace

void DemoVideo::setFolder(std::string folder) { demoVideoFolder() = std::move(folder); }

std::optional<std::string> DemoVideo::file(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.front() == '.') return std::nullopt;
  std::ifstream in(demoVideoFolder() + "/" + name, std::ios::binary);
  if (!in) return std::nullopt;
  // In blocks: a character at a time costs seconds a video in the sanitizer build.
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

}  // namespace devserver
