#pragma once
// The error conventions of remote and local services: an Error whose user info holds, under
// "OPEN_ERRORS", the list of ErrorInfo records that explain it. Callers tell failures apart by the
// first record's errorCode and show its cause.

#include <memory>
#include <string>
#include <vector>

#include "core/open/ErrorInfo.h"
#include "platform/foundation/Error.h"

namespace core {

inline constexpr char kOpenErrorDomain[] = "OpenErrorDomain";
inline constexpr char kServiceErrorDomain[] = "ErrorDomainService";
inline constexpr char kOpenErrorsKey[] = "OPEN_ERRORS";
inline constexpr long kServiceErrorCode = 100;
// The remote call client's own codes in "OpenErrorDomain"; transport failures keep the HTTP engine's
// code (1 connection, 2 time-out, ...), so callers go by the first record's errorCode instead.
inline constexpr long kOpenResponseErrorCode = 3;
inline constexpr long kOpenPostDataErrorCode = 4;
inline constexpr long kOpenServerErrorCode = 5;
// The errorCode of the records the remote call client makes itself.
inline constexpr char kNetworkStatusErrorCode[] = "error.networkStatusError";
inline constexpr char kRequestTimeoutErrorCode[] = "error.requestTimeoutError";
inline constexpr char kResponseStatusCodeErrorCode[] = "error.responseStatusCodeError";
inline constexpr char kJsonParseErrorCode[] = "error.jsonParseError";
inline constexpr char kResponseTooLargeErrorCode[] = "error.responseTooLargeError";

class OpenError {
 public:
  using ErrorInfos = std::vector<std::shared_ptr<ErrorInfo>>;

  // The records of the error; empty when it carries none (an error made by the platform).
  static ErrorInfos errorInfos(const pf::Error& error);
  static std::shared_ptr<ErrorInfo> firstOrDefaultErrorInfo(const pf::Error& error);
  // True when a remote call failed on its way rather than by the server's word: no connection (refused,
  // a name not found, a proxy that is down), no answer in time, a status other than 200 (a gateway or
  // proxy that could not reach the server, a server that is down), an answer that is not the
  // server's (a proxy's sign-in page), or a proxy that asks for credentials nobody gave. A refusal the
  // server answers with its own records, and every local failure, is not.
  static bool isServerUnreachable(const pf::Error& error);
  // Whether no connection was made at all: no link, or a server that did not take it.
  static bool isConnectionFailure(const pf::Error& error);

  // A local service failure: "ErrorDomainService", code 100, one record ("error.service", msg).
  static pf::ErrorPtr serviceErrorWithMsg(const std::string& msg);
  // A null record gives an error without records.
  static pf::ErrorPtr errorWithDomain(const std::string& domain, long code,
                                      const std::shared_ptr<ErrorInfo>& errorInfo);
  static pf::ErrorPtr errorWithDomain(const std::string& domain, long code, const ErrorInfos& errorInfos);
  static pf::Dictionary errorUserInfoWithErrorInfos(const ErrorInfos& errorInfos);
};

}  // namespace core
