/*
 * Registers User, the only runtime class of the sign-in module.
 */
#include "app/model/lgn/LgnClasses.h"

#include "app/model/lgn/User.h"

namespace app {

void registerLgnClasses() {
  pf::registerClass<User>();
}

}  // namespace app
