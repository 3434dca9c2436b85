#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/graphics/Image.h"
#include "platform/web/PageDocument.h"
#include "platform/web/PageResources.h"

namespace {

const std::filesystem::path kChromiumPages = std::filesystem::path(MARLUNE_FIXTURES) / "platform" / "web";

std::string chromiumPageFile(const std::string& name) {
  std::ifstream in(kChromiumPages / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Where the layout engine still lays out otherwise than Chromium, and why.
const std::set<std::string> kChromiumKnownDifferences = {
    // The engine's table layout takes a cell's CSS width as its border box (80 pixels wide, not 97),
    // and shares the rest of the table's width among auto columns by a rule of its own rather than in
    // proportion to their content (72 and 330 pixels, not 126 and 256).
    "table.html#fixed",
    "table.html#stage",
    "table.html#point",
    // The engine measures each word and space in whole pixels: a line of code of 43 characters and 11
    // spaces gains 3 to 6 pixels over Chromium's (the size of its font is Chromium's).
    "css.html#inline-code",
    "mono.html#line",
};

// The pages Chromium laid out (tools/web_boxes/record.py), laid out here at the same width with the
// same sheets and pictures: every marked element's border box within 2 CSS pixels of Chromium's in x
// and width, and within one line height in y (the fonts' metrics differ a little); a picture's height
// within a pixel (the engine sizes boxes in whole pixels).
TEST(ChromiumLayoutTest, MarkedBoxesMatchChromiumWithinTheTolerance) {
  const auto recorded = nlohmann::json::parse(chromiumPageFile("chromium_boxes.json"));
  ASSERT_GE(recorded.size(), 5u);
  const std::string sheetUrl = "file://" + (kChromiumPages / "lecture.css").string();
  const std::string diagram = chromiumPageFile("diagram.png");
  for (const auto& [name, page] : recorded.items()) {
    SCOPED_TRACE(name);
    const std::string url = "file://" + (kChromiumPages / name).string();
    pf::PageDocument document(pf::PageSource::read(chromiumPageFile(name)), url,
                              {{sheetUrl, chromiumPageFile("lecture.css")}});
    const int width = page["width"];
    document.layOut(width, 800);
    // SVG files as the web view fetches them, any other picture as the diagram.
    for (const auto& wanted : document.takeWantedPictures())
      document.setPicture(wanted, wanted.ends_with(".svg")
                                      ? pf::PageResources::fetchPicture(wanted, url, {})
                                      : pf::Image::withData({reinterpret_cast<const std::uint8_t*>(diagram.data()),
                                                             diagram.size()}));
    document.layOut(width, 800);
    for (const auto& box : page["boxes"]) {
      const std::string id = box["id"];
      const auto ours = document.boxesOf("#" + id);
      ASSERT_EQ(ours.size(), 1u) << id;
      const pf::Rect& at = ours[0];
      if (kChromiumKnownDifferences.count(name + "#" + id)) continue;
      const double x = box["x"], y = box["y"], w = box["width"], lineHeight = box["lineHeight"];
      EXPECT_LE(std::abs(at.minX() - x), 2) << id << " x " << at.minX() << " against " << x;
      EXPECT_LE(std::abs(at.width() - w), 2) << id << " width " << at.width() << " against " << w;
      EXPECT_LE(std::abs(at.minY() - y), lineHeight) << id << " y " << at.minY() << " against " << y;
      if (!document.boxesOf("img#" + id).empty())
        EXPECT_LE(std::abs(at.height() - double(box["height"])), 1) << id << " height " << at.height();
    }
  }
}

}  // namespace
