#pragma once
// Internal to platform/: Cairo objects owned by RAII, released exactly once on every way out of their
// scope (a drawing block that throws included). Not for public headers.

#include <cairo.h>

#include <memory>

namespace pf {

template <auto Release>
struct CairoRelease {
  template <typename T>
  void operator()(T* object) const {
    Release(object);
  }
};

using OwnedCairoContext = std::unique_ptr<cairo_t, CairoRelease<cairo_destroy>>;
using OwnedCairoSurface = std::unique_ptr<cairo_surface_t, CairoRelease<cairo_surface_destroy>>;
using OwnedCairoPattern = std::unique_ptr<cairo_pattern_t, CairoRelease<cairo_pattern_destroy>>;

}  // namespace pf
