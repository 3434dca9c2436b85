#include "app/service/cms/DownloadCaptions.h"

#include "app/service/cms/UnitCaptions.h"
#include "platform/foundation/DispatchQueue.h"

namespace app {

void DownloadCaptions::keep(const DownloadInfo& record) {
  if (!record.downloadUrlStr || record.downloadUrlStr->empty() || !record.savePath ||
      record.savePath->empty())
    return;
  // One fetch at a time: a burst of finished units must not hold every thread of the shared pool in
  // its synchronous requests, which the screens' service calls wait for.
  static const auto captionFetches = pf::DispatchQueue::makeSerial("unit captions");
  captionFetches->async([wanted = wanted_, url = *record.downloadUrlStr, path = *record.savePath] {
    if (*wanted) UnitCaptions::keepBeside(url, path);
  });
}

}  // namespace app
