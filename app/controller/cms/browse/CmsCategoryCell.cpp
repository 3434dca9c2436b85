#include "app/controller/cms/browse/CmsCategoryCell.h"

namespace app {


}  // namespace app
