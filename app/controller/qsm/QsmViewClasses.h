#pragma once

#include "app/Namespace.h"

namespace app {

// Registers the survey screens, views and cells, their interface-file outlets and actions, and the
// screens ViewUtil makes by class name.
void registerQsmViewClasses();

}  // namespace app
