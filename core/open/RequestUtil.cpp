#include "core/open/RequestUtil.h"


#include <mutex>

#include "core/http/HttpRequestError.h"
#include "core/http/RequestLogRedactor.h"
#include "core/json/JsonUtil.h"
#include "core/open/BodyLog.h"
#include "core/open/HttpRemoteTransport.h"
#include "core/open/OpenError.h"
#include "core/open/ServerReach.h"
#include "core/open/ServiceManager.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/JsonSerialization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextReading.h"

namespace core {

namespace {

constexpr char kSystemError[] = "open.system.error";

// A connection that failed: the device has no link, or the server did not take the connection.
constexpr char kNetworkStatusCause[] = "当前网络不可用！";
constexpr char kServerUnreachableCause[] = "无法连接服务器！";
constexpr char kRequestTimeoutCause[] = "网络请求超时！";
constexpr char kResponseStatusCodeCause[] = "服务器响应错误！";
constexpr char kJsonParseCause[] = "请求数据出错！";
constexpr char kSystemErrorCause[] = "服务内部出错！";

std::mutex transportMutex;
std::shared_ptr<RemoteTransport> installedTransport;

pf::ErrorPtr openError(long code, std::optional<std::string> errorCode, std::optional<std::string> cause,
                       std::string description) {
  return OpenError::errorWithDomain(
      kOpenErrorDomain, code,
      ErrorInfo::errorInfoWithErrorCode(std::move(errorCode), std::move(cause), std::move(description)));
}

std::string userInfoText(const pf::Error& error) {
  return pf::format("%@", pf::Value(error.userInfo()));
}

pf::Value fail(pf::ErrorPtr* error, pf::ErrorPtr failure) {
  if (error) *error = std::move(failure);
  return {};
}

}  // namespace

pf::Value RequestUtil::performRemoteMethod(const std::string& requestUri, pf::Data postData,
                                           const std::string& returnType, pf::ErrorPtr* error) {
  const std::shared_ptr<const ServiceConfiguration> configuration = ServiceManager::requireConfiguration();
  const std::optional<RemoteTransport::Answer> answer =
      exchange(requestUri, *configuration, std::move(postData), false, error);
  if (!answer) return {};
  if (requestUri == ServiceManager::kLoginUri) return loginAnswer(answer->body, *configuration, error);
  pf::ErrorPtr decodeError;
  pf::Value decoded;
  try {
    decoded = JsonUtil::objectFromJsonData(answer->body, returnType, &decodeError);
  } catch (const pf::ContractViolation& unreadable) {
    // A list in the answer whose element type was never registered: the answer cannot be read.
    decodeError = pf::Error::make(kOpenErrorDomain, kOpenResponseErrorCode, unreadable.what());
  }
  return decodeError ? unreadableAnswer(*decodeError, error) : decoded;
}

pf::Value RequestUtil::performRemoteListMethod(const std::string& requestUri, RequestBody postData,
                                               const std::string& returnType, const JsonUtil::ElementSink& take,
                                               pf::ErrorPtr* error) {
  const std::optional<RemoteTransport::Answer> answer =
      exchange(requestUri, *ServiceManager::requireConfiguration(), std::move(postData), true, error);
  if (!answer) return {};
  pf::ErrorPtr decodeError;
  pf::Value decoded;
  try {
    if (answer->spooledBody) {
      const std::unique_ptr<std::istream> text = answer->spooledBody->reader();
      if (JsonUtil::objectsFromJsonStream(*text, returnType, take, &decodeError))
        decoded = pf::Value(std::make_shared<pf::Array>());
    } else {
      const std::string_view text(reinterpret_cast<const char*>(answer->body.data()), answer->body.size());
      decoded = JsonUtil::objectsFromJsonText(text, returnType, take, &decodeError);
    }
  } catch (const pf::ContractViolation& unreadable) {
    decodeError = pf::Error::make(kOpenErrorDomain, kOpenResponseErrorCode, unreadable.what());
  }
  return decodeError ? unreadableAnswer(*decodeError, error) : decoded;
}

std::optional<RemoteTransport::Answer> RequestUtil::exchange(const std::string& requestUri,
                                                             const ServiceConfiguration& configuration,
                                                             RequestBody postData, bool spoolLargeAnswer,
                                                             pf::ErrorPtr* error) {
  RemoteTransport::Request request = createRequest(requestUri, configuration, std::move(postData));
  request.spoolLargeAnswer = spoolLargeAnswer;
  RemoteTransport::Answer answer = transport()->send(request);
  if (answer.error) {
    fail(error, parseOpenErrorFromRequestError(*answer.error));
    return std::nullopt;
  }
  if (answer.statusCode != 200) {
    pf::logf("Request %s failed with HTTP status %d", requestUri, answer.statusCode);
    fail(error, statusCodeError(answer));
    return std::nullopt;
  }
  ServerReach::markAnswered();

  // The login answer is the session id itself. A long answer is logged with one copy of it, masked in
  // place (the text before it holds no secret); one in a file with its beginning.
  std::string received = pf::format("Received json string of response status code %d : ", answer.statusCode);
  if (requestUri == ServiceManager::kLoginUri) {
    received += RequestLogRedactor::kMask;
  } else if (answer.spooledBody) {
    received += BodyLog::text(answer.spooledBody->head(BodyLog::kHeadBytes), answer.spooledBody->size());
  } else {
    received += BodyLog::text(std::string_view(reinterpret_cast<const char*>(answer.body.data()), answer.body.size()));
  }
  pf::Log::write(RequestLogRedactor::redact(std::move(received)));
  if (hasException(answer)) {
    // Said in words of its own: the terminal of a window does not read the body logged above.
    pf::logf("The server answered %s with an error", requestUri);
    // Error records are few: a body in a file is read up to the size kept in memory.
    if (answer.spooledBody) {
      const std::string head = answer.spooledBody->head(HttpRemoteTransport::kMaxAnswerBytes);
      answer.body.assign(head.begin(), head.end());
    }
    fail(error, serverError(answer.body));
    return std::nullopt;
  }
  if (requestUri != ServiceManager::kLoginUri && configuration.autoresetSession) {
    ServiceManager::refreshSessionCacheTime();
  }
  return answer;
}

pf::Value RequestUtil::unreadableAnswer(const pf::Error& decodeError, pf::ErrorPtr* error) {
  return fail(error, openError(kOpenResponseErrorCode, kJsonParseErrorCode, kJsonParseCause, userInfoText(decodeError)));
}

// The session id is a JSON string. Anything else (a proxy's HTML page, null, an empty body, an object)
// is a failed sign-in, never a session to keep.
pf::Value RequestUtil::loginAnswer(const pf::Data& body, const ServiceConfiguration& configuration,
                                   pf::ErrorPtr* error) {
  const pf::Value parsed =
      pf::JsonSerialization::JSONObjectWithData(body, pf::JsonSerialization::ReadingAllowFragments);
  const std::string* sessionId = parsed.string();
  if (!sessionId || sessionId->empty()) {
    return fail(error, openError(kOpenResponseErrorCode, kJsonParseErrorCode, kJsonParseCause,
                                 "The login answer holds no session id"));
  }
  if (configuration.autoresetSession) ServiceManager::refreshSessionCacheTime();
  return parsed;
}

bool RequestUtil::isUnreadableAnswer(const pf::Error& error) {
  const auto info = OpenError::firstOrDefaultErrorInfo(error);
  return info && info->errorCode == kJsonParseErrorCode;
}

std::shared_ptr<RemoteTransport> RequestUtil::transport() {
  std::lock_guard lock(transportMutex);
  if (!installedTransport) installedTransport = std::make_shared<HttpRemoteTransport>();
  return installedTransport;
}

void RequestUtil::setTransport(std::shared_ptr<RemoteTransport> transport) {
  std::lock_guard lock(transportMutex);
  installedTransport = std::move(transport);
}

RemoteTransport::Request RequestUtil::createRequest(const std::string& requestUri,
                                                    const ServiceConfiguration& configuration,
                                                    RequestBody postData) {
  const std::size_t peak = postData.peakBytesInMemory();
  return RemoteTransport::Request{
      .url = pf::format("http://%@/open%@.html", configuration.baseUrl, requestUri),
      .method = "POST",
      .headers = {{"Content-Type", "application/json"}},
      .body = postData.takeData(),
      .bodyFile = postData.file(),
      .bodyPeakBytesInMemory = peak,
      .timeoutSeconds = configuration.timeoutInSeconds,
  };
}

pf::ErrorPtr RequestUtil::parseOpenErrorFromRequestError(const pf::Error& requestError) {
  const long code = requestError.code();
  if (code == static_cast<long>(HttpRequestErrorCode::ConnectionFailure)) {
    return openError(code, kNetworkStatusErrorCode,
                     CommonUtil::linkIsUp() ? kServerUnreachableCause : kNetworkStatusCause,
                     userInfoText(requestError));
  }
  if (code == static_cast<long>(HttpRequestErrorCode::TimedOut)) {
    return openError(code, kRequestTimeoutErrorCode, kRequestTimeoutCause, userInfoText(requestError));
  }
  // A compressed answer that does not inflate came but cannot be read (one inflated as it is read
  // fails here; one inflated at its end comes with no body to decode).
  if (code == static_cast<long>(HttpRequestErrorCode::Compression)) {
    return openError(code, kJsonParseErrorCode, kJsonParseCause, userInfoText(requestError));
  }
  // An answer too large to read is the server's fault as far as the user can tell.
  if (code == static_cast<long>(HttpRequestErrorCode::ResponseTooLarge)) {
    return openError(code, kResponseTooLargeErrorCode, kResponseStatusCodeCause, userInfoText(requestError));
  }
  return openError(code, std::nullopt, std::nullopt, userInfoText(requestError));
}

pf::ErrorPtr RequestUtil::statusCodeError(const RemoteTransport::Answer& answer) {
  return openError(kOpenResponseErrorCode, kResponseStatusCodeErrorCode, kResponseStatusCodeCause,
                   pf::format("%d : %@", answer.statusCode, answer.statusLine));
}

bool RequestUtil::hasException(const RemoteTransport::Answer& answer) {
  const std::optional<std::string> flag = answer.header("hasException");
  return flag && pf::text::boolValue(*flag);
}

// The body should be a list of error records. Anything else still fails the call, with one record
// saying the answer could not be read, so the user sees a message rather than nothing.
pf::ErrorPtr RequestUtil::serverError(const pf::Data& body) {
  const pf::Value decoded = JsonUtil::objectFromJsonData(body, ErrorInfo::kClassName);
  OpenError::ErrorInfos records;
  if (decoded.isArray()) {
    for (const pf::Value& item : *decoded.array()) {
      if (auto record = item.objectAs<ErrorInfo>()) records.push_back(std::move(record));
    }
  } else if (auto record = decoded.objectAs<ErrorInfo>()) {
    records.push_back(std::move(record));
  }
  for (const auto& record : records) customOpenErrorHandler(*record);
  if (records.empty()) {
    records.push_back(ErrorInfo::errorInfoWithErrorCode(kJsonParseErrorCode, kJsonParseCause,
                                                        std::string(body.begin(), body.end())));
  }
  return OpenError::errorWithDomain(kOpenErrorDomain, kOpenServerErrorCode, records);
}

// The server's own text for an internal error is no message for a user: keep it as the detail.
void RequestUtil::customOpenErrorHandler(ErrorInfo& errorInfo) {
  if (errorInfo.errorCode != kSystemError) return;
  errorInfo.setDescription(errorInfo.cause);
  errorInfo.cause = kSystemErrorCause;
}

}  // namespace core
