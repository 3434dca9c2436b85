#include "platform/text/PangoSupport.h"

#include <climits>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/text/GObjectRef.h"

namespace pf {

namespace {

struct ContextHolder {
  GObjectRef<PangoContext> owned = newPangoContext();
  PangoContext* context = owned.get();
};

// Contexts given back, kept for the next taker; a few are enough for the pages alive at once.
constexpr std::size_t kSparePangoContexts = 4;
std::mutex sparePangoMutex;
std::vector<GObjectRef<PangoContext>>& sparePangoContexts() {
  static auto* spare = new std::vector<GObjectRef<PangoContext>>();
  return *spare;
}

}  // namespace

TakenPangoContext takePangoContext() {
  GObjectRef<PangoContext> context;
  {
    std::lock_guard lock(sparePangoMutex);
    auto& spare = sparePangoContexts();
    if (!spare.empty()) {
      context = std::move(spare.back());
      spare.pop_back();
    }
  }
  if (!context.get()) context = newPangoContext();
  return TakenPangoContext(context.release());
}

void giveBackPangoContext(PangoContext* context) {
  // Dropped after the lock when the spares are full.
  GObjectRef<PangoContext> given(context);
  if (!given.get()) return;
  std::lock_guard lock(sparePangoMutex);
  auto& spare = sparePangoContexts();
  if (spare.size() < kSparePangoContexts) spare.push_back(std::move(given));
}

GObjectRef<PangoContext> newPangoContext() {
  const GObjectRef<PangoFontMap> map(pango_cairo_font_map_new());
  GObjectRef<PangoContext> context(pango_font_map_create_context(map.get()));
  const std::unique_ptr<cairo_font_options_t, ReleasedBy<cairo_font_options_destroy>> options(
      cairo_font_options_create());
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context.get(), options.get());
  pango_cairo_context_set_resolution(context.get(), 72);
  pango_context_set_round_glyph_positions(context.get(), FALSE);
  pango_context_set_language(context.get(), pango_language_from_string("zh-cn"));
  return context;
}

PangoContext* threadPangoContext() {
  thread_local ContextHolder holder;
  return holder.context;
}

int toPangoCeil(double points) {
  // Pango fills a line by taking each run's width from what is left of it, and a run of negative width
  // (negative letter spacing) gives some back: a width near the largest int overflowed and broke the line
  // after its first run.
  constexpr int kWidest = INT_MAX / 4;
  if (!(points < kWidest / PANGO_SCALE)) return kWidest;
  return static_cast<int>(std::ceil(points * PANGO_SCALE - 1e-6));
}

}  // namespace pf
