#pragma once

#include "app/Namespace.h"

namespace app {

// Start-up registration of the exam screens: their runtime classes, the classes, outlets and actions
// their interface files name, and the screen factories ViewUtil makes them with. Safe to call more
// than once.

void registerEmsViewClasses();

}  // namespace app
