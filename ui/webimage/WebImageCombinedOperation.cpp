/*
 * Keeps a cancel flag and one stored cancel block under a mutex. Whichever of setCancelBlock and
 * cancel comes second runs the block, outside the lock so the block may call back into the
 * operation.
 */
#include "ui/webimage/WebImageCombinedOperation.h"

#include "platform/foundation/MutexLock.h"

namespace ui {

bool WebImageCombinedOperation::isCancelled() const {
  pf::MutexLock lock(mutex_);
  return cancelled_;
}

void WebImageCombinedOperation::setCancelBlock(std::function<void()> block) {
  {
    pf::MutexLock lock(mutex_);
    if (!cancelled_) {
      cancelBlock_ = std::move(block);
      return;
    }
  }
  if (block) block();
}

void WebImageCombinedOperation::cancel() {
  std::function<void()> block;
  {
    pf::MutexLock lock(mutex_);
    cancelled_ = true;
    block = std::move(cancelBlock_);
    cancelBlock_ = nullptr;
  }
  if (block) block();
}

}  // namespace ui
