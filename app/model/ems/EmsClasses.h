#pragma once

#include "app/Namespace.h"

namespace app {

// Registers the runtime classes of the exam module (see app/model/AppClasses.h).

void registerEmsClasses();

}  // namespace app
