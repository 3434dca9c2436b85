/*
 * Keeps one login record (credentials as parameter texts, session id, last refresh time) behind a
 * single mutex. Every getter and setter takes that lock for its whole body. Getters hand out
 * copies of the optionals. The reset methods replace several fields together, so a reader never
 * sees one field from one login and another field from the next.
 */
#include "core/open/SessionCache.h"
#include "platform/foundation/MutexLock.h"

namespace core {

namespace {

// Returns nullopt when the key is absent. The reset methods therefore clear a field whose
// parameter was not sent, rather than keeping the old value.
std::optional<std::string> member(const SessionCache::ParamDic& dic, const std::string& key) {
  const auto it = dic.find(key);
  if (it == dic.end()) return std::nullopt;
  return it->second;
}

}  // namespace

std::optional<std::string> SessionCache::loginName() const {
  pf::MutexLock lock(mutex_);
  return loginName_;
}

std::optional<std::string> SessionCache::password() const {
  pf::MutexLock lock(mutex_);
  return password_;
}

std::optional<std::string> SessionCache::corpCode() const {
  pf::MutexLock lock(mutex_);
  return corpCode_;
}

std::optional<pf::Date> SessionCache::lastRefreshTime() const {
  pf::MutexLock lock(mutex_);
  return lastRefreshTime_;
}

std::optional<std::string> SessionCache::sessionId() const {
  pf::MutexLock lock(mutex_);
  return sessionId_;
}

void SessionCache::resetWithLoginParamDic(const ParamDic& loginParamDic, const std::string& sessionId,
                                          pf::Date now) {
  pf::MutexLock lock(mutex_);
  loginName_ = member(loginParamDic, "loginName");
  password_ = member(loginParamDic, "password");
  corpCode_ = member(loginParamDic, "corpCode");
  sessionId_ = sessionId;
  lastRefreshTime_ = now;
}

void SessionCache::resetWithCredentials(const ParamDic& loginParamDic) {
  pf::MutexLock lock(mutex_);
  loginName_ = member(loginParamDic, "loginName");
  password_ = member(loginParamDic, "password");
  corpCode_ = member(loginParamDic, "corpCode");
  // The credentials are kept but the session is dropped. With no refresh time, isFresh returns
  // false until resetSessionId records a session.
  sessionId_.reset();
  lastRefreshTime_.reset();
}

void SessionCache::resetSessionId(const std::string& sessionId, pf::Date now) {
  pf::MutexLock lock(mutex_);
  sessionId_ = sessionId;
  lastRefreshTime_ = now;
}

void SessionCache::setLastRefreshTime(pf::Date now) {
  pf::MutexLock lock(mutex_);
  lastRefreshTime_ = now;
}

bool SessionCache::isFresh(pf::Date now, double maxAge) const {
  pf::MutexLock lock(mutex_);
  // With no refresh time the result is false. For example, with a last refresh at 100 s and maxAge
  // 60, now = 130 gives an age of 30 and so true, while now = 170 gives 70 and so false. A now
  // earlier than the last refresh gives a negative age, which counts as fresh.
  return lastRefreshTime_ && now.seconds - lastRefreshTime_->seconds < maxAge;
}

SessionCache::ParamDic SessionCache::loginParamDic() const {
  pf::MutexLock lock(mutex_);
  ParamDic dic;
  // The fixed order loginName, password, corpCode decides the cut-off. With no password, only
  // loginName is returned, even when corpCode is set.
  for (const auto& [key, value] : {std::pair{"loginName", &loginName_}, std::pair{"password", &password_},
                                   std::pair{"corpCode", &corpCode_}}) {
    if (!*value) break;
    dic.emplace(key, **value);
  }
  return dic;
}

void SessionCache::clear() {
  pf::MutexLock lock(mutex_);
  loginName_.reset();
  password_.reset();
  corpCode_.reset();
  lastRefreshTime_.reset();
  sessionId_.reset();
}

void SessionCache::replacePassword(const std::string& loginName, const std::string& password) {
  pf::MutexLock lock(mutex_);
  // An empty optional never equals a string, so nothing changes when no login name is remembered.
  if (loginName_ == loginName) password_ = password;
}

}  // namespace core
