#pragma once

#include "app/Namespace.h"

namespace app {

// Registers the runtime classes of the course module (see app/model/AppClasses.h).

void registerCmsClasses();

}  // namespace app
