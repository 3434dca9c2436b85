/*
 * Tests FileTool's path helpers, folder creation, deletion, copying, reading and listing against
 * real folders. The fixture points the sandbox home at a fresh temporary folder in SetUp and
 * clears it in TearDown. Paths derived from the home, such as the caches path, therefore start
 * empty in each test. A second folder, work_, holds files the tests make directly with writeFile
 * and check with readFile, without going through FileTool.
 */
#include "core/util/FileTool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TemporaryFolder.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

namespace core {

namespace fs = std::filesystem;
using testing::ElementsAre;

namespace {

// Creates missing parent folders first, so nested paths like "a/b/c/deep.txt" need one call.
// Binary mode keeps bytes such as an embedded zero unchanged.
void writeFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Stream-buffer iterators copy every byte, zeros included. A missing file yields an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// home_ and work_ are separate folders, so files under work_ never show up beneath paths derived
// from the sandbox home.
class FileToolTest : public testing::Test {
 protected:
  void SetUp() override { pf::Sandbox::setHome(home_.path()); }
  // Resetting the home to empty keeps later code from using this test's folder once it is removed.
  void TearDown() override { pf::Sandbox::setHome(""); }

  pf_test::TemporaryFolder home_;
  pf_test::TemporaryFolder work_;
};

// Module folders are created on first request under the caches path. Download is absent until
// getDownloadTmpDir creates Download/Temp. Each getter returns the caches path plus its folder
// name and leaves that folder in place.
TEST_F(FileToolTest, ModuleFoldersAreMadeOnDemand) {
  const std::string caches = FileTool::getCachesPath();
  ASSERT_FALSE(fs::exists(caches + "/Download"));
  EXPECT_EQ(FileTool::getDownloadTmpDir(), caches + "/Download/Temp");
  EXPECT_TRUE(fs::is_directory(caches + "/Download/Temp"));

  struct Case {
    std::string path;
    const char* name;
  };
  for (const Case& c : {Case{FileTool::getCourseResourcePath(), "Course"},
                        Case{FileTool::getMicroBlogResourcePath(), "MicroBlog"},
                        Case{FileTool::getQAResourcePath(), "QuestionAndAnswer"},
                        Case{FileTool::getDownloadDir(), "Download"},
                        Case{FileTool::getResourcePathWithHeader("Pictures").value_or(""), "Pictures"}}) {
    EXPECT_EQ(c.path, caches + "/" + c.name);
    EXPECT_TRUE(fs::is_directory(c.path)) << c.name;
  }
  // Local and caches file paths are the bare name joined onto the caches path.
  EXPECT_EQ(FileTool::getLocalFilePath("a.mp4"), caches + "/a.mp4");
  EXPECT_EQ(FileTool::getCachesFilePath("a.mp4"), caches + "/a.mp4");
}

// Every helper that joins a name onto a folder refuses names that are empty, "." or "..", hold a
// slash, are absolute, or contain a NUL byte. Nothing must appear in the home's Library or beside
// work_.
TEST_F(FileToolTest, RefusesNamesThatWouldLeaveTheirFolder) {
  for (const std::string& name :
       {std::string(), std::string("."), std::string(".."), std::string("../escape"), std::string("a/b"),
        std::string("/etc"), std::string("a\0b", 3)}) {
    EXPECT_FALSE(FileTool::pathInDir(work_.path(), name)) << name;
    EXPECT_FALSE(FileTool::getLocalFilePath(name)) << name;
    EXPECT_FALSE(FileTool::getResourcePathWithHeader(name)) << name;
    EXPECT_FALSE(FileTool::getResourcePath(name)) << name;
    EXPECT_FALSE(FileTool::createDirInThePath(work_.path() + "/inner", name)) << name;
  }
  // A resource name with a parent step is refused as well.
  EXPECT_FALSE(FileTool::getResourceFilePath("../Sample.plist"));
  EXPECT_FALSE(fs::exists(fs::path(home_.path()) / "Library" / "escape"));
  EXPECT_FALSE(fs::exists(work_.file("escape")));

  // Two leading dots inside a longer name such as "..hidden.mp4" are accepted.
  EXPECT_EQ(FileTool::pathInDir(work_.path(), "..hidden.mp4"), work_.file("..hidden.mp4"));
  EXPECT_TRUE(FileTool::createDirInThePath(work_.path(), "made"));
  EXPECT_TRUE(fs::is_directory(work_.file("made")));
}

// fileExistAtPath is true for folders as well as files, while dirExistAtPath is false for a plain
// file, and both are false for an empty path. A missing file has size 0. createDirAtPath succeeds
// again on an existing folder but fails where a file holds the path.
TEST_F(FileToolTest, ExistenceCreationAndSize) {
  writeFile(work_.file("five.txt"), "12345");
  EXPECT_TRUE(FileTool::fileExistAtPath(work_.path()));
  EXPECT_TRUE(FileTool::fileExistAtPath(work_.file("five.txt")));
  EXPECT_FALSE(FileTool::dirExistAtPath(work_.file("five.txt")));
  EXPECT_FALSE(FileTool::fileExistAtPath(""));
  EXPECT_FALSE(FileTool::dirExistAtPath(""));

  EXPECT_EQ(FileTool::fileSizeAtPath(work_.file("five.txt")), 5u);
  EXPECT_EQ(FileTool::fileSizeAtPath(work_.file("missing")), 0u);

  EXPECT_TRUE(FileTool::createDirAtPath(work_.file("a/b/c")));
  EXPECT_TRUE(FileTool::createDirAtPath(work_.file("a/b/c")));
  EXPECT_FALSE(FileTool::createDirAtPath(work_.file("five.txt")));
  EXPECT_FALSE(FileTool::createDirAtPath(""));
}

// Deleting a missing file or folder counts as success, and deleteDir removes a whole tree.
TEST_F(FileToolTest, DeletesFilesAndFolders) {
  EXPECT_TRUE(FileTool::deleteFile(work_.file("missing")));
  EXPECT_TRUE(FileTool::deleteDir(work_.file("missing")));
  writeFile(work_.file("tree/a/b.txt"), "b");
  writeFile(work_.file("single.txt"), "s");
  EXPECT_TRUE(FileTool::deleteFile(work_.file("single.txt")));
  EXPECT_TRUE(FileTool::deleteDir(work_.file("tree")));
  EXPECT_FALSE(fs::exists(work_.file("single.txt")));
  EXPECT_FALSE(fs::exists(work_.file("tree")));
}

// clearDir removes every entry at every depth, empty nested folders included, and keeps the folder
// itself. A missing folder counts as cleared.
TEST_F(FileToolTest, ClearDirEmptiesANestedTreeAndKeepsTheFolder) {
  writeFile(work_.file("top.txt"), "t");
  writeFile(work_.file("a/x.txt"), "x");
  writeFile(work_.file("a/b/c/deep.txt"), "d");
  writeFile(work_.file("a/b/sibling.txt"), "s");
  fs::create_directories(work_.file("empty/inner"));
  EXPECT_TRUE(FileTool::clearDir(work_.path()));
  EXPECT_TRUE(fs::is_directory(work_.path()));
  EXPECT_TRUE(fs::is_empty(work_.path()));
  EXPECT_TRUE(FileTool::clearDir(work_.file("missing")));
}

// copyFileFromPath fails rather than replace an existing target, and both files stay as they were.
// A missing source or an empty path also fails.
TEST_F(FileToolTest, CopyNeverOverwrites) {
  writeFile(work_.file("from.txt"), "new");
  writeFile(work_.file("to.txt"), "old");
  EXPECT_FALSE(FileTool::copyFileFromPath(work_.file("from.txt"), work_.file("to.txt")));
  EXPECT_EQ(readFile(work_.file("from.txt")), "new");
  EXPECT_EQ(readFile(work_.file("to.txt")), "old");

  EXPECT_FALSE(FileTool::copyFileFromPath(work_.file("missing"), work_.file("copy.txt")));
  EXPECT_FALSE(FileTool::copyFileFromPath("", work_.file("copy.txt")));
  EXPECT_FALSE(FileTool::copyFileFromPath(work_.file("from.txt"), ""));

  EXPECT_TRUE(FileTool::copyFileFromPath(work_.file("from.txt"), work_.file("copy.txt")));
  EXPECT_EQ(readFile(work_.file("copy.txt")), "new");

  writeFile(work_.file("dir/sub/f.txt"), "f");
  writeFile(work_.file("other/keep.txt"), "k");
  // Folders copy recursively to a new path. Copying onto an existing folder fails without merging,
  // so other/sub never appears.
  EXPECT_TRUE(FileTool::copyFileFromPath(work_.file("dir"), work_.file("dir2")));
  EXPECT_EQ(readFile(work_.file("dir2/sub/f.txt")), "f");
  EXPECT_FALSE(FileTool::copyFileFromPath(work_.file("dir"), work_.file("other")));
  EXPECT_FALSE(fs::exists(work_.file("other/sub")));
}

// Reading returns the exact bytes, embedded zero included. A missing path returns nothing and logs
// a line that starts with the path, and a folder path also returns nothing.
TEST_F(FileToolTest, ReadsFiles) {
  writeFile(work_.file("data.bin"), std::string("a\0b", 3));
  EXPECT_EQ(FileTool::readDataFromFile(work_.file("data.bin")), (pf::Data{'a', 0, 'b'}));
  pf::Log::Capture log;
  EXPECT_FALSE(FileTool::readDataFromFile(work_.file("missing")));
  EXPECT_TRUE(log.contains(work_.file("missing") + " 不存在！"));
  EXPECT_FALSE(FileTool::readDataFromFile(work_.path()));
}

// getFileListFromDir lists top-level names only. getDirInThePath lists nested folders and
// getFileInThePath lists every entry, folders included, as full paths, all in the lexicographic
// order expected here.
TEST_F(FileToolTest, ListsFlatAndDeep) {
  writeFile(work_.file("report.txt"), "");
  writeFile(work_.file("report2.txt"), "");
  writeFile(work_.file("sub/report.pdf"), "");
  fs::create_directories(work_.file("sub/deeper"));

  EXPECT_THAT(FileTool::getFileListFromDir(work_.path()), ElementsAre("report.txt", "report2.txt", "sub"));
  ASSERT_TRUE(FileTool::getDirInThePath(work_.path()));
  EXPECT_THAT(*FileTool::getDirInThePath(work_.path()), ElementsAre(work_.file("sub"), work_.file("sub/deeper")));
  ASSERT_TRUE(FileTool::getFileInThePath(work_.path()));
  EXPECT_THAT(*FileTool::getFileInThePath(work_.path()),
              ElementsAre(work_.file("report.txt"), work_.file("report2.txt"), work_.file("sub"), work_.file("sub/deeper"),
                          work_.file("sub/report.pdf")));
  // getFilesInDir searches every depth for names whose part before the extension is the given
  // text, so "report" finds report.txt and sub/report.pdf but not report2.txt.
  ASSERT_TRUE(FileTool::getFilesInDir(work_.path(), "report"));
  EXPECT_THAT(*FileTool::getFilesInDir(work_.path(), "report"),
              ElementsAre(work_.file("report.txt"), work_.file("sub/report.pdf")));
  // A pattern that matches nothing gives no list rather than an empty one.
  EXPECT_FALSE(FileTool::getFilesInDir(work_.path(), "absent"));

  // A path that is a file, or is missing, gives no list.
  EXPECT_FALSE(FileTool::getDirInThePath(work_.file("report.txt")));
  EXPECT_FALSE(FileTool::getFileInThePath(work_.file("missing")));
  pf::Log::Capture log;
  // A missing folder gives an empty list and exactly one log line.
  EXPECT_TRUE(FileTool::getFileListFromDir(work_.file("missing")).empty());
  EXPECT_EQ(log.lines().size(), 1u);
}

// Resources resolve inside the main bundle path, set here to the fixtures folder. They need the
// full name with its extension, and absent files give nothing. The bundle path is reset at the
// end.
TEST_F(FileToolTest, FindsBundleResources) {
  const std::string bundle = std::string(MARLUNE_FIXTURES) + "/core/util/bundle";
  pf::Bundle::setMainBundlePath(bundle);
  EXPECT_EQ(FileTool::getResourceFilePath("Sample.plist"), bundle + "/Sample.plist");
  EXPECT_EQ(FileTool::getResourcePath("Sample.plist"), bundle + "/Sample.plist");
  EXPECT_FALSE(FileTool::getResourceFilePath("Sample"));
  EXPECT_FALSE(FileTool::getResourceFilePath("Missing.plist"));
  pf::Bundle::setMainBundlePath("");
}

TEST_F(FileToolTest, FreeSpaceOfTheDocumentsVolume) {
  pf::Log::Capture log;
  // freeSpace must be positive and also log the amount in MiB.
  EXPECT_GT(FileTool::freeSpace(), 0);
  EXPECT_TRUE(log.contains("MiB Free memory available."));
}

}  // namespace

}  // namespace core
