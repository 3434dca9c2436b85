#include "app/controller/cms/detail/CmsCommentDetailBottomBar.h"
