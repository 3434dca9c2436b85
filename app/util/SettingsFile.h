#pragma once

#include "app/Namespace.h"
// The settings file a user may edit by hand ("marlune.conf" in the settings folder): lines of
// "key = value", blank lines and "#" comments. Setting a value rewrites the file atomically and keeps
// every other line as it was. Not thread-safe: used at launch on the main thread.

#include <optional>
#include <string>

namespace app {

class SettingsFile {
 public:
  // The file in the sandbox's settings folder.
  static SettingsFile standard();

  explicit SettingsFile(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // The value of the key's last line; none when the file or the key is absent or the value empty.
  std::optional<std::string> value(const std::string& key) const;
  // False with the reason when the file cannot be written; the old file is then left as it was.
  bool setValue(const std::string& key, const std::string& value, std::string* error);

 private:
  std::string path_;
};

}  // namespace app
