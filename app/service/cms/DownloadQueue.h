#pragma once
// The learner's transfers through the file downloader: starting, pausing and stopping them, at most a
// given number running at a time, and the finish gate. A transfer carries its record's "courseId",
// "scoId", "userId" and "sid" to its callbacks.
//
// The finish gate runs on the request thread when a transfer has its whole file: the record is marked
// finishing there, before the transfer is seen ended, so no start queues it again, and its finished row
// is written (with the course's summary and the unit's name read) by the record writer before the
// finish is told. A finishing record is left to finish by pauses, and its row is the finish's.
//
// Threads: the finishing marks are guarded by their mutex (the gate marks them on the request thread);
// everything else is for the main queue.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/Namespace.h"
#include "app/model/cms/CourseDownloadInfo.h"
#include "app/model/cms/ScoDownloadInfo.h"
#include "app/service/cms/DownloadNotices.h"
#include "app/service/cms/DownloadRecords.h"
#include "app/service/cms/FileDownloader.h"
#include "core/db/VelkDBWriteQueue.h"
#include "core/http/HttpRequest.h"
#include "core/http/HttpRequestDelegate.h"
#include "platform/foundation/Mutex.h"

namespace app {

class DownloadQueue {
 public:
  using Record = DownloadRecords::Record;
  using Records = DownloadRecords::Records;
  using Text = DownloadRecords::Text;

  // What a transfer's finish wrote into the store before it was reported.
  struct Finish {
    std::weak_ptr<HttpRequest> request;
    std::string sid;
    Text scoId;
    Text learner;
    unsigned long long fileSize = 0;
    std::shared_ptr<CourseDownloadInfo> summary;
    std::string name;
  };

  // The records' lists and rows, and the observer that hears of pauses, are the service's.
  DownloadQueue(DownloadRecords& records, const DownloadNotices& notices, int maxRunning);

  const std::shared_ptr<FileDownloader>& downloader() const { return downloader_; }
  // Where the transfers report, and the gate their finishes pass.
  void listen(std::weak_ptr<HttpRequestDelegate> delegate, FileDownloader::FinishGate gate);

  bool isQueued(const DownloadInfo& record) const;
  // Queues the record's transfer, waiting, unless one is already queued or finishing: a second
  // would write the same temporary file.
  void start(const Record& record);
  // Stops the transfer of the unit's downloading record and stores it paused, unless its end got there
  // first (it is finishing). Inside a writeNow of the record writer.
  void pause(const Text& scoId);
  // Pauses every waiting or downloading record and stores every record with its progress. Inside a
  // writeNow of the record writer.
  void pauseAll();
  // Stops the transfers of the records waiting or downloading and has those that became paused
  // stored so, leaving the finishing ones to finish.
  void stop(const Records& records);
  // Forgets the record's transfer, stopping it first.
  void remove(const DownloadInfo& record);

  bool isFinishing(const ScoDownloadInfo& record) EXCLUDES(finishingMutex_);
  void forgetFinishing(const Text& sid) EXCLUDES(finishingMutex_);
  // The rows of the records for a write of them all: a finishing record's row is its finish's.
  Records rowsToStore(const Records& records);

  // ---- the finish gate
  // Marks the successful transfer's record finishing; null for a transfer that failed or names no key.
  std::shared_ptr<Finish> beginFinish(const HttpRequest::Ptr& request) EXCLUDES(finishingMutex_);
  // The write of the finished row, for the record writer: fills in the finish.
  static VelkDBWriteQueue::Write finishWrite(const std::shared_ptr<Finish>& finish,
                                             const HttpRequest& request);
  // Keeps the finish stored until its transfer reports it.
  void keep(const Finish& finish);
  // The finish stored for this very transfer (not an earlier one of its record).
  std::optional<Finish> take(const HttpRequest::Ptr& request);

  // An entry the transfer carries from its record.
  static Text infoOf(const HttpRequest& request, const char* key);
  static bool succeeded(int status) { return status >= 200 && status < 300; }
  // The whole file's size from the answer's head: the total of a "Content-Range", else the length.
  static unsigned long long wholeFileSize(const HttpRequest& request);

 private:
  DownloadRecords& records_;
  const DownloadNotices& notices_;
  const std::shared_ptr<FileDownloader> downloader_;
  // Finishes stored and not yet reported by their transfers, by record key (a burst of finishes has
  // hundreds waiting, and each report looks its own up).
  std::unordered_map<std::string, Finish> finishes_;
  // The keys of the records finishing: marked on the request thread before the transfer is seen
  // ended, cleared once the record has moved (or gone).
  pf::Mutex finishingMutex_;
  std::unordered_set<std::string> finishing_ GUARDED_BY(finishingMutex_);
};

}  // namespace app
