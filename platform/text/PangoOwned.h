#pragma once
// Internal to platform/: Pango values, and the fontconfig ones that pick its fonts, owned by RAII (GLib
// objects go through GObjectRef). Not for public headers.

#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include <memory>

#include "platform/foundation/ReleasedBy.h"

namespace pf {

using OwnedFontDescription = std::unique_ptr<PangoFontDescription, ReleasedBy<pango_font_description_free>>;
using OwnedFontMetrics = std::unique_ptr<PangoFontMetrics, ReleasedBy<pango_font_metrics_unref>>;
using OwnedAttrList = std::unique_ptr<PangoAttrList, ReleasedBy<pango_attr_list_unref>>;
using OwnedLayoutIter = std::unique_ptr<PangoLayoutIter, ReleasedBy<pango_layout_iter_free>>;

using OwnedFcPattern = std::unique_ptr<FcPattern, ReleasedBy<FcPatternDestroy>>;
using OwnedFcObjectSet = std::unique_ptr<FcObjectSet, ReleasedBy<FcObjectSetDestroy>>;
using OwnedFcFontSet = std::unique_ptr<FcFontSet, ReleasedBy<FcFontSetDestroy>>;

}  // namespace pf
