#pragma once

#include "app/Namespace.h"
// What the command line asks of the program. Parsing only: main acts on the result.

#include <optional>
#include <string>
#include <vector>

namespace app {

struct ProgramOptions {
  enum class Mode { Window, Headless, Tour, Walkthrough, Help, Version };

  Mode mode = Mode::Window;
  std::string snapshot;    // --snapshot FILE
  std::string tourFolder;  // --tour DIR
  std::string serverHost;  // --server URL, as ServerSettings::hostFromAddress reads it; empty when absent

  // The options, or none with the reason in error (an unknown option, a missing or bad value).
  static std::optional<ProgramOptions> parse(const std::vector<std::string>& args, std::string* error);
  static std::string usage();
};

}  // namespace app
