#pragma once

// The app's namespace. It builds on the toolkit and the core framework, whose names it uses
// unqualified: a layer sees the layers below it, never those above.
#include "ui/Namespace.h"

namespace app {
using namespace ui;
using namespace core;
}  // namespace app
