#pragma once

// The toolkit's namespace. It builds on the core framework, whose names it uses unqualified: a layer
// sees the layers below it, never those above.
namespace core {}

namespace ui {
using namespace core;
}  // namespace ui
