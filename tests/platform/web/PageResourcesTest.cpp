#include "platform/web/PageResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/web/PageAddress.h"
#include "platform/web/PageDocument.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// A lecture unpacked in a folder of its own, beside a file it must not read.
class PageResourcesTest : public ::testing::Test {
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

// A page read from disk reads sheets and pictures of its own folder and below only: "..", absolute
// paths, escaped dots and symbolic links do not lead it out, and a <base> does not move the folder.
TEST_F(PageResourcesTest, AFilePageReadsOnlyItsOwnFolderAndBelow) {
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
    const auto sheets = pf::PageResources::fetchStyleSheets(page, {c.reference}, {}, {}, "UTF-8");
    EXPECT_EQ(sheets.size(), c.read ? 1u : 0u);
    EXPECT_EQ(pf::PageResources::fetch(pf::PageAddress::resolve(c.reference, page), page, 1 << 20).ok, c.read);
  }
  // Imports are held to the page's folder too.
  const auto imported = pf::PageResources::fetchStyleSheets(page, {}, {"@import '../secret.css';"}, {}, "UTF-8");
  EXPECT_TRUE(imported.empty());
  // A picture the page may not read fails at once, however the page's base is set.
  for (const std::string html : {"<img id=p src='/etc/passwd' alt=x>", "<img id=p src='../../secret.png' alt=x>",
                                 "<base href='file:///'><img id=p src='etc/passwd' alt=x>"}) {
    pf::PageDocument document(pf::PageSource::read(html), page);
    document.layOut(320, 480);
    EXPECT_TRUE(document.takeWantedPictures().empty()) << html;
    EXPECT_FALSE(document.awaitsPictures()) << html;
  }
  pf::PageDocument own(pf::PageSource::read("<img src='img/p.png'>"), page);
  own.layOut(320, 480);
  EXPECT_EQ(own.takeWantedPictures().size(), 1u);
}

// A link to a place in the page, or to the page itself, is no sheet: the page's own markup is not
// fetched and read as one.
TEST_F(PageResourcesTest, ALinkToThePageItselfIsNoSheet) {
  write(root / "lecture" / "page.html", "<title>x{} p { color: red }</title>");
  const auto sheets = pf::PageResources::fetchStyleSheets(page, {"#top", "page.html", "page.html#top", "own.css"},
                                                          {"@import '#top';"}, {}, "UTF-8");
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets.begin()->second, "p { color: green }");
}

// A sheet left out to a bound (their count, import depth, bytes) is said, so the page can say it is
// cut; one that cannot be read is no bound's doing.
TEST_F(PageResourcesTest, SheetsLeftOutToTheBoundsAreSaid) {
  pf::PageLimits limits;
  limits.maxStyleSheets = 2;
  limits.maxStyleBytes = 100;
  limits.maxImportDepth = 1;
  write(root / "lecture" / "full.css", std::string(100, ' '));
  write(root / "lecture" / "deep.css", "@import 'own.css';");
  const struct {
    const char* what;
    std::vector<std::string> links;
    std::vector<std::string> pageSheets;
    std::size_t read;
    bool leftOut;
  } cases[] = {
      {"within the bounds", {"own.css", "img/own.css"}, {}, 2, false},
      {"a sheet that cannot be read", {"own.css", "missing.css"}, {}, 1, false},
      {"one past the count", {"own.css", "img/own.css", "deep.css"}, {}, 2, true},
      {"a sheet after one of all the bytes", {"full.css", "own.css"}, {}, 1, true},
      {"a sheet past the page's own bytes", {"own.css"}, {std::string(100, ' ')}, 0, true},
      {"an import past the depth", {}, {"@import 'deep.css';"}, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool leftOut = false;
    const auto sheets = pf::PageResources::fetchStyleSheets(page, c.links, c.pageSheets, limits, "UTF-8", &leftOut);
    EXPECT_EQ(sheets.size(), c.read);
    EXPECT_EQ(leftOut, c.leftOut);
  }
}

// An SVG file shows as a picture of the size it names (browsers' 300 by 150 when it names none),
// drawn for screens of scale 2.
TEST_F(PageResourcesTest, SvgFilesArePictures) {
  const struct {
    const char* svg;
    double width, height;
  } cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><rect width='40' height='20' fill='#0c0'/></svg>", 40, 20},
      {"<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg'><rect width='300' height='150' fill='#0c0'/></svg>", 300, 150},
  };
  for (const auto& c : cases) {
    write(root / "lecture" / "img" / "p.svg", c.svg);
    const auto image = pf::PageResources::fetchPicture(pf::PageAddress::resolve("img/p.svg", page), page, {});
    ASSERT_TRUE(image) << c.svg;
    EXPECT_EQ(image->size().width, c.width);
    EXPECT_EQ(image->size().height, c.height);
    EXPECT_EQ(image->scale(), 2);
    const auto pixel = image->bitmap()->pixel(4, 4);
    EXPECT_TRUE(pixel.green > 150 && pixel.red < 60 && pixel.alpha == 255) << c.svg;
  }
  write(root / "lecture" / "img" / "p.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect");
  EXPECT_FALSE(pf::PageResources::fetchPicture(pf::PageAddress::resolve("img/p.svg", page), page, {}));
}

}  // namespace
