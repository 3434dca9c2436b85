#pragma once

#include "app/Namespace.h"

namespace app {

// Registers the runtime classes of the micro-blog module (see app/model/AppClasses.h).

void registerBlgClasses();

}  // namespace app
