#pragma once

#include "app/Namespace.h"

namespace app {

// Registers the runtime classes of the common module (see app/model/AppClasses.h).

void registerCmnClasses();

}  // namespace app
