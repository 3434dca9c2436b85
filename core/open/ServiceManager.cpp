#include "core/open/ServiceManager.h"

#include <cstdio>

#include "core/http/RequestLogRedactor.h"
#include "core/open/BodyLog.h"
#include "core/open/ErrorInfo.h"
#include "core/open/OpenError.h"
#include "core/open/OpenResult.h"
#include "core/open/RequestUtil.h"
#include "core/util/CommonUtil.h"
#include "core/util/MD5HexDigest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/JsonSerialization.h"
#include "platform/foundation/JsonWriter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TurnMonitor.h"

namespace core {

namespace {

pf::Mutex configurationMutex;
std::shared_ptr<const ServiceConfiguration> installedConfiguration GUARDED_BY(configurationMutex);

void log(const std::string& message) {
  pf::logf("%@", message);
}

std::string delegateText(const std::shared_ptr<ServiceDelegate>& delegate) {
  if (!delegate) return "(null)";
  char text[32];
  std::snprintf(text, sizeof text, "%p", static_cast<const void*>(delegate.get()));
  return text;
}

std::string_view serviceBodyText(const pf::Data& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A body in a file shows its beginning, as an answer in a file does.
std::string serviceBodyLogText(const RequestBody& body) {
  if (body.file()) return BodyLog::text(body.file()->head(BodyLog::kHeadBytes), body.size());
  return BodyLog::text(serviceBodyText(body.data()));
}

}  // namespace

void ServiceManager::initConfiguration(const ServiceConfiguration& configuration) {
  // Answers decode into these by name, so they must be known before the first call.
  pf::registerClass<ErrorInfo>();
  pf::registerClass<OpenResult>();
  pf::MutexLock lock(configurationMutex);
  installedConfiguration = std::make_shared<const ServiceConfiguration>(configuration);
}

std::shared_ptr<const ServiceConfiguration> ServiceManager::configuration() {
  pf::MutexLock lock(configurationMutex);
  return installedConfiguration;
}

std::shared_ptr<const ServiceConfiguration> ServiceManager::requireConfiguration() {
  auto installed = configuration();
  if (!installed) throw pf::ContractViolation("please init configuration first!");
  return installed;
}

SessionCache& ServiceManager::sessionCache() {
  static SessionCache cache;
  return cache;
}

void ServiceManager::refreshSessionCacheTime() {
  sessionCache().setLastRefreshTime(pf::Date::now());
}

pf::Value ServiceManager::performRemoteMethod(const std::string& requestUri, ParamDic& paramDic,
                                              const std::string& returnType,
                                              const std::shared_ptr<ServiceDelegate>& delegate,
                                              pf::ErrorPtr* failure) {
  // A call on the main thread holds its turn for the whole exchange: named, so the turn monitor's
  // readers can tell a screen that waits for the server on purpose.
  std::optional<pf::TurnMonitor::Wait> wait;
  if (pf::TurnMonitor::enabled() && pf::RunLoop::isMainThread()) wait.emplace(requestUri);
  if (requestUri == kLoginUri) return login(paramDic, returnType, delegate, failure);
  if (requireConfiguration()->autoresetSession) checkSessionCacheAndlogin(delegate);
  return performRemoteMethodCore(requestUri, paramDic, returnType, delegate, failure);
}

pf::Value ServiceManager::performRemoteListMethod(const std::string& requestUri, ParamDic& paramDic,
                                                  const std::string& returnType, const JsonUtil::ElementSink& take,
                                                  const std::shared_ptr<ServiceDelegate>& delegate,
                                                  pf::ErrorPtr* failure) {
  std::optional<pf::TurnMonitor::Wait> wait;
  if (pf::TurnMonitor::enabled() && pf::RunLoop::isMainThread()) wait.emplace(requestUri);
  if (requireConfiguration()->autoresetSession) checkSessionCacheAndlogin(delegate);
  return performRemoteMethodCore(requestUri, paramDic, returnType, delegate, failure, &take);
}

pf::Value ServiceManager::performRemoteListMethod(const std::string& requestUri, ParamDic& paramDic,
                                                  const StreamedParameter& streamed, const std::string& returnType,
                                                  const JsonUtil::ElementSink& take,
                                                  const std::shared_ptr<ServiceDelegate>& delegate,
                                                  pf::ErrorPtr* failure) {
  std::optional<pf::TurnMonitor::Wait> wait;
  if (pf::TurnMonitor::enabled() && pf::RunLoop::isMainThread()) wait.emplace(requestUri);
  if (requireConfiguration()->autoresetSession) checkSessionCacheAndlogin(delegate);
  return performRemoteMethodCore(requestUri, paramDic, returnType, delegate, failure, &take, &streamed);
}

bool ServiceManager::performRemoteMethod(const std::string& requestUri, ParamDic& paramDic,
                                         const std::shared_ptr<ServiceDelegate>& delegate, pf::ErrorPtr* failure) {
  const auto result =
      performRemoteMethod(requestUri, paramDic, OpenResult::kClassName, delegate, failure).objectAs<OpenResult>();
  return result && result->success;
}

// Only a login that succeeds replaces the cache: a failed one (no network, a refusal) leaves the
// session and credentials in use as they were, so the calls after it still carry the session. Who
// may work in that session is the sign-in's decision (it forgets a session that is not the user's).
pf::Value ServiceManager::login(ParamDic& paramDic, const std::string& returnType,
                                const std::shared_ptr<ServiceDelegate>& delegate, pf::ErrorPtr* failure) {
  pf::MutexLock lock(sessionMutex_);
  pf::Value answer = performRemoteMethodCore(kLoginUri, paramDic, returnType, delegate, failure);
  if (const std::string* sessionId = answer.string()) {
    sessionCache().resetWithLoginParamDic(paramDic, *sessionId, pf::Date::now());
  }
  return answer;
}

// A failed renewal has been reported to the delegate under the login path; the caller's own call
// goes on regardless, and the next call tries again.
void ServiceManager::checkSessionCacheAndlogin(const std::shared_ptr<ServiceDelegate>& delegate) {
  if (sessionCache().isFresh(pf::Date::now(), kSessionRenewalSeconds)) return;
  pf::MutexLock lock(sessionMutex_);
  // Whoever held the lock may just have renewed.
  if (sessionCache().isFresh(pf::Date::now(), kSessionRenewalSeconds)) return;
  ParamDic loginParamDic = sessionCache().loginParamDic();
  const pf::Value answer = performRemoteMethodCore(kLoginUri, loginParamDic, "NSString", delegate);
  if (const std::string* sessionId = answer.string())
    sessionCache().resetSessionId(*sessionId, pf::Date::now());
}

pf::Value ServiceManager::performRemoteMethodCore(const std::string& requestUri, ParamDic& paramDic,
                                                  const std::string& returnType,
                                                  const std::shared_ptr<ServiceDelegate>& delegate,
                                                  pf::ErrorPtr* failure, const JsonUtil::ElementSink* take,
                                                  const StreamedParameter* streamed) {
  requireConfiguration();
  log(pf::format("Request open service with uri: %@ on delegate %@.", requestUri, delegateText(delegate)));
  pf::ErrorPtr error;
  std::optional<RequestBody> body = postData(paramDic, requestUri, streamed, &error);
  if (!body) {
    log("Error occurs when parsing post data.");
    if (failure) *failure = error;
    alertError(error, requestUri, delegate);
    return {};
  }
  pf::Log::write("Post json string: " + serviceBodyLogText(*body));
  pf::Value answer =
      take ? RequestUtil::performRemoteListMethod(requestUri, std::move(*body), returnType, *take, &error)
           : RequestUtil::performRemoteMethod(requestUri, body->takeData(), returnType, &error);
  if (answer.isNil() && error) {
    // One failure, one line: a failed exchange or an error answer was told where it was met.
    if (RequestUtil::isUnreadableAnswer(*error)) log("Error occurs when parsing received data.");
    if (failure) *failure = error;
    alertError(error, requestUri, delegate);
  }
  return answer;
}

std::optional<RequestBody> ServiceManager::postData(ParamDic& paramDic, const std::string& requestUri,
                                                    const StreamedParameter* streamed, pf::ErrorPtr* error) {
  const auto configuration = requireConfiguration();
  paramDic["appKey_"] = configuration->appKey;
  paramDic["sign_"] = generateSign(requestUri, configuration->secret);
  paramDic["timestamp_"] = currentTimestampStr();
  const std::optional<std::string> sessionId = sessionCache().sessionId();
  if (sessionId && requestUri != kLoginUri) {
    paramDic["session_"] = *sessionId;
  } else {
    paramDic.erase("session_");  // a reused dictionary must not carry an earlier session
  }

  pf::JsonDataWriter writer(pf::JsonSerialization::WritingPrettyPrinted);
  RequestBody body = streamed ? RequestBody(configuration->requestBodyMemoryBytes, pf::Sandbox::cachesPath())
                              : RequestBody(pf::Data{});
  const bool streamedWritten = writeParameters(writer, paramDic, streamed, body);
  pf::ErrorPtr writerError;
  std::optional<pf::Data> rest = writer.finish(&writerError);
  if (rest && !streamed) return RequestBody(std::move(*rest));
  if (rest && streamedWritten && body.append(serviceBodyText(*rest))) return body;
  pf::Dictionary cause;
  if (writerError) cause = writerError->userInfo();
  else if (body.error()) cause = body.error()->userInfo();
  else cause = {{pf::kLocalizedDescriptionKey, pf::Value(pf::format("The parameter %@ could not be written", streamed->name))}};
  *error = std::make_shared<pf::Error>(kOpenErrorDomain, kOpenPostDataErrorCode, cause);
  return std::nullopt;
}

// Written straight from the parameters into the body's bytes, in the order of their names: a sync's
// parameter is a document of megabytes. A streamed one's pieces go on into the body as they come.
bool ServiceManager::writeParameters(pf::JsonDataWriter& writer, const ParamDic& paramDic,
                                     const StreamedParameter* streamed, RequestBody& body) {
  bool written = true;
  bool streamedDone = streamed == nullptr;
  const auto writeStreamed = [&] {
    writer.key(streamed->name);
    writer.beginString();
    written = streamed->write([&](std::string_view piece) {
      writer.stringPiece(piece);
      return !writer.failed() && body.append(serviceBodyText(writer.drain()));
    });
    writer.endString();
    streamedDone = true;
  };
  writer.beginObject();
  for (const auto& [key, text] : paramDic) {
    if (!streamedDone && streamed->name < key) writeStreamed();
    writer.key(key);
    writer.string(text);
  }
  if (!streamedDone) writeStreamed();
  writer.end();
  return written;
}

std::string ServiceManager::generateSign(const std::string& requestUri, const std::string& secret) {
  return MD5HexDigest::MD5TO32Upper(pf::format("%@|%@|%@", secret, requestUri, secret));
}

std::string ServiceManager::currentTimestampStr() {
  return std::to_string(CommonUtil::javaTimeMillsNumberSince1970WithDate(pf::Date::now()));
}

// The delegate is held until the error has been delivered, after the call itself has answered.
void ServiceManager::alertError(const pf::ErrorPtr& error, const std::string& requestUri,
                                const std::shared_ptr<ServiceDelegate>& delegate) {
  if (!delegate) return;
  pf::DispatchQueue::main()->async([error, requestUri, delegate] { delegate->onError(error, requestUri); });
}

}  // namespace core
