#pragma once
// Internal to platform/: Cairo objects owned by RAII, released exactly once on every way out of their
// scope (a drawing block that throws included). Not for public headers.

#include <cairo.h>

#include <memory>

#include "platform/foundation/ReleasedBy.h"

namespace pf {

using OwnedCairoContext = std::unique_ptr<cairo_t, ReleasedBy<cairo_destroy>>;
using OwnedCairoSurface = std::unique_ptr<cairo_surface_t, ReleasedBy<cairo_surface_destroy>>;
using OwnedCairoPattern = std::unique_ptr<cairo_pattern_t, ReleasedBy<cairo_pattern_destroy>>;

}  // namespace pf
