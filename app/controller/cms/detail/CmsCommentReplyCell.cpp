#include "app/controller/cms/detail/CmsCommentReplyCell.h"

namespace app {


}  // namespace app
