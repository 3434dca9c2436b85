/*
 * Builds the engine's temporary file paths and its file-management errors: a path is a random UUID
 * under the sandbox's temporary folder, and an error carries the description shown to users and,
 * when given, the system cause.
 */
#include "core/http/HttpFileError.h"

#include "core/http/HttpRequestError.h"
#include "platform/foundation/FilePath.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Uuid.h"
#include "platform/net/StreamError.h"

namespace core {

std::string HttpFileError::temporaryFilePath() {
  return pf::path::appendingPathComponent(pf::Sandbox::temporaryPath(), pf::Uuid::random().text());
}

pf::ErrorPtr HttpFileError::make(const std::string& description, const std::error_code& cause) {
  pf::Dictionary info{{pf::kLocalizedDescriptionKey, description}};
  // A default error_code holds 0 and tests false, so no underlying error is added.
  if (cause) info[pf::kUnderlyingErrorKey] = pf::StreamError::posix(cause.value(), cause.message());
  return std::make_shared<pf::Error>(NetworkRequestErrorDomain,
                                     static_cast<long>(HttpRequestErrorCode::FileManagement), std::move(info));
}

}  // namespace core
