#pragma once

#include "app/Namespace.h"

namespace app {

// Registers the runtime classes of the questions-and-answers module (see app/model/AppClasses.h).

void registerAnsClasses();

}  // namespace app
