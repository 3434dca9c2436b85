/*
 * Declares each field of a remembered search to the runtime under its field name.
 */
#include "app/model/cms/CmsSearchInfo.h"

namespace app {

void CmsSearchInfo::declareProperties(pf::ClassBuilder<CmsSearchInfo>& b) {
  PF_PROPERTY(b, searchId);
  PF_PROPERTY(b, userId);
  PF_PROPERTY(b, title);
  PF_PROPERTY(b, lastTime);
}

}  // namespace app
