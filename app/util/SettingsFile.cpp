/*
 * Reads the settings file afresh on every call, since nothing is cached. value therefore sees the
 * file as it is on disk. setValue rewrites all the lines through a sibling ".new" file, which is
 * then renamed over the original.
 */
#include "app/util/SettingsFile.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/foundation/FilePath.h"
#include "platform/foundation/Sandbox.h"

namespace app {

namespace {

std::string trimmedSetting(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The key of a "key = value" line; empty for comments, blank lines and lines without "=".
std::string settingKey(const std::string& line) {
  const std::string trimmed = trimmedSetting(line);
  // Only a "#" at the start of the trimmed line makes a comment. A "#" later in the line stays
  // part of the value.
  if (trimmed.empty() || trimmed.front() == '#') return "";
  const size_t equals = trimmed.find('=');
  return equals == std::string::npos ? "" : trimmedSetting(trimmed.substr(0, equals));
}

std::vector<std::string> settingLines(const std::string& path) {
  std::vector<std::string> lines;
  // A missing or unreadable file yields no lines, so value answers none and setValue starts a new
  // file.
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

SettingsFile SettingsFile::standard() {
  return SettingsFile(pf::path::appendingPathComponent(pf::Sandbox::settingsPath(), "marlune.conf"));
}

std::optional<std::string> SettingsFile::value(const std::string& key) const {
  std::optional<std::string> found;
  for (const std::string& line : settingLines(path_)) {
    // Each matching line overwrites found, so the last one wins, and an empty value there clears
    // an earlier one.
    if (settingKey(line) != key) continue;
    // Because the key matched, the raw line has an "=", and the first "=" is the one that ended
    // the key.
    std::string value = trimmedSetting(line.substr(line.find('=') + 1));
    found = value.empty() ? std::nullopt : std::optional(value);
  }
  return found;
}

bool SettingsFile::setValue(const std::string& key, const std::string& value, std::string* error) {
  std::vector<std::string> lines = settingLines(path_);
  const std::string line = key + " = " + value;
  bool replaced = false;
  // Every line with the key is replaced, not only the first, so any duplicates end up with the
  // same value.
  for (std::string& existing : lines) {
    if (settingKey(existing) != key) continue;
    existing = line;
    replaced = true;
  }
  if (!replaced) lines.push_back(line);

  std::error_code failure;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), failure);
  const std::string partial = path_ + ".new";
  {
    std::ofstream out(partial, std::ios::trunc);
    for (const std::string& each : lines) out << each << '\n';
    out.flush();
    if (!out) {
      if (error) *error = "cannot write " + partial;
      std::filesystem::remove(partial, failure);
      return false;
    }
  }
  // The new content replaces the file in one rename, so a reader sees either the old file or the
  // new one, never a partial write.
  std::filesystem::rename(partial, path_, failure);
  if (failure) {
    if (error) *error = "cannot replace " + path_ + ": " + failure.message();
    std::filesystem::remove(partial, failure);
    return false;
  }
  return true;
}

}  // namespace app
