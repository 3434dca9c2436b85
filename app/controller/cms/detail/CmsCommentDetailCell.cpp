#include "app/controller/cms/detail/CmsCommentDetailCell.h"
