/*
 * Builds and reads Errors whose user info holds ErrorInfo records under kOpenErrorsKey. The
 * errorWithDomain overloads wrap records into that list through errorUserInfoWithErrorInfos, and
 * errorInfos reads them back. isServerUnreachable and isConnectionFailure classify a failure by
 * the first record's errorCode.
 */
#include "core/open/OpenError.h"

#include "core/http/HttpRequestError.h"

namespace core {

OpenError::ErrorInfos OpenError::errorInfos(const pf::Error& error) {
  ErrorInfos infos;
  const auto entry = error.userInfo().find(kOpenErrorsKey);
  // A missing key, or a value that is not an array, gives no records. Items that are not ErrorInfo
  // objects are skipped, so the result can be shorter than the stored list.
  if (entry == error.userInfo().end() || !entry->second.isArray()) return infos;
  for (const pf::Value& item : *entry->second.array()) {
    if (auto info = item.objectAs<ErrorInfo>()) infos.push_back(std::move(info));
  }
  return infos;
}

std::shared_ptr<ErrorInfo> OpenError::firstOrDefaultErrorInfo(const pf::Error& error) {
  ErrorInfos infos = errorInfos(error);
  return infos.empty() ? nullptr : infos.front();
}

bool OpenError::isServerUnreachable(const pf::Error& error) {
  // Errors from other domains are never counted as unreachable, and neither is code 5, the
  // server's own error answer, whatever its records say.
  if (error.domain() != kOpenErrorDomain || error.code() == kOpenServerErrorCode) return false;
  const auto info = firstOrDefaultErrorInfo(error);
  if (!info || !info->errorCode) {
    // The HTTP engine's failures without a record of their own keep its code.
    return error.code() == static_cast<long>(HttpRequestErrorCode::Authentication);
  }
  // Only these five client-made keys count: a first record "error.jsonParseError" under code 3
  // gives true, while "error.service" gives false.
  for (const char* key : {kNetworkStatusErrorCode, kRequestTimeoutErrorCode, kResponseStatusCodeErrorCode,
                          kJsonParseErrorCode, kResponseTooLargeErrorCode}) {
    if (*info->errorCode == key) return true;
  }
  return false;
}

bool OpenError::isConnectionFailure(const pf::Error& error) {
  if (error.domain() != kOpenErrorDomain) return false;
  const auto info = firstOrDefaultErrorInfo(error);
  // An absent errorCode compares unequal, so it gives false.
  return info && info->errorCode == kNetworkStatusErrorCode;
}

pf::ErrorPtr OpenError::serviceErrorWithMsg(const std::string& msg) {
  return errorWithDomain(kServiceErrorDomain, kServiceErrorCode,
                         ErrorInfo::errorInfoWithErrorCode("error.service", msg, std::nullopt));
}

pf::ErrorPtr OpenError::errorWithDomain(const std::string& domain, long code,
                                        const std::shared_ptr<ErrorInfo>& errorInfo) {
  return errorWithDomain(domain, code, errorInfo ? ErrorInfos{errorInfo} : ErrorInfos{});
}

pf::ErrorPtr OpenError::errorWithDomain(const std::string& domain, long code, const ErrorInfos& errorInfos) {
  return std::make_shared<pf::Error>(domain, code, errorUserInfoWithErrorInfos(errorInfos));
}

pf::Dictionary OpenError::errorUserInfoWithErrorInfos(const ErrorInfos& errorInfos) {
  pf::Array list(errorInfos.begin(), errorInfos.end());
  return pf::Dictionary{{kOpenErrorsKey, pf::Value(std::move(list))}};
}

}  // namespace core
