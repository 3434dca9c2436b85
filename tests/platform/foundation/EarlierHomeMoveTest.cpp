/*
 * Checks how the sandbox folders are chosen from the environment, and how EarlierHomeMove carries
 * a one-home layout from its earlier default place into those folders. Each case hands
 * Sandbox::foldersFor a fake environment built from a map, so no real variable is read or changed.
 * The fixture fills a temporary home with files of every kind and works out the new folders. The
 * tests then run the move and compare each file's text at its expected place. Runs are repeated to
 * show that a finished move does nothing more and that a failed one loses nothing and is tried
 * again.
 */
#include "platform/foundation/EarlierHomeMove.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/foundation/Sandbox.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using pf::EarlierHomeMove;
using pf::Sandbox;

// The environment of one case: the named variables, the rest unset.
Sandbox::Environment environmentOf(const std::map<std::string, std::string>& variables) {
  // The map is captured by copy, so the c_str pointers it returns live as long as the returned
  // function does; a name not in the map answers nullptr, as an unset variable would.
  return [variables](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  };
}

TEST(SandboxFoldersTest, TheEnvironmentChoosesTheFolders) {
  // A trailing slash is dropped ("/d/" gives "/d/marlune"), documents and library share one folder
  // unless MARLUNE_HOME is set, and MARLUNE_HOME overrides every XDG variable.
  const struct {
    const char* name;
    std::map<std::string, std::string> variables;
    Sandbox::Folders expected;
  } cases[] = {
      {"the desktop's defaults",
       {{"HOME", "/home/ann"}},
       {"/home/ann/.local/share/marlune", "/home/ann/.local/share/marlune", "/home/ann/.cache/marlune",
        "/home/ann/.config/marlune", "/home/ann/.cache/marlune/tmp"}},
      {"XDG folders",
       {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/d/"}, {"XDG_CACHE_HOME", "/c"}, {"XDG_CONFIG_HOME", "/s"}},
       {"/d/marlune", "/d/marlune", "/c/marlune", "/s/marlune", "/c/marlune/tmp"}},
      {"relative or empty XDG folders are ignored",
       {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", ""}},
       {"/home/ann/.local/share/marlune", "/home/ann/.local/share/marlune", "/home/ann/.cache/marlune",
        "/home/ann/.config/marlune", "/home/ann/.cache/marlune/tmp"}},
      {"one home wins",
       {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/d"}, {"MARLUNE_HOME", "/h/"}},
       {"/h/Documents", "/h/Library", "/h/Library/Caches", "/h/Library/Preferences", "/h/tmp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Sandbox::Folders folders = Sandbox::foldersFor(environmentOf(c.variables));
    EXPECT_EQ(folders.documents, c.expected.documents);
    EXPECT_EQ(folders.library, c.expected.library);
    EXPECT_EQ(folders.caches, c.expected.caches);
    EXPECT_EQ(folders.settings, c.expected.settings);
    EXPECT_EQ(folders.temporary, c.expected.temporary);
  }
  // The earlier default home ignores XDG_DATA_HOME: with it set to /d, the answer is still under
  // HOME's .local/share.
  EXPECT_EQ(Sandbox::earlierDefaultHome(environmentOf({{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/d"}})),
            "/home/ann/.local/share/marlune");
}

class EarlierHomeMoveTest : public testing::Test {
 protected:
  // A home of the one-home layout at the earlier default place, with what a learner would miss.
  void SetUp() override {
    // The old home sits exactly where the data folder now defaults, so the move shares a folder
    // with its own source.
    home_ = root_.file("home/.local/share/marlune");
    write(home_ + "/Documents/Marlune.db", "database");
    write(home_ + "/Documents/Marlune/Marlune.db", "earlier release");
    write(home_ + "/Library/Caches/Download/unit.mp4", "finished download");
    write(home_ + "/Library/Caches/Download/Temp/part.mp4", "partial download");
    write(home_ + "/Library/Caches/ImageCache/ab12", "picture");
    write(home_ + "/Library/Preferences/UserDefaults.plist", "remembered user");
    write(home_ + "/Library/Logs/marlune.log", "log");
    write(home_ + "/tmp/upload", "temporary");
    // Traced: with XDG_DATA_HOME unset, documents and library both equal home_; caches and
    // temporary lie under root/cache; settings lies under root/config.
    folders_ = Sandbox::foldersFor(
        environmentOf({{"HOME", root_.file("home")}, {"XDG_CACHE_HOME", root_.file("cache")},
                       {"XDG_CONFIG_HOME", root_.file("config")}}));
  }

  static void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary that is flushed and closed at the end of the statement, so a read
    // right after sees the text.
    std::ofstream(path) << text;
  }

  static std::string read(const std::string& path) {
    std::ifstream in(path);
    // A missing file reads as an empty string rather than failing, which lets the checks compare
    // texts directly.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Every file of the fixture, by its text, where the new folders keep it.
  std::map<std::string, std::string> expectedPlaces() const {
    // Because library equals home_ here, the logs end up at home_/Logs, while the database is
    // already in place at home_/Marlune.db.
    return {{folders_.documents + "/Marlune.db", "database"},
            {folders_.documents + "/Marlune/Marlune.db", "earlier release"},
            {folders_.caches + "/Download/unit.mp4", "finished download"},
            {folders_.caches + "/Download/Temp/part.mp4", "partial download"},
            {folders_.caches + "/ImageCache/ab12", "picture"},
            {folders_.settings + "/UserDefaults.plist", "remembered user"},
            {folders_.library + "/Logs/marlune.log", "log"},
            {folders_.temporary + "/upload", "temporary"}};
  }

  pf_test::TemporaryFolder root_;
  std::string home_;
  Sandbox::Folders folders_;
};

TEST_F(EarlierHomeMoveTest, EverythingReachesItsNewPlaceAndASecondLaunchDoesNothing) {
  ASSERT_EQ(folders_.documents, home_);  // the data folder is the old home itself
  // The first run moves everything and reports success.
  EXPECT_TRUE(EarlierHomeMove::run(home_, folders_));
  for (const auto& [path, text] : expectedPlaces()) EXPECT_EQ(read(path), text) << path;
  // Only the three old top-level folders must be gone; home_ itself stays, being the new data
  // folder.
  for (const char* old : {"/Documents", "/Library", "/tmp"}) EXPECT_FALSE(std::filesystem::exists(home_ + old)) << old;

  // A change made after the move must survive a second launch: with the old folders gone, the
  // second run still answers true and copies nothing over it.
  write(folders_.documents + "/Marlune.db", "changed since");
  EXPECT_TRUE(EarlierHomeMove::run(home_, folders_));
  EXPECT_EQ(read(folders_.documents + "/Marlune.db"), "changed since");
}

// The settings folder cannot be made (a file has its name): the preferences stay where they were,
// nothing is lost, and once the way is clear the next launch moves them.
TEST_F(EarlierHomeMoveTest, AFailedMoveLosesNothingAndIsTriedAgain) {
  // A file at the settings path blocks making that folder, and an occupied download target blocks
  // that one file; both old copies must stay put.
  write(folders_.settings, "in the way");
  write(folders_.caches + "/Download/unit.mp4", "another file already there");
  EXPECT_FALSE(EarlierHomeMove::run(home_, folders_));
  EXPECT_EQ(read(home_ + "/Library/Preferences/UserDefaults.plist"), "remembered user");
  EXPECT_EQ(read(home_ + "/Library/Caches/Download/unit.mp4"), "finished download");
  // The file already at the destination is not overwritten.
  EXPECT_EQ(read(folders_.caches + "/Download/unit.mp4"), "another file already there");
  // The database needed no move, so the failure elsewhere leaves it untouched.
  EXPECT_EQ(read(folders_.documents + "/Marlune.db"), "database");

  std::filesystem::remove(folders_.settings);
  std::filesystem::remove(folders_.caches + "/Download/unit.mp4");
  // With both obstacles removed, the retry finishes the whole move.
  EXPECT_TRUE(EarlierHomeMove::run(home_, folders_));
  for (const auto& [path, text] : expectedPlaces()) EXPECT_EQ(read(path), text) << path;
}

// The caches on another file system (a tmpfs, another disk): what cannot be renamed there is copied
// whole, then removed from the old home. Fault caught: a move across file systems failing, its
// files left behind at every launch.
TEST_F(EarlierHomeMoveTest, ACacheOnAnotherFileSystemIsCopiedThere) {
  std::string pattern = "/dev/shm/marlune-test-XXXXXX";
  // mkdtemp replaces the X's in place and returns null when the directory cannot be made.
  if (!mkdtemp(pattern.data())) GTEST_SKIP() << "no /dev/shm to put the caches on";
  const std::string other = pattern;
  struct stat here {}, there {};
  // Different device numbers mean a rename from home_ into other cannot work, which is the case
  // under test.
  const bool apart = ::stat(home_.c_str(), &here) == 0 && ::stat(other.c_str(), &there) == 0 && here.st_dev != there.st_dev;
  if (apart) {
    // Only caches and temporary go to the other file system; documents, library and settings stay
    // beside home_.
    folders_.caches = other + "/marlune";
    folders_.temporary = other + "/marlune/tmp";
    EXPECT_TRUE(EarlierHomeMove::run(home_, folders_));
    for (const auto& [path, text] : expectedPlaces()) EXPECT_EQ(read(path), text) << path;
    EXPECT_FALSE(std::filesystem::exists(home_ + "/Library")) << "the old home was emptied";
  }
  // Cleanup comes before the skip because GTEST_SKIP returns from the test.
  std::filesystem::remove_all(other);
  if (!apart) GTEST_SKIP() << "/dev/shm is on the same file system";
}

}  // namespace
