// marlune-page-boxes PAGE.html --width W [--height H] [--json OUT.json] [--png OUT.png]
// Reads a page file as the web view reads one from disk (its encoding, its linked sheets and its
// pictures beside it), lays it out at the width and writes JSON of the page's size, encoding, text,
// the boxes of its elements and words (PageDocument::laidOutBoxes), and optionally the page drawn at
// scale 1. The JSON goes to standard output when no file is named.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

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
// Taller pages are drawn to this height, or to the bitmaps' budget of pixels: a picture is for looking
// at, and Cairo's surfaces end at 32767.
constexpr double kPageBoxesMaxPictureHeight = 32000;

struct Options {
  std::string page;
  int width = 320;
  int height = 800;
  std::string json;
  std::string png;
};

[[noreturn]] void usage(const char* program) {
  std::fprintf(stderr, "usage: %s PAGE.html --width W [--height H] [--json OUT.json] [--png OUT.png]\n", program);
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
std::unique_ptr<PageDocument> laidOut(const PageSource& source, const std::string& url, const std::string& encoding,
                                      const Options& options) {
  const PageLimits limits;
  bool sheetsLeftOut = false;
  auto sheets = PageResources::fetchStyleSheets(url, source.styleSheetLinks, source.styleSheetTexts, limits, encoding,
                                                &sheetsLeftOut);
  PageSource marked = source;
  if (sheetsLeftOut) marked.cutShort = true;
  auto document = std::make_unique<PageDocument>(marked, url, std::move(sheets), limits);
  document->layOut(options.width, options.height);
  for (int round = 0; round < 4 && document->awaitsPictures(); ++round) {
    for (const auto& wanted : document->takeWantedPictures())
      document->setPicture(wanted, PageResources::fetchPicture(wanted, url, limits));
    document->layOut(options.width, options.height);
  }
  return document;
}

// A build from before the page gave its boxes (compared with another only by its pictures) writes none.
template <typename Document>
nlohmann::json boxesOf(const Document& document) {
  nlohmann::json elements = nlohmann::json::array(), words = nlohmann::json::array();
  if constexpr (requires { document.laidOutBoxes(); }) {
    auto rect = [](const Rect& box) { return nlohmann::json::array({box.minX(), box.minY(), box.width(), box.height()}); };
    for (const auto& box : document.laidOutBoxes()) {
      if (box.word.empty()) elements.push_back({{"path", box.path}, {"inline", box.inlineLevel}, {"box", rect(box.box)}});
      else words.push_back({{"path", box.path}, {"word", box.word}, {"box", rect(box.box)}});
    }
  }
  return {{"elements", std::move(elements)}, {"words", std::move(words)}};
}

bool writePicture(const PageDocument& document, const std::string& path) {
  const Size size = document.size();
  const double width = std::max(1.0, size.width);
  const double tallest = std::min(kPageBoxesMaxPictureHeight, std::floor(double(Bitmap::kMaxPixels) / width));
  const Size drawn(width, std::clamp(size.height, 1.0, tallest));
  auto canvas = ImageContext::create(drawn, true, 1);
  if (!canvas) return false;
  canvas->context().setFillColor(Color::white());
  canvas->context().fillRect({0, 0, drawn.width, drawn.height});
  document.draw(canvas->context(), {0, 0, drawn.width, drawn.height});
  const auto png = canvas->image()->pngData();
  if (!png) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png->data()), static_cast<long>(png->size()));
  return static_cast<bool>(out);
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
  const auto document = laidOut(PageSource::read(decoded.text), url, decoded.encoding, options);

  const Size size = document->size();
  nlohmann::json out = boxesOf(*document);
  out["width"] = size.width;
  out["height"] = size.height;
  out["encoding"] = decoded.encoding;
  out["cutShort"] = document->cutShort();
  out["text"] = document->text();
  if (!options.png.empty() && !writePicture(*document, options.png)) {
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
