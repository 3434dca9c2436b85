#pragma once
// A desktop of the test's own for GIO: XDG folders in a temporary folder, with (optionally) one
// registered handler of an address scheme, a script that writes the address it was given to the file
// "opened" beside it. No system folder is read and no session bus is reached, so nothing real ever
// opens. GIO reads the folders once per process: the test that uses them runs as a child process
// (ChildProcess) with settings() in its environment, and inChild() tells the child's role.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryFolder.h"

namespace pf_test {

class FakeDesktop {
 public:
  static constexpr char kChildSetting[] = "MARLUNE_TEST_FAKE_DESKTOP";

  // The desktop with a handler for the scheme, or with none when the scheme is empty.
  explicit FakeDesktop(const std::string& scheme) {
    for (const char* sub : {"data/applications", "config", "none"})
      std::filesystem::create_directories(folder_.file(sub));
    if (scheme.empty()) return;
    const std::string opener = folder_.file("opener.sh");
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << folder_.file("opened.part") << "'\nmv '"
                          << folder_.file("opened.part") << "' '" << folder_.file("opened") << "'\n";
    chmod(opener.c_str(), 0700);
    const std::string desktopFile = "marlune-test-" + scheme + ".desktop";
    std::ofstream(folder_.file("data/applications/" + desktopFile))
        << "[Desktop Entry]\nType=Application\nName=Test handler\nExec=" << opener
        << " %u\nMimeType=x-scheme-handler/" << scheme << ";\nNoDisplay=true\n";
    std::ofstream(folder_.file("config/mimeapps.list"))
        << "[Default Applications]\nx-scheme-handler/" << scheme << "=" << desktopFile << "\n";
  }

  ChildProcess::Settings settings() const {
    return {{"XDG_DATA_HOME", folder_.file("data")},
            {"XDG_DATA_DIRS", folder_.file("none")},
            {"XDG_CONFIG_HOME", folder_.file("config")},
            {"XDG_CONFIG_DIRS", folder_.file("none")},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder_.file("no-bus")},
            {kChildSetting, "1"}};
  }
  static bool inChild() { return std::getenv(kChildSetting) != nullptr; }

  // What the handler was given, once it has written it; nothing after the seconds.
  std::optional<std::string> opened(double seconds) const {
    for (double waited = 0; waited < seconds; waited += 0.05) {
      if (std::ifstream in{folder_.file("opened")}) {
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
      }
      usleep(50000);
    }
    return std::nullopt;
  }

 private:
  TemporaryFolder folder_;
};

}  // namespace pf_test
