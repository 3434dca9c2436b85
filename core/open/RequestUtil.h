#pragma once
// The HTTP half of a remote call: posts the signed JSON body to "http://<host>/open<path>.html" and
// turns what comes back into the declared answer type, or into an "OpenErrorDomain" error: a failed
// exchange (the HTTP engine's code, records for connection failures and time-outs), a status other than
// 200 or an answer that does not decode (3), errors the server reports under "hasException" (5). The
// login path answers its session id, which must be a non-empty JSON string. A failed connection says
// the server cannot be reached while the device has a link, else that the network is down.
//
// Thread rules: runs on the calling thread and blocks it for the whole exchange. The transport may be
// replaced from any thread; a call keeps the one it started with.

#include <memory>
#include <optional>
#include <string>

#include "core/json/JsonUtil.h"
#include "core/open/ErrorInfo.h"
#include "core/open/RemoteTransport.h"
#include "core/open/RequestBody.h"
#include "core/open/ServiceConfiguration.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace core {

class RequestUtil {
 public:
  // The decoded answer (nil for a JSON null), or nil with *error set.
  // The body is taken, not copied: a sync's is megabytes.
  static pf::Value performRemoteMethod(const std::string& requestUri, pf::Data postData,
                                       const std::string& returnType, pf::ErrorPtr* error);

  // The same for an answer that is a list of returnType: its elements go to take one at a time as it
  // is read, and the list answered is empty. An answer too large for memory is read from a file, and
  // a body in a file is sent from there.
  static pf::Value performRemoteListMethod(const std::string& requestUri, RequestBody postData,
                                           const std::string& returnType, const JsonUtil::ElementSink& take,
                                           pf::ErrorPtr* error);

  // Whether the error is of an answer that came but could not be read. Each other failure (the
  // exchange, a status, the server's error records) has been logged where it was met.
  static bool isUnreadableAnswer(const pf::Error& error);

  // The HTTP engine unless another transport was installed.
  static std::shared_ptr<RemoteTransport> transport();
  // nullptr goes back to the HTTP engine.
  static void setTransport(std::shared_ptr<RemoteTransport> transport);

 private:
  // The exchange up to a successful answer to decode; nullopt with *error set when it failed.
  static std::optional<RemoteTransport::Answer> exchange(const std::string& requestUri,
                                                         const ServiceConfiguration& configuration,
                                                         RequestBody postData, bool spoolLargeAnswer,
                                                         pf::ErrorPtr* error);
  static pf::Value unreadableAnswer(const pf::Error& decodeError, pf::ErrorPtr* error);
  static RemoteTransport::Request createRequest(const std::string& requestUri,
                                                const ServiceConfiguration& configuration,
                                                RequestBody postData);
  static pf::ErrorPtr parseOpenErrorFromRequestError(const pf::Error& requestError);
  static pf::ErrorPtr statusCodeError(const RemoteTransport::Answer& answer);
  static bool hasException(const RemoteTransport::Answer& answer);
  static pf::Value loginAnswer(const pf::Data& body, const ServiceConfiguration& configuration,
                               pf::ErrorPtr* error);
  static pf::ErrorPtr serverError(const pf::Data& body);
  static void customOpenErrorHandler(ErrorInfo& errorInfo);
};

}  // namespace core
