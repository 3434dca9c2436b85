#include "app/controller/cms/detail/CmsCommentReplyCell.h"
