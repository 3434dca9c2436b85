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

// A page's <base> moves where its sheets are looked up, as the layout engine then asks for them (the
// office suite's help names its sheets beside "../../../../"), and never what it may read.
TEST_F(PageResourcesTest, APagesBaseMovesWhereItsSheetsAreLookedUp) {
  std::filesystem::create_directories(root / "lecture" / "unit" / "part");
  write(root / "lecture" / "moved.css", "#p { margin-left: 70px }");
  write(root / "lecture" / "img" / "moved.css", "#p { margin-left: 50px }");
  write(root / "moved.css", "#p { margin-left: 90px }");
  const std::string deep = "file://" + (root / "lecture" / "unit" / "part" / "page.html").string();
  // The unit's pages read what its folder holds.
  pf::PageLimits limits;
  limits.fileRoot = (root / "lecture").string();
  const struct {
    const char* html;
    double left;
  } cases[] = {
      {"<base href='../../'><link rel=stylesheet href='moved.css'>", 70},
      {"<base href='../../'><link type='text/css' href='moved.css' rel='Stylesheet'>", 70},
      {"<base href='../../img/'><style>@import 'moved.css';</style>", 50},
      {"<link rel=stylesheet href='../../moved.css'>", 70},
      {"<link rel=stylesheet href='moved.css'>", 0},
      // A <base> after the sheet does not move it, as in browsers.
      {"<link rel=stylesheet href='moved.css'><base href='../../'>", 0},
      // Outside the unit's folder: not read, wherever the base points.
      {"<base href='../../../'><link rel=stylesheet href='moved.css'>", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    const auto source = pf::PageSource::read(std::string(c.html) + "<body style='margin:0'><p id=p>x</p>", limits);
    auto sheets = pf::PageResources::fetchStyleSheets(deep, source.styleSheetLinks, source.styleSheetTexts, limits,
                                                      "UTF-8", nullptr, source.baseHref);
    pf::PageDocument document(source, deep, std::move(sheets), limits);
    document.layOut(320, 480);
    ASSERT_EQ(document.boxesOf("#p").size(), 1u);
    EXPECT_EQ(document.boxesOf("#p")[0].minX(), c.left);
  }
}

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

// A downloaded unit keeps its sheets and pictures in folders beside its pages ("../_static/logo.svg"):
// with the unit's folder named as the root, a page reads anything within it and still nothing out of
// it, by "..", escapes, an absolute address or a symbolic link. A root that does not hold the page
// widens nothing.
TEST_F(PageResourcesTest, AFilePageReadsWithinTheRootItIsGiven) {
  const auto unit = root / "unit";
  std::filesystem::create_directories(unit / "lecture");
  std::filesystem::create_directories(unit / "_static");
  std::filesystem::create_directories(root / "other");
  write(unit / "_static" / "site.css", "p { color: green }");
  write(unit / "_static" / "logo.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><rect width='40' height='20'/></svg>");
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
      {"..%2F..%2Fsecret.css", false},
      {"../../../../../../../../etc/passwd", false},
      {"file:///etc/passwd", false},
      {"../_static/leak.css", false},
      {"../_static/passwd", false},
  };
  pf::PageLimits withRoot, elsewhere;
  withRoot.fileRoot = unit.string();
  elsewhere.fileRoot = (root / "other").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    const std::string url = pf::PageAddress::resolve(c.reference, unitPage);
    EXPECT_EQ(pf::PageResources::fetchStyleSheets(unitPage, {c.reference}, {}, withRoot, "UTF-8").size(),
              c.readWithRoot ? 1u : 0u);
    EXPECT_EQ(pf::PageResources::fetch(url, unitPage, 1 << 20, withRoot.fileRoot).ok, c.readWithRoot);
    // Without a root, or with one that does not hold the page, only the page's own folder.
    EXPECT_TRUE(pf::PageResources::fetchStyleSheets(unitPage, {c.reference}, {}, {}, "UTF-8").empty());
    EXPECT_TRUE(pf::PageResources::fetchStyleSheets(unitPage, {c.reference}, {}, elsewhere, "UTF-8").empty());
    // A link's file is read by its path as written: an escaped name is a file of the page's folder.
    if (c.reference.find('%') != std::string::npos) continue;
    EXPECT_EQ(pf::PageAddress::mayOpen(url, unitPage, withRoot.fileRoot), c.readWithRoot);
    EXPECT_FALSE(pf::PageAddress::mayOpen(url, unitPage, elsewhere.fileRoot));
  }
  // The logo shows, not its alternative text.
  const std::string logo = "<img src='../_static/logo.svg' alt=Logo>";
  pf::PageDocument shown(pf::PageSource::read(logo), unitPage, {}, withRoot);
  shown.layOut(320, 480);
  const auto wanted = shown.takeWantedPictures();
  ASSERT_EQ(wanted.size(), 1u);
  EXPECT_TRUE(pf::PageResources::fetchPicture(wanted[0], unitPage, withRoot));
  pf::PageDocument refused(pf::PageSource::read(logo), unitPage, {}, elsewhere);
  refused.layOut(320, 480);
  EXPECT_TRUE(refused.takeWantedPictures().empty());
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
// drawn for screens of scale 2; one with only a view box has only proportions of its own.
TEST_F(PageResourcesTest, SvgFilesArePictures) {
  const struct {
    const char* svg;
    double width, height;
    bool ownSize;
  } cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><rect width='40' height='20' fill='#0c0'/></svg>", 40, 20, true},
      {"<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg'><rect width='300' height='150' fill='#0c0'/></svg>", 300, 150, true},
      {"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 30 30'><rect width='30' height='30' fill='#0c0'/></svg>", 150, 150, false},
      {"<svg xmlns='http://www.w3.org/2000/svg' width='60' viewBox='0 0 30 30'><rect width='30' height='30' fill='#0c0'/></svg>", 60, 60, true},
  };
  for (const auto& c : cases) {
    write(root / "lecture" / "img" / "p.svg", c.svg);
    bool ownSize = !c.ownSize;
    const auto image = pf::PageResources::fetchPicture(pf::PageAddress::resolve("img/p.svg", page), page, {}, &ownSize);
    ASSERT_TRUE(image) << c.svg;
    EXPECT_EQ(ownSize, c.ownSize) << c.svg;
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
