#pragma once
// The handle of one picture load: its cancel stops whatever the load is waiting on. Thread-safe.

#include <functional>

#include "platform/foundation/Mutex.h"

#include "ui/Namespace.h"
#include "ui/webimage/WebImageOperation.h"

namespace ui {

class WebImageCombinedOperation : public WebImageOperation {
 public:
  bool isCancelled() const;
  // Stored to run at cancel; runs at once when the operation is already cancelled.
  void setCancelBlock(std::function<void()> block);
  // Runs the cancel block once, outside the lock, then drops it.
  void cancel() override;

 private:
  mutable pf::Mutex mutex_;
  bool cancelled_ GUARDED_BY(mutex_) = false;
  std::function<void()> cancelBlock_ GUARDED_BY(mutex_);
};

}  // namespace ui
