#pragma once

#include "app/Namespace.h"

namespace app {

// Registers the runtime classes of the survey module (see app/model/AppClasses.h).

void registerQsmClasses();

}  // namespace app
