/*
 * Keeps a service's delegate as a weak pointer behind a mutex. Answers of the wrong shape are
 * reported to that delegate as parse errors, posted to the main queue.
 */
#include "core/open/OpenService.h"

#include "core/open/OpenError.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/MutexLock.h"

namespace core {

OpenService::OpenService(std::weak_ptr<ServiceDelegate> delegate) : delegate_(std::move(delegate)) {}

std::shared_ptr<ServiceDelegate> OpenService::delegate() const {
  pf::MutexLock lock(mutex_);
  // Locking under the mutex keeps a concurrent setDelegate from racing this read.
  return delegate_.lock();
}

void OpenService::setDelegate(std::weak_ptr<ServiceDelegate> delegate) {
  pf::MutexLock lock(mutex_);
  delegate_ = std::move(delegate);
}

void OpenService::reportUnexpectedAnswer(const std::string& requestUri, const std::string& expected) const {
  const std::shared_ptr<ServiceDelegate> listener = delegate();
  if (!listener) return;
  const pf::ErrorPtr error = OpenError::errorWithDomain(
      kOpenErrorDomain, kOpenResponseErrorCode,
      ErrorInfo::errorInfoWithErrorCode("error.jsonParseError", "请求数据出错！",
                                        pf::format("The answer is no %@", expected)));
  // listener, error and requestUri are captured by value, so the delegate stays alive until
  // onError runs on the main queue.
  pf::DispatchQueue::main()->async([listener, error, requestUri] { listener->onError(error, requestUri); });
}

}  // namespace core
