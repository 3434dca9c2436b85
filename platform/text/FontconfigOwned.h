#pragma once
// Internal to platform/: fontconfig values owned by RAII. Not for public headers.

#include <fontconfig/fontconfig.h>

#include <memory>

#include "platform/foundation/ReleasedBy.h"

namespace pf {

using OwnedFcPattern = std::unique_ptr<FcPattern, ReleasedBy<FcPatternDestroy>>;
using OwnedFcObjectSet = std::unique_ptr<FcObjectSet, ReleasedBy<FcObjectSetDestroy>>;
using OwnedFcFontSet = std::unique_ptr<FcFontSet, ReleasedBy<FcFontSetDestroy>>;

}  // namespace pf
