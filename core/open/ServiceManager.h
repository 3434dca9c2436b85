#pragma once
// The entry of every remote call. A call is one signed JSON POST: the caller's parameters (each the
// JSON text of an argument, see openValue) plus "appKey_", "sign_" (upper-case MD5 of
// secret|path|secret), "timestamp_" (milliseconds) and "session_" (the cached session, never on the
// login path). With autoresetSession on, a call first logs in again with the remembered credentials
// when the session was last refreshed 880 s ago or more. Answers come back decoded into the named
// type; failures answer nil and reach the delegate's onError on the main queue.
//
// Thread rules: calls run on the calling thread and block it. The configuration slot and the session
// cache are locked; logins and renewals run one at a time, so two threads that find the session stale
// renew it once, and a renewal never lands on top of another user's login.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/JsonUtil.h"
#include "core/open/RequestBody.h"
#include "core/open/ServiceConfiguration.h"
#include "core/open/ServiceDelegate.h"
#include "core/open/SessionCache.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonWriter.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/Value.h"

namespace core {

class ServiceManager {
 public:
  // Parameter name to parameter text (a JSON text).
  using ParamDic = std::map<std::string, std::string>;

  // A parameter whose JSON text is written in pieces as it is made, so a text of hundreds of
  // megabytes (a sync's records) is never held whole: write hands each piece, of whole UTF-8
  // characters, to put and answers false when it failed or put did.
  struct StreamedParameter {
    using Put = std::function<bool(std::string_view piece)>;
    std::string name;
    std::function<bool(const Put& put)> write;
  };

  static constexpr char kLoginUri[] = "/v1/uc/login/ologin";
  static constexpr double kSessionRenewalSeconds = 880.0;

  // Installs a copy, replacing any earlier configuration.
  static void initConfiguration(const ServiceConfiguration& configuration);
  // The installed configuration, or null.
  static std::shared_ptr<const ServiceConfiguration> configuration();
  // The installed configuration; a ContractViolation "please init configuration first!" without one.
  static std::shared_ptr<const ServiceConfiguration> requireConfiguration();

  static SessionCache& sessionCache();
  // The session was seen alive now.
  static void refreshSessionCacheTime();

  // One remote call answering an object, a list of objects or a single value of returnType (a class
  // name, "NSString", a type letter). The signing keys are written into paramDic. A login that fails
  // leaves the cached session and credentials as they were. A failure is also handed to `failure`
  // when given, at once (a caller that decides what to tell passes no delegate).
  static pf::Value performRemoteMethod(const std::string& requestUri, ParamDic& paramDic,
                                       const std::string& returnType,
                                       const std::shared_ptr<ServiceDelegate>& delegate,
                                       pf::ErrorPtr* failure = nullptr) EXCLUDES(sessionMutex_);
  // The same for a call answering a list of returnType: its elements go to take one at a time as the
  // answer is read (one too large for memory is read from a file), and the list answered is empty.
  static pf::Value performRemoteListMethod(const std::string& requestUri, ParamDic& paramDic,
                                           const std::string& returnType, const JsonUtil::ElementSink& take,
                                           const std::shared_ptr<ServiceDelegate>& delegate,
                                           pf::ErrorPtr* failure = nullptr) EXCLUDES(sessionMutex_);
  // The same with one more parameter written as the body is written: the body goes on into a file
  // past the configuration's requestBodyMemoryBytes, sent from there and gone when the call ends.
  static pf::Value performRemoteListMethod(const std::string& requestUri, ParamDic& paramDic,
                                           const StreamedParameter& streamed, const std::string& returnType,
                                           const JsonUtil::ElementSink& take,
                                           const std::shared_ptr<ServiceDelegate>& delegate,
                                           pf::ErrorPtr* failure = nullptr) EXCLUDES(sessionMutex_);
  // A call answering {"success": ...}; false also when the call failed or answered null (a failure
  // handed to `failure` as above).
  static bool performRemoteMethod(const std::string& requestUri, ParamDic& paramDic,
                                  const std::shared_ptr<ServiceDelegate>& delegate, pf::ErrorPtr* failure = nullptr)
      EXCLUDES(sessionMutex_);

 private:
  static pf::Value login(ParamDic& paramDic, const std::string& returnType,
                         const std::shared_ptr<ServiceDelegate>& delegate, pf::ErrorPtr* failure)
      EXCLUDES(sessionMutex_);
  static void checkSessionCacheAndlogin(const std::shared_ptr<ServiceDelegate>& delegate)
      EXCLUDES(sessionMutex_);
  // take: the list's elements go there (performRemoteListMethod); streamed: a parameter written
  // into the body as it is made.
  static pf::Value performRemoteMethodCore(const std::string& requestUri, ParamDic& paramDic,
                                           const std::string& returnType,
                                           const std::shared_ptr<ServiceDelegate>& delegate,
                                           pf::ErrorPtr* failure = nullptr,
                                           const JsonUtil::ElementSink* take = nullptr,
                                           const StreamedParameter* streamed = nullptr);
  static std::optional<RequestBody> postData(ParamDic& paramDic, const std::string& requestUri,
                                             const StreamedParameter* streamed, pf::ErrorPtr* error);
  static bool writeParameters(pf::JsonDataWriter& writer, const ParamDic& paramDic,
                              const StreamedParameter* streamed, RequestBody& body);
  static std::string generateSign(const std::string& requestUri, const std::string& secret);
  static std::string currentTimestampStr();
  static void alertError(const pf::ErrorPtr& error, const std::string& requestUri,
                         const std::shared_ptr<ServiceDelegate>& delegate);
  // Held by a login or a renewal for its whole exchange, so they run one at a time.
  static inline pf::Mutex sessionMutex_;
};

}  // namespace core
