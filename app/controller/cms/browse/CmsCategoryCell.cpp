#include "app/controller/cms/browse/CmsCategoryCell.h"
