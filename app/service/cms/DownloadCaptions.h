#pragma once
// Keeps a finished unit's captions beside its downloaded file (UnitCaptions::keepBeside), so they show
// offline; a unit without them keeps none. The fetches run one at a time off the main thread, and those
// not yet begun are dropped once stopped (the service unloaded), so they do not hold the process's end.
// keep on the main queue; stop from any thread.

#include <atomic>
#include <memory>

#include "app/Namespace.h"
#include "app/model/cms/DownloadInfo.h"

namespace app {

class DownloadCaptions {
 public:
  void keep(const DownloadInfo& record);
  void stop() { *wanted_ = false; }

 private:
  const std::shared_ptr<std::atomic<bool>> wanted_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace app
