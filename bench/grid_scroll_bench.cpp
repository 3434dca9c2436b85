// Scrolling the app square's grid of 1,000 items (an icon over a name, 70 x 100 points, spacing 20) on
// the phone window at scale 2, below the square's 108-point header: the paged left-to-right layout swept
// 32 points a frame, and the vertical layout scrolled 9 points a frame. Each frame moves the offset, lets
// the grid load and recycle its cells and renders the window through the headless host. Against Cairo
// and Pango drawing the same visible icons and names straight into a bitmap. Reports the cells the grid
// made (paged: at most three pages of six).

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "bench/support/RatioReporter.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/VirtualClock.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/text/Font.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"
#include "ui/grid/GridView.h"
#include "ui/grid/GridViewCell.h"
#include "ui/grid/GridViewDataSource.h"
#include "ui/grid/GridViewLayoutStrategy.h"
#include "ui/grid/GridViewLayoutStrategyFactory.h"

using namespace ui;

namespace {

constexpr long kItems = 1000;
// The window is 320 x 480 points, so at scale 2 the Cairo side's surface is 640 x 960 pixels, and
// the grid gets 480 - 108 = 372 points of height below the header.
constexpr double kWidth = 320, kHeight = 480, kScale = 2, kHeader = 108;
// The name label's top at 77 and height of 20 put it at 77..97 inside the 100-point item, under
// the 70 x 70 icon.
constexpr double kItemWidth = 70, kItemHeight = 100, kSpacing = 20, kNameTop = 77, kNameHeight = 20;
// 70 points at scale 2 gives 140 pixels, so each icon picture fills its image view with no
// scaling.
constexpr int kIconPixels = int(kItemWidth * kScale);

// The 1-based index after a fixed prefix: item 41 ends in "42". Both sides call this, so they draw
// the same text.
std::string nameOf(long item) {
  return "应用" + std::to_string(item + 1);
}

// One icon picture per colour, shared by both sides.
struct IconPixels {
  // Items take colour index % 8, so item 9 shares item 1's colour and picture.
  static constexpr int kColours = 8;
  IconPixels() {
    for (int c = 0; c < kColours; ++c) {
      auto bitmap = pf::Bitmap::create(kIconPixels, kIconPixels);
      // Colour c has red 40 + 25c and green 200 - 20c: c = 7 gives red 215 and green 60, so every
      // channel stays within 0..255.
      const pf::Pixel pixel{std::uint8_t(40 + 25 * c), std::uint8_t(200 - 20 * c), 180, 255};
      for (int y = 0; y < kIconPixels; ++y)
        for (int x = 0; x < kIconPixels; ++x) bitmap->setPixel(x, y, pixel);
      // Scale 2 makes the 140-pixel bitmap a 70-point image for the grid side.
      images[c] = pf::Image::withBitmap(bitmap, kScale);
      // The same colour, painted flat into an ARGB32 surface, for the Cairo side.
      surfaces[c] = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconPixels, kIconPixels);
      cairo_t* cr = cairo_create(surfaces[c]);
      cairo_set_source_rgb(cr, pixel.red / 255.0, pixel.green / 255.0, pixel.blue / 255.0);
      cairo_paint(cr);
      cairo_destroy(cr);
    }
  }
  // Only the Cairo surfaces need freeing; the images are released by their shared pointers.
  ~IconPixels() {
    for (auto* surface : surfaces) cairo_surface_destroy(surface);
  }
  std::shared_ptr<const pf::Image> images[kColours];
  cairo_surface_t* surfaces[kColours];
};

// Built on the first call and kept for the process, so all four benchmarks draw the same eight
// pictures.
IconPixels& icons() {
  static IconPixels shared;
  return shared;
}

class SquareCells : public GridViewDataSource {
 public:
  long numberOfItemsInGridView(GridView&) override { return kItems; }
  pf::Size sizeForItemsInInterfaceOrientation(GridView&, pf::Application::InterfaceOrientation) override {
    return {kItemWidth, kItemHeight};
  }
  // Reuses a recycled cell when the grid has one; `made` counts only the cells built fresh.
  std::shared_ptr<GridViewCell> cellForItemAtIndex(GridView& grid, long index) override {
    auto cell = grid.dequeueReusableCell();
    if (!cell) {
      ++made;
      cell = std::make_shared<GridViewCell>();
      auto content = std::make_shared<pf::View>(pf::Rect(0, 0, kItemWidth, kItemHeight));
      cell->setContentView(content);
      auto icon = std::make_shared<pf::ImageView>(pf::Rect(0, 0, kItemWidth, kItemWidth));
      content->addSubview(icon);
      auto name = std::make_shared<pf::Label>(pf::Rect(0, kNameTop, kItemWidth, kNameHeight));
      name->setFont(pf::Font::systemFont(16));
      name->setTextAlignment(pf::TextAlignment::center);
      name->setHighlightedTextColor(pf::Color::fromRgba(0x08 / 255.0, 0x9D / 255.0, 0xB9 / 255.0));
      content->addSubview(name);
    }
    // parts[0] is the icon and parts[1] is the name, by the order they were added, so a reused
    // cell is refilled without a search.
    const auto& parts = cell->contentView()->subviews();
    std::static_pointer_cast<pf::ImageView>(parts[0])->setImage(icons().images[index % IconPixels::kColours]);
    std::static_pointer_cast<pf::Label>(parts[1])->setText(nameOf(index));
    return cell;
  }
  long made = 0;
};

// The grid of one layout type in a white phone window, and how far a frame moves it.
void runGridFrames(benchmark::State& state, long type, double step) {
  // A virtual clock is installed for the run and removed at the end, after the window and grid are
  // gone.
  pf::Clock::install(std::make_shared<pf::VirtualClock>());
  pf::RunLoop::setMainThread();
  pf::Screen::configure(pf::Screen::Profile::Phone);
  {
    auto window = std::make_shared<pf::Window>();
    window->setBackgroundColor(pf::Color::white());
    window->makeKeyAndVisible();
    auto cells = std::make_shared<SquareCells>();
    // The grid sits at y = 108 and is 372 points tall, the area the Cairo side clips to.
    auto grid = std::make_shared<GridView>(pf::Rect(0, kHeader, kWidth, kHeight - kHeader));
    grid->setItemSpacing(long(kSpacing));
    grid->setMinEdgeInsets({kSpacing, kSpacing, kSpacing, kSpacing});
    grid->setDataSource(cells);
    grid->setLayoutStrategy(GridViewLayoutStrategyFactory::strategyFromType(type));
    window->addSubview(grid);
    pf::HeadlessHost host(window);
    host.render();
    const bool paged = type == 2;
    const pf::Size content = grid->contentSize();
    // The furthest offset: content width minus visible width when paged, and content height minus
    // visible height otherwise.
    const double end = paged ? content.width - grid->bounds().width() : content.height - grid->bounds().height();
    double at = 0;
    for (auto _ : state) {
      // Wraps back to 0 when the next step would pass the end: with an end of 100 and a step of 9,
      // at = 99 gives 108 > 100, so the offset becomes 0. If the end is below one step, the offset
      // stays at 0.
      at = at + step > end ? 0 : at + step;
      grid->setContentOffset(paged ? pf::Point{at, 0} : pf::Point{0, at});
      // Each frame renders the whole window, which includes loading and recycling the cells that
      // came into view.
      benchmark::DoNotOptimize(host.render());
    }
    // Reported once after the loop; it counts every cell built, including those for the first
    // render.
    state.counters["cells_made"] = double(cells->made);
  }
  pf::Clock::install(nullptr);
}

void BM_GridPagedSweepFrame(benchmark::State& state) {
  runGridFrames(state, 2, 32);
}

void BM_GridVerticalScrollFrame(benchmark::State& state) {
  runGridFrames(state, 0, 9);
}

// The same items straight into a bitmap: the visible icons scaled from their pictures, the names
// centred under them, over white below the header.
class RawSquare {
 public:
  // Uses the same layout strategy, item size, spacing and insets as the grid, based on a 320 x 372
  // area at the origin, so positions are in content coordinates.
  explicit RawSquare(long type) : strategy_(GridViewLayoutStrategyFactory::strategyFromType(type)) {
    strategy_->setupItemSize({kItemWidth, kItemHeight}, long(kSpacing), {kSpacing, kSpacing, kSpacing, kSpacing}, true);
    strategy_->rebaseWithItemCount(kItems, {0, 0, kWidth, kHeight - kHeader});
    // The surface is made once and redrawn every frame.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * kScale), int(kHeight * kScale));
    font_ = pango_font_description_from_string("WenQuanYi Micro Hei");
    // The font is set to an absolute 16 points, in Pango units.
    pango_font_description_set_absolute_size(font_, 16 * PANGO_SCALE);
  }
  ~RawSquare() {
    pango_font_description_free(font_);
    cairo_surface_destroy(surface_);
  }
  pf::Size contentSize() const { return strategy_->contentSize(); }

  void frame(pf::Point offset) {
    cairo_t* cr = cairo_create(surface_);
    // From here on, drawing is in points, so 1 point covers 2 pixels.
    cairo_scale(cr, kScale, kScale);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_rectangle(cr, 0, kHeader, kWidth, kHeight - kHeader);
    // Items partly under the header are cut at y = 108, like the grid inside its frame.
    cairo_clip(cr);
    const pf::Rect visible{offset, {kWidth, kHeight - kHeader}};
    // The strategy's range may run past the last item, so the loop stops at kItems. Items outside
    // the visible rectangle are skipped.
    const GridPositionRange range = strategy_->rangeOfPositionsInBoundsFromOffset(offset);
    for (long item = range.location; item < std::min(range.end(), kItems); ++item) {
      const pf::Point origin = strategy_->originForItemAtPosition(item);
      if (!pf::Rect(origin, {kItemWidth, kItemHeight}).intersects(visible)) continue;
      // Content to window coordinates: an origin of (20, 20) at a vertical offset of 9 draws at y
      // = 20 - 9 + 108 = 119.
      const double x = origin.x - offset.x, y = origin.y - offset.y + kHeader;
      cairo_save(cr);
      cairo_translate(cr, x, y);
      // Undoes the scale of 2 so the 140-pixel surface paints as 70 points.
      cairo_scale(cr, 1 / kScale, 1 / kScale);
      cairo_set_source_surface(cr, icons().surfaces[item % IconPixels::kColours], 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
      // A fresh layout for each name: 70 points wide, centred, and cut with an ellipsis at the
      // end.
      PangoLayout* layout = pango_cairo_create_layout(cr);
      pango_layout_set_font_description(layout, font_);
      const std::string name = nameOf(item);
      pango_layout_set_text(layout, name.c_str(), -1);
      pango_layout_set_width(layout, int(kItemWidth * PANGO_SCALE));
      pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_move_to(cr, x, y + kNameTop);
      pango_cairo_show_layout(cr, layout);
      g_object_unref(layout);
    }
    cairo_destroy(cr);
    // Flushing and touching the pixel data keeps the drawing from being skipped as unused.
    cairo_surface_flush(surface_);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface_));
  }

 private:
  std::shared_ptr<GridViewLayoutStrategy> strategy_;
  cairo_surface_t* surface_;
  PangoFontDescription* font_;
};

void runRawFrames(benchmark::State& state, long type, double step) {
  RawSquare raw(type);
  const bool paged = type == 2;
  // With no view bounds to read, the visible size is taken from the constants.
  const double end = paged ? raw.contentSize().width - kWidth : raw.contentSize().height - (kHeight - kHeader);
  double at = 0;
  for (auto _ : state) {
    at = at + step > end ? 0 : at + step;
    raw.frame(paged ? pf::Point{at, 0} : pf::Point{0, at});
  }
}

void BM_CairoPagedSweepFrame(benchmark::State& state) {
  runRawFrames(state, 2, 32);
}

void BM_CairoVerticalScrollFrame(benchmark::State& state) {
  runRawFrames(state, 0, 9);
}

// Benchmarks run in this order unless filtered; configure comes from the bench support.
BENCHMARK(BM_GridPagedSweepFrame)->Apply(bench::configure);
BENCHMARK(BM_CairoPagedSweepFrame)->Apply(bench::configure);
BENCHMARK(BM_GridVerticalScrollFrame)->Apply(bench::configure);
BENCHMARK(BM_CairoVerticalScrollFrame)->Apply(bench::configure);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("grid scroll");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Each ratio pairs the grid benchmark with the Cairo benchmark of the same layout and step, by
  // their registered names.
  reporter.printRatio("1,000-item paged grid swept 32 points a frame", "BM_GridPagedSweepFrame", "Cairo+Pango",
                      "BM_CairoPagedSweepFrame");
  reporter.printRatio("1,000-item vertical grid scrolled 9 points a frame", "BM_GridVerticalScrollFrame",
                      "Cairo+Pango", "BM_CairoVerticalScrollFrame");
  benchmark::Shutdown();
  return 0;
}
