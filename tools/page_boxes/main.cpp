// marlune-page-boxes PAGE.html --width W [--height H] [--json OUT.json] [--png OUT.png [--png-top Y]
//                    [--png-height H]] [--bands] [--ink] [--root DIR]
// Reads a page file as the web view reads one from disk (its encoding, its linked sheets and its
// pictures beside it, or anywhere within the folder --root names when it holds the page), lays it out at the width and writes JSON of the page's size, encoding, text,
// the boxes of its elements and words (PageDocument::laidOutBoxes), the pictures it fetched and
// whether each was shown, with --bands a digest of every 1000 rows of the page's pixels, with --ink
// whether each word's box holds ink in the page's picture, and optionally the page drawn at scale 1
// from row Y. The JSON goes to standard output when no file is named.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Md5.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageContext.h"
#include "platform/web/PageDocument.h"
#include "platform/web/PageEncoding.h"
#include "platform/web/PageResources.h"

using namespace pf;

namespace {

// As the web view's bound on a page's bytes.
constexpr std::size_t kPageBoxesMaxBytes = 8u << 20;
// Rows of the page each digest of its pixels covers.
constexpr double kPageBoxesBand = 1000;
// Pixels of a word's box that differ from its first by more than this in a colour hold ink: text in a
// light colour still does, a flat background or the edge of a gradient does not.
constexpr int kPageBoxesInkStep = 24;
// Rows of a page looked through for ink; the words of a page taller are unknown below them.
constexpr double kPageBoxesInkRows = 200000;

struct Options {
  std::string page;
  int width = 320;
  int height = 800;
  std::string json;
  std::string png;
  double pngTop = 0;
  // A picture is for looking at, and Cairo's surfaces end at 32767 rows.
  double pngHeight = 32000;
  bool bands = false;
  bool ink = false;
  // PageLimits::fileRoot.
  std::string root;
};

[[noreturn]] void usage(const char* program) {
  std::fprintf(stderr, "usage: %s PAGE.html --width W [--height H] [--json OUT.json] [--png OUT.png [--png-top Y] "
               "[--png-height H]] [--bands] [--ink] [--root DIR]\n", program);
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--width" && hasValue) options.width = std::atoi(argv[++i]);
    else if (arg == "--height" && hasValue) options.height = std::atoi(argv[++i]);
    else if (arg == "--json" && hasValue) options.json = argv[++i];
    else if (arg == "--png" && hasValue) options.png = argv[++i];
    else if (arg == "--png-top" && hasValue) options.pngTop = std::max(0, std::atoi(argv[++i]));
    else if (arg == "--png-height" && hasValue) options.pngHeight = std::clamp(std::atoi(argv[++i]), 1, 32000);
    else if (arg == "--bands") options.bands = true;
    else if (arg == "--ink") options.ink = true;
    else if (arg == "--root" && hasValue) options.root = argv[++i];
    else if (options.page.empty() && arg.rfind("--", 0) != 0) options.page = arg;
    else usage(argv[0]);
  }
  if (options.page.empty() || options.width < 1 || options.height < 1) usage(argv[0]);
  return options;
}

std::string absoluteFileUrl(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string url = "file://" + std::string(real ? real : path.c_str());
  std::free(real);
  return url;
}

// The page's sheets first, as the web view holds the first layout for them, then its pictures,
// each layout of a picture's arrival done again as the view does once all have come.
// Each picture fetched, and whether it came (a picture that did not shows its alternative text).
using PageBoxesPictures = std::map<std::string, bool>;

std::unique_ptr<PageDocument> laidOut(const PageSource& source, const std::string& url, const std::string& encoding,
                                      const Options& options, PageBoxesPictures& pictures) {
  PageLimits limits;
  limits.fileRoot = options.root;
  bool sheetsLeftOut = false;
  auto sheets = PageResources::fetchStyleSheets(url, source.styleSheetLinks, source.styleSheetTexts, limits, encoding,
                                                &sheetsLeftOut, source.baseHref);
  PageSource marked = source;
  if (sheetsLeftOut) marked.cutShort = true;
  auto document = std::make_unique<PageDocument>(marked, url, std::move(sheets), limits);
  document->layOut(options.width, options.height);
  for (int round = 0; round < 4 && document->awaitsPictures(); ++round) {
    for (const auto& wanted : document->takeWantedPictures()) {
      bool ownSize = true;
      auto picture = PageResources::fetchPicture(wanted, url, limits, &ownSize);
      pictures[wanted] = picture != nullptr;
      document->setPicture(wanted, std::move(picture), ownSize);
    }
    document->layOut(options.width, options.height);
  }
  return document;
}

std::vector<std::optional<bool>> inkOf(const PageDocument& document, const std::vector<Rect>& boxes);

// A build from before the page gave its boxes (compared with another only by its pictures) writes none.
template <typename Document>
nlohmann::json boxesOf(const Document& document, bool ink) {
  nlohmann::json elements = nlohmann::json::array(), words = nlohmann::json::array();
  if constexpr (requires { document.laidOutBoxes(); }) {
    auto rect = [](const Rect& box) { return nlohmann::json::array({box.minX(), box.minY(), box.width(), box.height()}); };
    std::vector<Rect> wordBoxes;
    for (const auto& box : document.laidOutBoxes()) {
      if (box.word.empty()) elements.push_back({{"path", box.path}, {"inline", box.inlineLevel}, {"box", rect(box.box)}});
      else words.push_back({{"path", box.path}, {"word", box.word}, {"box", rect(box.box)}});
      if (!box.word.empty()) wordBoxes.push_back(box.box);
      if constexpr (requires { box.part; }) {
        if (!box.word.empty() && box.part) words.back()["part"] = true;
      }
    }
    if (ink) {
      const auto inked = inkOf(document, wordBoxes);
      for (std::size_t i = 0; i < inked.size(); ++i) {
        if (inked[i]) words[i]["ink"] = *inked[i];
      }
    }
  }
  return {{"elements", std::move(elements)}, {"words", std::move(words)}};
}

// The page drawn at scale 1 from `top`, `height` rows at most; nullptr past the pixel budget.
std::shared_ptr<Image> pictureOf(const PageDocument& document, double top, double height) {
  const Size size = document.size();
  const double width = std::max(1.0, std::ceil(size.width));
  const Size drawn(width, std::clamp(std::min(height, std::ceil(size.height) - top), 1.0,
                                     std::floor(double(Bitmap::kMaxPixels) / width)));
  auto canvas = ImageContext::create(drawn, true, 1);
  if (!canvas) return nullptr;
  GraphicsContext& context = canvas->context();
  context.setFillColor(Color::white());
  context.fillRect({0, 0, drawn.width, drawn.height});
  context.translate(0, -top);
  document.draw(context, {0, top, drawn.width, drawn.height});
  return canvas->image();
}

bool writePicture(const PageDocument& document, const Options& options) {
  const auto image = pictureOf(document, options.pngTop, options.pngHeight);
  const auto png = image ? image->pngData() : std::nullopt;
  if (!png) return false;
  std::ofstream out(options.png, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png->data()), static_cast<long>(png->size()));
  return static_cast<bool>(out);
}

// The whole pixels a box covers, clipped to the page; empty where none.
struct PageBoxesArea {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
};

// The box's state while the page's bands are looked through: its first pixel, and whether another differs.
struct PageBoxesInk {
  PageBoxesArea area;
  bool seen = false;
  bool ink = false;
  std::array<std::uint8_t, 3> first{};
};

void lookForInk(const Bitmap& pixels, int bandTop, PageBoxesInk& word) {
  const int top = std::max(word.area.top, bandTop), bottom = std::min(word.area.bottom, bandTop + pixels.height());
  const int right = std::min(word.area.right, pixels.width());
  for (int y = top; y < bottom && !word.ink; ++y) {
    const std::uint8_t* row = pixels.data() + std::size_t(y - bandTop) * pixels.stride();
    for (int x = word.area.left; x < right; ++x) {
      const std::uint8_t* pixel = row + std::size_t(x) * 4;
      if (!word.seen) {
        word.seen = true;
        std::copy(pixel, pixel + 3, word.first.begin());
        continue;
      }
      for (int c = 0; c < 3; ++c) {
        if (std::abs(int(pixel[c]) - int(word.first[c])) > kPageBoxesInkStep) word.ink = true;
      }
      if (word.ink) break;
    }
  }
}

// Whether each box holds ink in the page's picture: pixels of more than one colour (a word drawn in
// the colour of what is behind it, clipped away or covered shows none). A box off the page holds
// none; one thinner than a pixel, or below the rows looked at, is unknown (nullopt). The page is drawn
// band by band: the loop is bounded by kPageBoxesInkRows and each box by its own pixels.
std::vector<std::optional<bool>> inkOf(const PageDocument& document, const std::vector<Rect>& boxes) {
  const Size size = document.size();
  const int width = int(std::max(1.0, std::ceil(size.width)));
  const int rows = int(std::min(std::ceil(size.height), kPageBoxesInkRows));
  std::vector<std::optional<bool>> ink(boxes.size());
  std::vector<PageBoxesInk> words(boxes.size());
  std::vector<std::vector<std::size_t>> byBand(std::size_t(std::ceil(rows / kPageBoxesBand)));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Rect& box = boxes[i];
    if (box.width() < 1 || box.height() < 1) continue;
    if (box.maxX() <= 0 || box.minX() >= width || box.maxY() <= 0 || box.minY() >= std::ceil(size.height)) {
      ink[i] = false;
      continue;
    }
    // Its rows past those looked through are not drawn: whether it has ink is unknown.
    if (rows < std::ceil(size.height) && box.maxY() > rows) continue;
    PageBoxesArea& area = words[i].area;
    area = {std::max(0, int(std::ceil(box.minX()))), std::max(0, int(std::ceil(box.minY()))),
            std::min(width, int(std::floor(box.maxX()))), std::min(rows, int(std::floor(box.maxY())))};
    if (area.empty()) continue;
    for (int band = area.top / int(kPageBoxesBand); band * kPageBoxesBand < area.bottom; ++band)
      byBand[std::size_t(band)].push_back(i);
  }
  for (std::size_t band = 0; band < byBand.size(); ++band) {
    if (byBand[band].empty()) continue;
    const int top = int(band * kPageBoxesBand);
    const auto image = pictureOf(document, top, kPageBoxesBand);
    if (!image || !image->bitmap()) continue;
    for (const std::size_t i : byBand[band]) {
      if (!words[i].ink) lookForInk(*image->bitmap(), top, words[i]);
    }
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (words[i].seen) ink[i] = words[i].ink;
  }
  return ink;
}

// A digest of each band of the whole page's pixels: two builds that draw a page alike give the same,
// and the first that differs says where to look.
nlohmann::json pictureBands(const PageDocument& document) {
  nlohmann::json bands = nlohmann::json::array();
  const double height = std::ceil(document.size().height);
  for (double top = 0; top < height; top += kPageBoxesBand) {
    const auto image = pictureOf(document, top, kPageBoxesBand);
    if (!image) {
      bands.push_back("");
      continue;
    }
    const Bitmap& pixels = *image->bitmap();
    bands.push_back(md5::hex(md5::digest(
        std::span<const std::uint8_t>(pixels.data(), std::size_t(pixels.stride()) * pixels.height()))));
  }
  return bands;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  const auto file = PageResources::readLocalFile(options.page, kPageBoxesMaxBytes);
  if (file.errorCode != 0) {
    std::fprintf(stderr, "%s: %s\n", options.page.c_str(), file.description.c_str());
    return 1;
  }
  const auto decoded = PageEncoding::decodePage(file.bytes, "");
  const std::string url = absoluteFileUrl(options.page);
  PageBoxesPictures pictures;
  const auto document = laidOut(PageSource::read(decoded.text), url, decoded.encoding, options, pictures);

  const Size size = document->size();
  nlohmann::json out = boxesOf(*document, options.ink);
  out["pictures"] = nlohmann::json::array();
  for (const auto& [pictureUrl, shown] : pictures) out["pictures"].push_back({{"url", pictureUrl}, {"shown", shown}});
  out["width"] = size.width;
  out["height"] = size.height;
  out["encoding"] = decoded.encoding;
  out["cutShort"] = document->cutShort();
  out["text"] = document->text();
  if (options.bands) out["pictureBands"] = pictureBands(*document);
  if (!options.png.empty() && !writePicture(*document, options)) {
    std::fprintf(stderr, "%s: the picture could not be written to %s\n", options.page.c_str(), options.png.c_str());
    return 1;
  }
  const std::string json = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (options.json.empty()) {
    std::puts(json.c_str());
  } else {
    std::ofstream(options.json, std::ios::binary) << json << '\n';
  }
  return 0;
}
