#pragma once

#include "ui/Namespace.h"

namespace ui {

// Makes the keyboard-aware base views known to interface files. Call at start-up.

void registerBaseViewClasses();

}  // namespace ui
