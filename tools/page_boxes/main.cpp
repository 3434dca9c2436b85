// marlune-page-boxes PAGE.html --width W [--height H] [--json OUT.json] [--png OUT.png [--png-top Y]
//                    [--png-height H]] [--bands] [--ink] [--root DIR]
// Reads a page file as the web view reads one: through the browser engine (EnginePage), its file and
// everything it asks for fetched by our scheme through the page loader, within its own folder or the
// folder --root names when that holds the page. The page is laid out W CSS pixels wide in a view H
// tall, and the tool writes JSON of the page's size, encoding, text, the boxes of its elements and
// words (tools/page_compare/measure.js, the comparison's own collector), the pictures it asked for
// and whether each was shown, whether the watchdog cut the page short, with --bands a digest of every
// 1000 rows of the page's pixels, with --ink whether each word's box holds ink in the page's picture,
// and optionally the page drawn from row Y. The JSON goes to standard output when no file is named.
// Needs a display (xvfb-run where there is none).
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Size.h"
#include "platform/ui/views/WebView.h"
#include "platform/web/EnginePage.h"
#include "platform/web/PageScheme.h"
#include "platform/web/WebEngine.h"
#include "tools/page_boxes/PageBoxesMeasure.h"

using namespace pf;

namespace {

// Rows of the page each digest of its pixels covers.
constexpr int kPageBoxesBand = 1000;
// Pixels of a word's box that differ from its first by more than this in a colour hold ink: text in a
// light colour still does, a flat background or the edge of a gradient does not.
constexpr int kPageBoxesInkStep = 24;
// Past the watchdog's own budget (a page cut short answers by then), the tool gives up on the engine.
constexpr double kPageBoxesPatience = EnginePage::kLoadBudget * 4;
// The tallest page drawn in one picture (Cairo's surfaces end at 32767 rows), and the rows of a
// taller one drawn a view at a time; the words of a page taller still are unknown below them.
constexpr int kPageBoxesOnePicture = 32000;
constexpr int kPageBoxesRows = 200000;
// How long the page's fonts may take to come once it has loaded.
constexpr double kPageBoxesFontsWait = 5;

struct Options {
  std::string page;
  int width = 320;
  int height = 800;
  std::string json;
  std::string png;
  int pngTop = 0;
  // A picture is for looking at, and Cairo's surfaces end at 32767 rows.
  int pngHeight = 32000;
  bool bands = false;
  bool ink = false;
  // EnginePage::setFileRoot.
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

// The page in the engine, and how its load ended.
struct Loaded {
  std::unique_ptr<EnginePage> page;
  bool finished = false;
  bool cutShort = false;
  std::string failure;
};

bool ended(const Loaded& loaded) {
  return loaded.finished || loaded.cutShort || !loaded.failure.empty();
}

void load(Loaded& loaded, const Options& options) {
  EnginePage::Events events;
  events.finished = [&] { loaded.finished = true; };
  events.cutShort = [&] { loaded.cutShort = true; };
  events.failed = [&](long code, const std::string& description) {
    loaded.failure = description.empty() ? "failed (" + std::to_string(code) + ")" : description;
  };
  // The page stays where it is, as the web view's delegate would open another site elsewhere.
  events.navigate = [](const std::string&, bool) { return false; };
  loaded.page = std::make_unique<EnginePage>(std::move(events));
  loaded.page->setFileRoot(options.root);
  loaded.page->resize(Size(options.width, options.height), 1, options.width);
  loaded.page->load(absoluteFileUrl(options.page));
  RunLoop::main()->runUntilTrue([&] { return ended(loaded); }, kPageBoxesPatience);
}

// The engine's answer to a script, waited for; "" when it gave none.
std::string answerOf(EnginePage& page, const std::string& script) {
  std::optional<std::string> answer;
  page.evaluate(script, [&](std::string json) { answer = std::move(json); });
  RunLoop::main()->runUntilTrue([&] { return answer.has_value(); }, kPageBoxesPatience);
  return answer.value_or("");
}

// Web fonts may still be coming when the page's load event has been: they change its boxes.
void waitForFonts(EnginePage& page) {
  const double until = Clock::now() + kPageBoxesFontsWait;
  while (answerOf(page, "document.fonts ? document.fonts.status : 'loaded'") == "\"loading\"" &&
         Clock::now() < until) {
    RunLoop::main()->runUntil(Clock::now() + 0.05);
  }
}

// The page's pixels: the whole document in one piece, or, for a page taller than a picture may be,
// the view's own pieces scrolled through one under the other (a fixed element is then in each).
class Picture {
 public:
  Picture() = default;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ~Picture() {
    for (auto& piece : pieces_) cairo_surface_destroy(piece.surface);
  }
  // Drawn over white, as a page shows on a screen; a piece starting `top` rows down the page.
  void add(cairo_surface_t* surface, int top) {
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cairo = cairo_create(flat);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    cairo_set_source_surface(cairo, surface, 0, 0);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    cairo_surface_flush(flat);
    pieces_.push_back({flat, top});
    width_ = std::max(width_, width);
    height_ = std::max(height_, top + height);
  }
  // Rows past `rows` are not known.
  void endAt(int rows) { height_ = std::min(height_, rows); }
  bool empty() const { return pieces_.empty(); }
  int width() const { return width_; }
  int height() const { return height_; }
  // The pixel's RGB24 word; white where no piece holds it.
  // The pieces come top first: a row is the last's that starts at or above it.
  std::uint32_t pixel(int x, int y) const {
    auto after = std::upper_bound(pieces_.begin(), pieces_.end(), y, [](int row, const Piece& piece) {
      return row < piece.top;
    });
    if (after == pieces_.begin()) return 0xffffff;
    const Piece& piece = *(after - 1);
    const int row = y - piece.top;
    if (row >= cairo_image_surface_get_height(piece.surface) || x >= cairo_image_surface_get_width(piece.surface))
      return 0xffffff;
    const auto* data =
        cairo_image_surface_get_data(piece.surface) + std::size_t(row) * cairo_image_surface_get_stride(piece.surface);
    return reinterpret_cast<const std::uint32_t*>(data)[x];
  }
  // `rows` rows from `top`, over white where the page ends.
  cairo_surface_t* rows(int top, int rows) const {
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, width_), std::max(1, rows));
    cairo_t* cairo = cairo_create(part);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    for (const auto& piece : pieces_) {
      cairo_set_source_surface(cairo, piece.surface, 0, piece.top - top);
      cairo_paint(cairo);
    }
    cairo_destroy(cairo);
    cairo_surface_flush(part);
    return part;
  }

 private:
  struct Piece {
    cairo_surface_t* surface;
    int top;
  };
  std::vector<Piece> pieces_;
  int width_ = 0, height_ = 0;
};

// The engine's picture, waited for: the whole document, or what the view shows.
cairo_surface_t* snapshotOf(EnginePage& page, bool visible) {
  bool answered = false;
  cairo_surface_t* taken = nullptr;
  page.snapshot(visible, [&](cairo_surface_t* surface) {
    answered = true;
    taken = surface;
  });
  RunLoop::main()->runUntilTrue([&] { return answered; }, kPageBoxesPatience);
  if (taken && (cairo_surface_get_type(taken) != CAIRO_SURFACE_TYPE_IMAGE ||
                cairo_image_surface_get_width(taken) < 1 || cairo_image_surface_get_height(taken) < 1)) {
    cairo_surface_destroy(taken);
    taken = nullptr;
  }
  return taken;
}

// The whole page's pixels down to kPageBoxesRows: in one picture where the engine can draw one, else
// scrolled through a view at a time.
void takePicture(EnginePage& page, int pageHeight, Picture& picture) {
  if (pageHeight <= kPageBoxesOnePicture) {
    if (cairo_surface_t* whole = snapshotOf(page, false)) {
      picture.add(whole, 0);
      cairo_surface_destroy(whole);
      return;
    }
  }
  const int rows = std::min(pageHeight, kPageBoxesRows);
  for (int wanted = 0; wanted < rows;) {
    const std::string at = answerOf(page, "window.scrollTo({left: 0, top: " + std::to_string(wanted) +
                                              ", behavior: 'instant'}), Math.round(scrollY)");
    const int top = std::atoi(at.c_str());
    cairo_surface_t* shown = at.empty() ? nullptr : snapshotOf(page, true);
    if (!shown) break;
    picture.add(shown, top);
    const int height = cairo_image_surface_get_height(shown);
    cairo_surface_destroy(shown);
    // The page's end: it scrolls no further.
    if (top < wanted || height < 1) break;
    wanted = top + height;
  }
  picture.endAt(rows);
  answerOf(page, "window.scrollTo({left: 0, top: 0, behavior: 'instant'}), 0");
}

// From row Y of the picture; a page cut short, or one the engine drew no picture of, is blank.
bool writePicture(const Picture& picture, const Options& options) {
  const int height = picture.empty() ? options.height : picture.height();
  const int top = std::min(options.pngTop, height - 1);
  cairo_surface_t* part = picture.rows(top, std::min(options.pngHeight, height - top));
  const bool written = cairo_surface_write_to_png(part, options.png.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(part);
  return written;
}

// Whether the box holds ink in the picture: pixels of more than one colour (a word drawn in the colour
// of what is behind it, clipped away or covered shows none). A box off the page holds none; one
// thinner than a pixel, or past the picture, is unknown.
std::optional<bool> inkIn(const Picture& picture, const nlohmann::json& box) {
  const double x = box[0], y = box[1], w = box[2], h = box[3];
  if (w < 1 || h < 1) return std::nullopt;
  // Off the page to the left or top is drawn nowhere; past the picture's right, in a part scrolled to.
  if (x + w <= 0 || y + h <= 0) return false;
  const int left = std::max(0, int(std::ceil(x))), top = std::max(0, int(std::ceil(y)));
  const int right = std::min(picture.width(), int(std::floor(x + w))), bottom = int(std::floor(y + h));
  if (right <= left || bottom <= top || bottom > picture.height()) return std::nullopt;
  const std::uint32_t first = picture.pixel(left, top);
  for (int row = top; row < bottom; ++row) {
    for (int column = left; column < right; ++column) {
      const std::uint32_t pixel = picture.pixel(column, row);
      for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int((pixel >> shift) & 0xff) - int((first >> shift) & 0xff)) > kPageBoxesInkStep) return true;
      }
    }
  }
  return false;
}

// A digest of each band of the whole page's pixels: two builds that draw a page alike give the same,
// and the first that differs says where to look.
nlohmann::json pictureBands(const Picture& picture) {
  nlohmann::json bands = nlohmann::json::array();
  for (int top = 0; top < picture.height(); top += kPageBoxesBand) {
    cairo_surface_t* band = picture.rows(top, std::min(kPageBoxesBand, picture.height() - top));
    const std::size_t bytes = std::size_t(cairo_image_surface_get_stride(band)) * cairo_image_surface_get_height(band);
    bands.push_back(md5::hex(md5::digest(std::span<const std::uint8_t>(cairo_image_surface_get_data(band), bytes))));
    cairo_surface_destroy(band);
  }
  return bands;
}

// The measures in the form the comparison reads: a picture by its original address.
nlohmann::json measured(const std::string& answer) {
  nlohmann::json out = nlohmann::json::parse(answer, nullptr, false);
  if (!out.is_object()) return nullptr;
  nlohmann::json pictures = nlohmann::json::array();
  for (const auto& picture : out.value("pictures", nlohmann::json::array())) {
    const std::string src = picture.value("src", "");
    const std::string original = PageScheme::fromEngine(src);
    pictures.push_back({{"url", original.empty() ? src : original}, {"shown", picture.value("shown", false)}});
  }
  out["pictures"] = std::move(pictures);
  return out;
}

// A page the watchdog ended shows its note alone.
nlohmann::json cutShortPage(const Options& options) {
  return {{"elements", nlohmann::json::array()}, {"words", nlohmann::json::array()},
          {"pictures", nlohmann::json::array()}, {"width", options.width}, {"height", options.height},
          {"encoding", ""}, {"text", WebView::kCutShortNote}};
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  if (FILE* file = std::fopen(options.page.c_str(), "rb")) {
    std::fclose(file);
  } else {
    std::perror(options.page.c_str());
    return 1;
  }
  RunLoop::setMainThread();
  if (!WebEngine::start()) {
    std::fprintf(stderr, "%s: %s\n", options.page.c_str(), WebEngine::whyNotRunning().c_str());
    return 1;
  }
  Loaded loaded;
  load(loaded, options);
  if (!loaded.failure.empty() || !ended(loaded)) {
    std::fprintf(stderr, "%s: %s\n", options.page.c_str(),
                 loaded.failure.empty() ? "the engine never ended the load" : loaded.failure.c_str());
    return 1;
  }
  nlohmann::json out;
  Picture picture;
  if (!loaded.cutShort) {
    waitForFonts(*loaded.page);
    out = measured(answerOf(*loaded.page, kPageBoxesMeasure));
    if (out.is_null() && !loaded.page->wasCutShort()) {
      std::fprintf(stderr, "%s: the page's measures could not be read\n", options.page.c_str());
      return 1;
    }
    if (!loaded.page->wasCutShort() && (options.ink || options.bands || !options.png.empty()))
      takePicture(*loaded.page, static_cast<int>(std::ceil(out.value("height", 0.0))), picture);
  }
  const bool cutShort = loaded.page->wasCutShort();
  if (cutShort) out = cutShortPage(options);
  out["cutShort"] = cutShort;
  if (options.ink && !picture.empty()) {
    for (auto& word : out["words"]) {
      if (const auto ink = inkIn(picture, word["box"])) word["ink"] = *ink;
    }
  }
  if (options.bands) out["pictureBands"] = pictureBands(picture);
  if (!options.png.empty() && !writePicture(picture, options)) {
    std::fprintf(stderr, "%s: the picture could not be written to %s\n", options.page.c_str(), options.png.c_str());
    return 1;
  }
  const std::string json = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (options.json.empty()) {
    std::puts(json.c_str());
  } else {
    std::ofstream(options.json, std::ios::binary) << json << '\n';
  }
  std::fflush(stdout);
  // The engine's processes and GTK's caches end with ours; tearing them down costs a page's time.
  std::_Exit(0);
}
