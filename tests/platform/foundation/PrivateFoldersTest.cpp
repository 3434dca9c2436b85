#include "platform/foundation/PrivateFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

mode_t modeOf(const std::string& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// A home left readable by an earlier release: its folders become 0700, its files 0600 (a program
// keeps its owner's x), and a link is not followed out of the folders. Faults caught: the database
// or the preferences readable by other users; a link inside loosening or tightening what it points to.
TEST(PrivateFoldersTest, AnExistingHomeBecomesTheLearnersAlone) {
  pf_test::TemporaryFolder root;
  const std::string home = root.file("home"), outside = root.file("outside");
  fs::create_directories(home + "/Documents");
  fs::create_directories(home + "/Library/Caches/Download");
  fs::create_directories(outside);
  std::ofstream(home + "/Documents/Marlune.db") << "digest";
  std::ofstream(home + "/Library/Caches/Download/unit.mp4") << "unit";
  std::ofstream(home + "/Library/tool") << "#!/bin/sh";
  std::ofstream(outside + "/shared.txt") << "not ours to change";
  fs::create_symlink(outside, home + "/Library/elsewhere");
  for (const auto& [path, mode] : {std::pair<std::string, mode_t>{home, 0755}, {home + "/Documents", 0755},
                                   {home + "/Library/Caches/Download", 0775}, {home + "/Documents/Marlune.db", 0644},
                                   {home + "/Library/Caches/Download/unit.mp4", 0664}, {home + "/Library/tool", 0755},
                                   {outside, 0755}, {outside + "/shared.txt", 0644}})
    fs::permissions(path, static_cast<fs::perms>(mode));

  EXPECT_TRUE(pf::PrivateFolders::tighten({home, root.file("missing")}));
  const struct {
    std::string path;
    mode_t mode;
  } expected[] = {
      {home, 0700}, {home + "/Documents", 0700}, {home + "/Library/Caches/Download", 0700},
      {home + "/Documents/Marlune.db", 0600}, {home + "/Library/Caches/Download/unit.mp4", 0600},
      {home + "/Library/tool", 0700}, {outside, 0755}, {outside + "/shared.txt", 0644},
  };
  for (const auto& e : expected) EXPECT_EQ(modeOf(e.path), e.mode) << e.path;
}

}  // namespace
