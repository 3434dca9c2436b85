#include "app/controller/cms/detail/CmsStudyUnSelCell.h"
