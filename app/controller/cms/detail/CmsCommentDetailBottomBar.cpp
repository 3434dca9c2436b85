#include "app/controller/cms/detail/CmsCommentDetailBottomBar.h"

namespace app {


}  // namespace app
