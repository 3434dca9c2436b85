/*
 * Turns the argument list into a ProgramOptions in one left-to-right pass. Flags only raise the
 * mode through chooseMode, and value options consume the argument after them. The first unknown
 * option or missing or bad value ends the parse with a reason in error. usage holds the matching
 * help text.
 */
#include "app/ProgramOptions.h"

#include "app/service/cmn/ServerSettings.h"

namespace app {

namespace {

// The value after an option at index; none when it is missing or is itself an option.
std::optional<std::string> optionArgument(const std::vector<std::string>& args, size_t index) {
  // For args {"--tour"} at index 0, index + 1 = 1 is not below size 1, so there is none.
  // {"--tour", "--help"} also gives none, since the next argument starts with "--"; an empty next
  // argument counts as missing too.
  if (index + 1 >= args.size() || args[index + 1].empty() || args[index + 1].starts_with("--")) return std::nullopt;
  return args[index + 1];
}

// Help and version win over everything; the walk-through over the tour over the headless launch.
void chooseMode(ProgramOptions& options, ProgramOptions::Mode mode) {
  // Modes rank by their order in the enum, Window lowest and Version highest. A later lower flag
  // never wins, so "--version --headless" stays Version.
  if (static_cast<int>(mode) > static_cast<int>(options.mode)) options.mode = mode;
}

}  // namespace

// error is only written on failure, where it is dereferenced, so it must not be null then.
std::optional<ProgramOptions> ProgramOptions::parse(const std::vector<std::string>& args, std::string* error) {
  ProgramOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      chooseMode(options, Mode::Help);
    } else if (arg == "--version") {
      chooseMode(options, Mode::Version);
    } else if (arg == "--headless") {
      chooseMode(options, Mode::Headless);
    } else if (arg == "--walkthrough") {
      chooseMode(options, Mode::Walkthrough);
    } else if (arg == "--snapshot" || arg == "--tour" || arg == "--server") {
      const std::optional<std::string> value = optionArgument(args, i);
      if (!value) {
        *error = arg + " needs " + (arg == "--server" ? "the server's address" : arg == "--tour" ? "a folder" : "a file");
        return std::nullopt;
      }
      // Skips the consumed value so it is not read as an option on the next pass.
      ++i;
      if (arg == "--snapshot") {
        // A repeated option overwrites the earlier value.
        options.snapshot = *value;
      } else if (arg == "--tour") {
        options.tourFolder = *value;
        // Only --tour raises the mode; --snapshot and --server leave it as it is.
        chooseMode(options, Mode::Tour);
      } else {
        const std::optional<std::string> host = ServerSettings::hostFromAddress(*value, error);
        // parse adds no message here; error holds whatever hostFromAddress wrote.
        if (!host) return std::nullopt;
        options.serverHost = *host;
      }
    } else {
      *error = "unknown option \"" + arg + "\"";
      return std::nullopt;
    }
  }
  return options;
}

std::string ProgramOptions::usage() {
  return "Usage: marlune [--server URL] [OPTION]\n"
         "The client of the Marlune learning platform: opens its window on the desktop's display.\n"
         "\n"
         "  --server URL       the platform's server (host[:port], http:// optional); kept in the\n"
         "                     settings file for later launches\n"
         "  --headless         launches without a window (no display needed)\n"
         "  --snapshot FILE    writes the first screen to a PNG (with --headless, or the window's first frame)\n"
         "  --tour DIR         pictures a learner's day through the screens into DIR, without a window\n"
         "  --help             prints this help and exits\n"
         "  --version          prints the version and exits\n"
         "\n"
         "The server is taken from --server, else MARLUNE_SERVER_HOST, else the settings file\n"
         "(marlune.conf: \"server = host:port\"), else the one the program ships with.\n";
}

}  // namespace app
