#include "platform/net/ReachabilityProvider.h"

#include "platform/foundation/MutexLock.h"
#include "platform/net/SystemReachabilityProvider.h"

namespace pf {

namespace {

Mutex reachabilityProviderMutex;

std::shared_ptr<ReachabilityProvider>& sharedSlot() {
  static std::shared_ptr<ReachabilityProvider> provider;
  return provider;
}

}  // namespace

std::optional<ReachabilityProvider::HandlerId> ReachabilityProvider::addChangeHandler(ChangeHandler handler) {
  MutexLock lifecycle(lifecycleMutex_);
  if (!watching_ && !startWatching()) return std::nullopt;
  watching_ = true;
  MutexLock lock(handlersMutex_);
  HandlerId id = nextId_++;
  handlers_.emplace(id, std::move(handler));
  return id;
}

void ReachabilityProvider::removeChangeHandler(HandlerId id) {
  MutexLock lifecycle(lifecycleMutex_);
  bool last = false;
  {
    MutexLock lock(handlersMutex_);
    handlers_.erase(id);
    last = handlers_.empty();
  }
  // Outside handlersMutex_: stopping joins a watcher that may be waiting for it.
  if (last && watching_) {
    stopWatching();
    watching_ = false;
  }
}

void ReachabilityProvider::notifyChange() {
  MutexLock lock(handlersMutex_);
  for (auto& [id, handler] : handlers_) handler();
}

std::shared_ptr<ReachabilityProvider> ReachabilityProvider::shared() {
  MutexLock lock(reachabilityProviderMutex);
  if (!sharedSlot()) sharedSlot() = std::make_shared<SystemReachabilityProvider>();
  return sharedSlot();
}

std::shared_ptr<ReachabilityProvider> ReachabilityProvider::install(
    std::shared_ptr<ReachabilityProvider> provider) {
  MutexLock lock(reachabilityProviderMutex);
  std::shared_ptr<ReachabilityProvider> previous = std::move(sharedSlot());
  sharedSlot() = std::move(provider);
  return previous;
}

}  // namespace pf
