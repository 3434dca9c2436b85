/*
 * Builds the parameters of each user operation and hands it to ServiceManager as one blocking
 * remote call, then shapes the answer into the type the header promises.
 */
#include "app/service/lgn/OpenUserService.h"

#include "app/service/cmn/OpenText.h"
#include "core/open/ServiceManager.h"

namespace app {

std::shared_ptr<User> OpenUserService::get() {
  ServiceManager::ParamDic params;
  // The profile call sends no parameters; an answer that is not a User becomes null.
  return ServiceManager::performRemoteMethod(kGetUri, params, User::kClassName, delegate()).objectAs<User>();
}

pf::Value OpenUserService::syncUsers(const pf::Value& users, bool updatePswFirstLogin) {
  ServiceManager::ParamDic params{{"users", openValue(users)},
                                  {"updatePswFirstLogin", openValue(pf::Value(updatePswFirstLogin))}};
  const pf::Value answer =
      ServiceManager::performRemoteMethod(kSyncUsersUri, params, "NSDictionary", delegate());
  // Any answer that is not a dictionary, a failed call included, is replaced by an empty Value.
  return answer.isDictionary() ? answer : pf::Value();
}

bool OpenUserService::modifyUserPassword(const std::optional<std::string>& loginName,
                                         const std::optional<std::string>& psw,
                                         const std::optional<std::string>& oldPsw) {
  ServiceManager::ParamDic params{
      {"loginName", openText(loginName)}, {"psw", openText(psw)}, {"oldPsw", openText(oldPsw)}};
  return ServiceManager::performRemoteMethod(kModifyUserPasswordUri, params, delegate());
}

}  // namespace app
