#include "app/controller/cms/detail/CmsCommentReplyQtyCell.h"
