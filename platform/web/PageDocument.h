#pragma once
// A page laid out and drawn as a browser does: the bounded source (PageSource) given to the layout
// engine with our user-agent sheet, the style sheets fetched for it and the pictures that have
// arrived. Lengths are CSS pixels; the page draws into a drawing context in that space (a caller
// scales it). Pictures the page wants are listed for the caller to fetch, and the page lays out again
// when one arrives. One thread at a time: a web view makes and lays it out on a worker and hands it
// to the main thread to draw and ask, one holder at a time.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Rect.h"
#include "platform/web/PageSource.h"

namespace pf {

class GraphicsContext;
class Image;

class PageDocument {
 public:
  // Said at the end of a page whose content was cut to the bounds or left out of a layout past its time.
  static constexpr char kCutShortNote[] = "页面内容过多，部分内容无法显示。";

  // `styleSheets` maps the addresses of linked and imported sheets to their text.
  PageDocument(const PageSource& source, const std::string& baseUrl,
               std::map<std::string, std::string> styleSheets = {}, const PageLimits& limits = {});
  ~PageDocument();
  PageDocument(const PageDocument&) = delete;
  PageDocument& operator=(const PageDocument&) = delete;

  // Lays the page out at the width (CSS pixels); the viewport's height is what media queries see.
  // Within the layout time of the limits: past it, what was not laid out is left out.
  void layOut(int width, int viewportHeight);
  // Part of the page is not shown: its source was cut to the bounds, its reading left out elements
  // it had no time to style or generated content past its words, or its last layout left out
  // elements it had no time for. The note (kCutShortNote) then ends the page: its size, drawing and text include it.
  bool cutShort() const;
  int width() const;
  // The page's full size after layout.
  Size size() const;
  // Draws what lies in the clip (page space) at the context's current transform.
  void draw(GraphicsContext& context, const Rect& clip) const;

  // The address of the link under the point, as written.
  std::optional<std::string> linkAt(Point point) const;
  // The number of the <details> whose summary lies under the point (PageSource::read flips it).
  std::optional<std::size_t> detailsAt(Point point) const;
  // The top of the element a fragment names (its id, or an anchor's name).
  std::optional<double> fragmentTop(const std::string& fragment) const;
  // The border boxes of the elements the CSS selector matches, in page space.
  std::vector<Rect> boxesOf(const std::string& selector) const;
  // The page's text as laid out (white space collapsed), for reading and tests.
  std::string text() const;

  // An element shown, or a word of its text, where the layout put it: for comparing the layout with a
  // browser's (tools/page_boxes).
  struct LaidOutBox {
    // The tags from the root, each with its place among its parent's children of that tag counted
    // from 0, shown or not ("html[0]/body[0]/div[1]/p[0]"); a table's <tbody> is left out, its rows counted as the
    // table's, since a browser makes one where the markup has none.
    std::string path;
    // The word; empty for an element.
    std::string word;
    bool inlineLevel = false;
    // Its border box (a word's own box) in page space.
    Rect box;
    // A word broken over lines is a box on each, all with the whole word: the further ones are its parts.
    bool part = false;
  };
  std::vector<LaidOutBox> laidOutBoxes() const;

  // Addresses of pictures the page wants that no one has fetched yet; each is listed once.
  std::vector<std::string> takeWantedPictures();
  // A fetched picture, or nullptr when it failed: its box stays and shows its alternative text. The
  // caller lays the page out again. Without a size of its own (an SVG file naming neither width nor
  // height) its size is only its proportions: its box takes the width of what holds it.
  void setPicture(const std::string& url, std::shared_ptr<const Image> image, bool ownSize = true);
  // Pictures the page may still get.
  bool awaitsPictures() const;

 private:
  // The page's inline pictures drawn once it is read, each in the font of its place in the page.
  void drawInlinePictures(const std::vector<PageSource::InlinePicture>& pictures);
  // Those sized in the font's units drawn again at their boxes' size once laid out, so their pixels
  // are the page's own and not scaled to the box (which blurs them).
  void drawFontSizedPictures();
  void drawNote(GraphicsContext& context) const;
  std::optional<std::string> attributeAt(Point point, std::string_view tag, const char* attribute) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pf
