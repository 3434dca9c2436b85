#pragma once
// Internal to platform/text: Pango values owned by RAII (GLib objects go through GObjectRef).

#include <pango/pango.h>

#include <memory>

namespace pf {

template <auto Release>
struct PangoRelease {
  template <typename T>
  void operator()(T* value) const {
    Release(value);
  }
};

using OwnedFontDescription = std::unique_ptr<PangoFontDescription, PangoRelease<pango_font_description_free>>;
using OwnedFontMetrics = std::unique_ptr<PangoFontMetrics, PangoRelease<pango_font_metrics_unref>>;
using OwnedAttrList = std::unique_ptr<PangoAttrList, PangoRelease<pango_attr_list_unref>>;

}  // namespace pf
