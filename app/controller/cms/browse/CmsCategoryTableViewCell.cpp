#include "app/controller/cms/browse/CmsCategoryTableViewCell.h"

namespace app {


}  // namespace app
