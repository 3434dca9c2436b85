#include "platform/desktop/UserPicturesFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pf {
namespace {

constexpr char kPicturesKey[] = "XDG_PICTURES_DIR=";

std::string userDirsVariableOr(const Sandbox::Environment& environment, const char* name, const std::string& fallback) {
  const char* value = environment(name);
  return value && *value ? value : fallback;
}

// The value of the file's line, quotes off and $HOME put in; empty when it names no usable folder.
std::string picturesLineValue(const std::string& line, const std::string& home) {
  std::string value = line.substr(std::string(kPicturesKey).size());
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
  value = value.substr(1, value.size() - 2);
  if (value.starts_with("$HOME")) value = home + value.substr(5);
  // A line naming the home itself means the user turned the folder off.
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  if (!value.starts_with("/") || value == home) return {};
  return value;
}

}  // namespace

std::string UserPicturesFolder::path(const Sandbox::Environment& environment) {
  const std::string home = userDirsVariableOr(environment, "HOME", "/");
  const std::string fallback = (std::filesystem::path(home) / "Pictures").string();
  std::string config = userDirsVariableOr(environment, "XDG_CONFIG_HOME", "");
  if (!config.starts_with("/")) config = home + "/.config";
  std::ifstream dirs(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(dirs, line)) {
    if (!line.starts_with(kPicturesKey)) continue;
    const std::string value = picturesLineValue(line, home);
    return value.empty() ? fallback : value;
  }
  return fallback;
}

std::string UserPicturesFolder::path() {
  return path([](const char* name) { return std::getenv(name); });
}

}  // namespace pf
