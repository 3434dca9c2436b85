/*
 * Turns the two sign-in operations into blocking remote calls whose answer is kept only when it is
 * text. Both send the same three parameters built by loginParameters; they differ in the URI and
 * in who hears about a failure.
 */
#include "app/service/lgn/OpenLoginService.h"

#include "app/service/cmn/OpenText.h"
#include "core/open/ServiceManager.h"

namespace app {

namespace {

// Returns the answer's text. A failed call and an answer of any other kind both give nullopt, so
// the value alone cannot tell them apart.
std::optional<std::string> textAnswer(const char* uri, ServiceManager::ParamDic params,
                                      const std::shared_ptr<ServiceDelegate>& delegate, pf::ErrorPtr* failure) {
  const pf::Value answer = ServiceManager::performRemoteMethod(uri, params, "NSString", delegate, failure);
  if (const std::string* text = answer.string()) return *text;
  return std::nullopt;
}

}  // namespace

ServiceManager::ParamDic OpenLoginService::loginParameters(const std::optional<std::string>& loginName,
                                                           const std::optional<std::string>& password,
                                                           const std::optional<std::string>& corpCode) {
  return {{"loginName", openText(loginName)}, {"password", openText(password)}, {"corpCode", openText(corpCode)}};
}

std::optional<std::string> OpenLoginService::login(const std::optional<std::string>& loginName,
                                                   const std::optional<std::string>& password,
                                                   const std::optional<std::string>& corpCode) {
  // No failure pointer is passed, so every failure of this call goes to the delegate.
  return textAnswer(kLoginUri, loginParameters(loginName, password, corpCode), delegate(), nullptr);
}

std::optional<std::string> OpenLoginService::ologin(const std::optional<std::string>& loginName,
                                                    const std::optional<std::string>& password,
                                                    const std::optional<std::string>& corpCode,
                                                    pf::ErrorPtr* failure) {
  // With a failure pointer the delegate is withheld, so an error is reported exactly once: it
  // lands either in *failure for the caller or with the delegate, never both.
  return textAnswer(kOloginUri, loginParameters(loginName, password, corpCode), failure ? nullptr : delegate(),
                    failure);
}

}  // namespace app
