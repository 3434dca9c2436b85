#pragma once

#include "app/Namespace.h"

namespace app {

// Registers the runtime classes of the sign-in module (see app/model/AppClasses.h).

void registerLgnClasses();

}  // namespace app
