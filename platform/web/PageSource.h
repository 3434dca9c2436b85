#pragma once
// A page's text (UTF-8, as PageEncoding reads its bytes) read into what the renderer may be given:
// recovered from broken markup, with the page's title, its body's markup as written and the style
// sheets it links, and cut to the page bounds (nesting depth, element count, attribute size, table
// spans) so that whatever the bytes hold, the layout engine sees a bounded, well-formed, UTF-8
// document without script. Any thread.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/web/PageLayoutBudget.h"
#include "platform/web/PageStyleText.h"

namespace pf {

struct PageLimits {
  // Deeper elements are dropped with their content; what follows them stays.
  int maxDepth = 64;
  // Tables inside this many tables are laid out as blocks, their content kept: each table lays its
  // content out again, so each table nested in another doubles the time its content's layout takes.
  int maxTableDepth = 8;
  // Elements past this many are dropped. With the words below it keeps a page within about 100 MB
  // and the drawing of a screen of it within a few tens of milliseconds (the layout engine visits
  // every child of a block to draw any of them).
  std::size_t maxElements = 50000;
  // Words of text (a CJK character is one, as lines break between them): the layout engine makes a
  // box of each word and each space. Text past it is dropped.
  std::size_t maxWords = 60000;
  // Words directly inside one element: the layout engine draws any part of an element by visiting
  // all its boxes, so one paragraph of very many words is slow to draw at every scroll. Its text
  // past this is dropped.
  std::size_t maxWordsPerElement = 8000;
  // Bytes of one word (text between spaces; a CJK character is a word of its own): the layout engine
  // measures and draws a word whole, in memory about a hundred times its size. The rest of a longer
  // word is dropped.
  std::size_t maxWordBytes = 64 << 10;
  // Bytes of the page's text together: the words above at their usual length make far less, words
  // at their longest far more, which the engine takes seconds to lay out. Text past it is dropped.
  std::size_t maxTextBytes = 1 << 20;
  // Longer attribute values are dropped.
  std::size_t maxAttributeBytes = 16 << 10;
  // Attributes of one element past this many are dropped before the markup is parsed, whose cost
  // grows with the square of one element's attributes.
  std::size_t maxAttributes = 64;
  // Larger column and row spans are cut to this.
  int maxSpan = 64;
  // Linked and embedded style sheets taken, in document order (imports counted too; an empty
  // <style> is none). Pages of site builders link 20 to 40; their bytes are bounded below.
  std::size_t maxStyleSheets = 64;
  // The text of all style sheets of a page together (selectors are matched against every element):
  // sheets past it are left out.
  std::size_t maxStyleBytes = 256 << 10;
  // Imports inside imports followed this deep.
  int maxImportDepth = 3;
  // Pictures fetched for one page; later ones keep their box unfilled.
  std::size_t maxPictures = 64;
  // A page read from disk reads sheets, pictures and linked pages within this folder when it holds
  // the page (a downloaded unit keeps them in folders beside its pages); otherwise, and when empty,
  // only within the page's own folder. Never through ".." or a symbolic link out of it.
  std::string fileRoot;
  // One style sheet's or picture's bytes.
  std::size_t maxResourceBytes = 4 << 20;
  // CPU seconds matching the page's rules as it is read may take, and one layout of it
  // (PageLayoutBudget): elements past it are left out.
  double layoutSeconds = 3;
  // Work units the reading may spend, and each layout (PageLayoutBudget::spend): the same bound on
  // every machine, far past what a page of the bounds above needs.
  std::uint64_t maxWork = PageLayoutBudget::kDefaultWork;
  // Bytes the reading may make (style text, values put in place, generated content): past it, what
  // is left is left out.
  std::size_t maxReadingBytes = PageLayoutBudget::kDefaultBytes;
};

struct PageSource {
  // `flippedDetails` numbers the <details> elements (in the order of the markup) shown open when the
  // markup has them closed and closed when it has them open: those a reader tapped.
  static PageSource read(const std::string& bytes, const PageLimits& limits = {},
                         const std::set<std::size_t>& flippedDetails = {});

  // The page's head and the first `bodyBytes` of its body, read as above: what its first screen
  // shows, while the whole is made. It is not marked cut short, as the rest follows.
  static PageSource readFirstPart(const std::string& text, std::size_t bodyBytes, const PageLimits& limits = {});

  // The attribute of a <details> element's summary that holds its number.
  static constexpr char kDetailsAttribute[] = "data-page-details";

  // The bounded document, serialized again for the layout engine.
  std::string html;
  std::string title;
  // The body's children as written (before the bounds are applied).
  std::string bodyHtml;
  // Addresses of <link rel="stylesheet"> as written, in order.
  std::vector<std::string> styleSheetLinks;
  // The first <base href> as written, when it comes before the page's sheets (which it then moves, as
  // the layout engine reads them); empty otherwise.
  std::string baseHref;
  // The text of the page's <style> elements, for the sheets they import.
  std::vector<std::string> styleSheetTexts;
  // A <meta name="viewport"> width in CSS pixels; 0 when none, -1 for "device-width".
  int viewportWidth = 0;
  // What its <style> elements and style attributes declare of custom properties; their text is
  // made what the layout engine reads right (PageStyleText).
  PageStyleText::CustomProperties customProperties;
  // The page's inline <svg> elements, each an SVG document of its own that a picture element of the
  // page names by inlinePictureAddress(index).
  struct InlinePicture {
    // Empty past the bounds (count and size of pictures): the picture keeps its box unfilled.
    std::string svg;
    // The size it is drawn at, in CSS pixels: its box's, or its view box's for one that takes its
    // container's width (its picture element is then scaled to that width).
    int width = 0;
    int height = 0;
    // Sized in the font's units (em, rem, ex): drawn again at the size its box takes in the layout.
    bool sizedByFont = false;
  };
  std::vector<InlinePicture> inlinePictures;
  static std::string inlinePictureAddress(std::size_t index);
  // The words of a text as the bounds count them (a CJK character is one).
  static std::size_t wordsOf(const std::string& text);
  // Something was cut to the bounds.
  bool bounded = false;
  // What the reading's passes over the text spent of the page's budget; its document carries it on.
  PageLayoutBudget::TextSpent textSpent;
  // Part of the page's content was left out (elements past the count or the depth, text past the
  // words, style sheets past their count or bytes): the page says so at its end.
  bool cutShort = false;
};

}  // namespace pf
