// The user's pictures folder read from the desktop's user-dirs file, as xdg-user-dir answers it.

#include "platform/desktop/UserPicturesFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TemporaryFolder.h"

namespace {

// Faults caught: the file's folder ignored, $HOME left unexpanded, a relative or home-only line taken
// as the folder, XDG_CONFIG_HOME not followed.
TEST(UserPicturesFolderTest, FollowsTheUserDirsFile) {
  struct Case {
    const char* what;
    const char* line;  // nullptr: no file
    bool ownConfigHome;
    std::string expected;  // "~" stands for the home
  };
  const std::vector<Case> cases = {
      {"no file", nullptr, false, "~/Pictures"},
      {"a folder under the home", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", false, "~/Bilder"},
      {"an absolute folder", "XDG_PICTURES_DIR=\"/srv/photos\"", false, "/srv/photos"},
      {"the home itself: turned off", "XDG_PICTURES_DIR=\"$HOME/\"", false, "~/Pictures"},
      {"relative", "XDG_PICTURES_DIR=\"Bilder\"", false, "~/Pictures"},
      {"the config home's file", "XDG_PICTURES_DIR=\"$HOME/图片\"", true, "~/图片"},
  };
  for (const Case& c : cases) {
    pf_test::TemporaryFolder folder;
    const std::string home = folder.file("home");
    const std::string config = c.ownConfigHome ? folder.file("config") : home + "/.config";
    std::filesystem::create_directories(config);
    if (c.line) std::ofstream(config + "/user-dirs.dirs") << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" << c.line << "\n";
    std::map<std::string, std::string> variables{{"HOME", home}};
    if (c.ownConfigHome) variables["XDG_CONFIG_HOME"] = config;
    const std::string answer = pf::UserPicturesFolder::path([&](const char* name) -> const char* {
      auto found = variables.find(name);
      return found == variables.end() ? nullptr : found->second.c_str();
    });
    std::string expected = c.expected;
    if (expected.starts_with("~")) expected = home + expected.substr(1);
    EXPECT_EQ(answer, expected) << c.what;
  }
}

}  // namespace
