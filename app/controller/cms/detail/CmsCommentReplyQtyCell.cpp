#include "app/controller/cms/detail/CmsCommentReplyQtyCell.h"

namespace app {


}  // namespace app
