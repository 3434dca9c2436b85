#include "app/controller/cms/browse/CmsCategoryTableViewCell.h"
