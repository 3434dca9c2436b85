#include "app/controller/cms/detail/CmsStudyUnSelCell.h"

namespace app {


}  // namespace app
