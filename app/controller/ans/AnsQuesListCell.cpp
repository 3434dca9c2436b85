#include "app/controller/ans/AnsQuesListCell.h"

namespace app {


}  // namespace app
