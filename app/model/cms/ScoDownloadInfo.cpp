/*
 * Gives unit download records equality by unit and registers the members they add to DownloadInfo.
 */
#include "app/model/cms/ScoDownloadInfo.h"

namespace app {

// A missing or non-matching type gives false; two records with no scoId both compare equal.
bool ScoDownloadInfo::isEqual(const std::shared_ptr<const pf::Object>& other) const {
  const auto record = std::dynamic_pointer_cast<const ScoDownloadInfo>(other);
  return record && record->scoId == scoId;
}

void ScoDownloadInfo::declareProperties(pf::ClassBuilder<ScoDownloadInfo>& b) {
  PF_PROPERTY(b, scoId);
  PF_PROPERTY(b, courseId);
  PF_PROPERTY(b, userId);
}

}  // namespace app
