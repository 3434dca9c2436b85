// Which files a page read from disk may fetch and open: the engine asks our scheme for every file,
// and these rules answer it.
#include "platform/web/PageAddress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TemporaryFolder.h"

namespace page_address_test {

// A lecture unpacked in a folder of its own, beside a file it must not read.
class PageAddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = scratch.path();
    std::filesystem::create_directories(root / "lecture" / "img");
    write(root / "secret.css", "p { color: red }");
    write(root / "lecture" / "own.css", "p { color: green }");
    write(root / "lecture" / "img" / "own.css", "p { color: blue }");
    // A link inside the folder that leads out of it.
    std::filesystem::create_symlink(root / "secret.css", root / "lecture" / "leak.css");
    page = "file://" + (root / "lecture" / "page.html").string();
  }
  static void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

  const pf_test::TemporaryFolder scratch;
  std::filesystem::path root;
  std::string page;
};

// "..", absolute paths, escaped dots and symbolic links do not lead a file page out of its folder; a
// page from the network never reads a file.
TEST_F(PageAddressTest, AFilePageFetchesOnlyItsOwnFolderAndBelow) {
  const struct {
    std::string reference;
    bool read;
  } cases[] = {
      {"own.css", true},
      {"img/own.css", true},
      {"img/../own.css", true},
      {"../secret.css", false},
      {"img/../../secret.css", false},
      {"..%2Fsecret.css", false},
      {"file://" + (root / "secret.css").string(), false},
      {"file:///etc/passwd", false},
      {"leak.css", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    const std::string url = pf::PageAddress::resolve(c.reference, page);
    EXPECT_EQ(pf::PageAddress::mayFetch(url, page), c.read);
    EXPECT_FALSE(pf::PageAddress::mayFetch(url, "http://127.0.0.1/lecture/page.html"));
  }
  EXPECT_TRUE(pf::PageAddress::mayFetch("http://127.0.0.1/a.css", page));
}

// A downloaded unit keeps its sheets and pictures in folders beside its pages ("../_static/logo.svg"):
// with the unit's folder as the root a page reads anything within it and still nothing out of it; a
// root that does not hold the page widens nothing.
TEST_F(PageAddressTest, AFilePageReadsWithinTheRootItIsGiven) {
  const auto unit = root / "unit";
  std::filesystem::create_directories(unit / "lecture");
  std::filesystem::create_directories(unit / "_static");
  std::filesystem::create_directories(root / "other");
  write(unit / "_static" / "site.css", "p { color: green }");
  std::filesystem::create_symlink(root / "secret.css", unit / "_static" / "leak.css");
  std::filesystem::create_symlink("/etc/passwd", unit / "_static" / "passwd");
  const std::string unitPage = "file://" + (unit / "lecture" / "page.html").string();
  const struct {
    std::string reference;
    bool readWithRoot;
  } cases[] = {
      {"../_static/site.css", true},
      {"../lecture/../_static/site.css", true},
      {"file://" + (unit / "_static" / "site.css").string(), true},
      {"../../secret.css", false},
      {"../../../../../../../../etc/passwd", false},
      {"file:///etc/passwd", false},
      {"../_static/leak.css", false},
      {"../_static/passwd", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    const std::string url = pf::PageAddress::resolve(c.reference, unitPage);
    EXPECT_EQ(pf::PageAddress::mayFetch(url, unitPage, unit.string()), c.readWithRoot);
    EXPECT_EQ(pf::PageAddress::mayOpen(url, unitPage, unit.string()), c.readWithRoot);
    EXPECT_FALSE(pf::PageAddress::mayFetch(url, unitPage));
    EXPECT_FALSE(pf::PageAddress::mayFetch(url, unitPage, (root / "other").string()));
    EXPECT_FALSE(pf::PageAddress::mayOpen(url, unitPage, (root / "other").string()));
  }
}

}  // namespace page_address_test
