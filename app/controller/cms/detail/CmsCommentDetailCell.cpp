#include "app/controller/cms/detail/CmsCommentDetailCell.h"

namespace app {


}  // namespace app
