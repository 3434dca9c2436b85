#pragma once
// Internal to platform/text: the one Pango context each thread lays text out with, set up so that
// measuring and drawing agree (no hinting of metrics, sizes in points as user-space units).

#include <pango/pangocairo.h>

#include <memory>

#include "platform/foundation/ReleasedBy.h"
#include "platform/text/GObjectRef.h"

namespace pf {

// Owned by the calling thread; never null.
PangoContext* threadPangoContext();
// A context of its own (with its own font map), set up as the threads' are.
GObjectRef<PangoContext> newPangoContext();
// For work that moves between threads: a context no one else uses until it is given back, with the
// fonts its earlier users loaded (a new font map loads every font again). Any thread.
void giveBackPangoContext(PangoContext* context);
using TakenPangoContext = std::unique_ptr<PangoContext, ReleasedBy<giveBackPangoContext>>;
TakenPangoContext takePangoContext();

// Pango units to points and back; widths are rounded up so a measured width never cuts a line, and the
// widest is a quarter of the int range.
inline double fromPango(int units) {
  return static_cast<double>(units) / PANGO_SCALE;
}
int toPangoCeil(double points);

}  // namespace pf
