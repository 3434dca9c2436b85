/*
 * Builds ErrorInfo records and declares the three properties the class builder knows them by:
 * errorCode, cause, and the private description_ under the name "description".
 */
#include "core/open/ErrorInfo.h"

namespace core {

std::shared_ptr<ErrorInfo> ErrorInfo::errorInfoWithErrorCode(std::optional<std::string> errorCode,
                                                             std::optional<std::string> cause,
                                                             std::optional<std::string> description) {
  auto info = std::make_shared<ErrorInfo>();
  info->errorCode = std::move(errorCode);
  info->cause = std::move(cause);
  info->description_ = std::move(description);
  return info;
}

std::string ErrorInfo::description() const {
  // A record without detail reads as empty text, never as a missing value.
  return description_.value_or("");
}

void ErrorInfo::declareProperties(pf::ClassBuilder<ErrorInfo>& b) {
  PF_PROPERTY(b, errorCode);
  PF_PROPERTY(b, cause);
  // The field is description_, so its property name is given here as "description".
  b.property("description", &ErrorInfo::description_);
}

}  // namespace core
