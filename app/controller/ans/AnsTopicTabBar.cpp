#include "app/controller/ans/AnsTopicTabBar.h"

namespace app {


}  // namespace app
