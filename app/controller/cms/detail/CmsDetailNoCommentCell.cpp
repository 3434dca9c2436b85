#include "app/controller/cms/detail/CmsDetailNoCommentCell.h"
