#include "app/controller/cms/detail/CmsDetailNoCommentCell.h"

namespace app {


}  // namespace app
