#pragma once
// Hears what the learner's transfers report and applies it to their records: the answer's head raises
// the record's total size, bytes make it downloading and move its progress, a finish makes it finished
// once its row is committed (the finish gate's row, or one written here), and a failure stores it
// failed (not found on 404, begun afresh on 416) before the observer hears of it. A transfer's reports
// reach only the record it was started for; a learner who has left hears nothing. A failed record
// shows what of its file is on disk, where the next start goes on from.
//
// Threads: main queue only. Writes whose completion comes later go through the service's hooks, which
// run the completion only while the service (and so this part) is there.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Namespace.h"
#include "app/service/cms/DownloadCaptions.h"
#include "app/service/cms/DownloadCatalogue.h"
#include "app/service/cms/DownloadNotices.h"
#include "app/service/cms/DownloadQueue.h"
#include "app/service/cms/DownloadRecords.h"
#include "app/service/cms/DownloadedCourses.h"
#include "core/db/VelkDBWriteQueue.h"
#include "core/http/HttpRequest.h"

namespace app {

class DownloadReports {
 public:
  // The service's parts it works with.
  struct Parts {
    DownloadRecords& records;
    DownloadQueue& queue;
    const DownloadCatalogue& catalogue;
    DownloadedCourses& courses;
    const DownloadNotices& notices;
    DownloadCaptions& captions;
  };

  using Record = DownloadRecords::Record;
  using Text = DownloadRecords::Text;
  using Finish = std::optional<DownloadQueue::Finish>;

  // What the service does for its parts.
  struct Hooks {
    // Hands the write to the record writer; once committed, then runs on the main queue, told whether
    // the record is still the learner's listed one.
    std::function<void(const Record& record, VelkDBWriteQueue::Write write,
                       std::function<void(bool listed)> then)>
        storeLater;
    // Runs then on the main queue once the writes handed over before have committed.
    std::function<void(std::function<void()> then)> afterWrites;
    // The signed-in learner, asked anew each time.
    std::function<Text()> learner;
  };

  DownloadReports(Parts parts, Hooks hooks) : parts_(parts), hooks_(std::move(hooks)) {}

  void started(const HttpRequest::Ptr& request);
  void headReceived(const HttpRequest::Ptr& request);
  void bytesReceived(const HttpRequest::Ptr& request);
  void progressed(float progress);
  void finished(const HttpRequest::Ptr& request);
  void failed(const HttpRequest::Ptr& request);
  // After the finish gate handed its report on: tells it here when the transfer's listeners are gone.
  void tellIfReportLost(const DownloadQueue::Finish& stored, bool written);
  // The unit's title as the learner knows it, for the desktop's notification.
  std::string nameOfUnit(const Text& scoId) const;
  // Why a transfer ended without its file: an error status, or an answer whose range does not go on
  // from the partial file (the server's); the file not written (no room left, or another refusal of
  // the file system); no answer, the link up (no server took the connection); else it was cut.
  static DownloadInfo::Failure failureOf(const HttpRequest& request);

 private:
  // The downloading record of the unit, when it is the one the transfer was started for (the same
  // key, when the transfer names one).
  Record recordOfTransfer(const Text& scoId, const Text& sid) const;
  Record recordOfRequest(const HttpRequest& request) const;
  // The finish told: the record becomes finished and the observer hears of it.
  void reportFinish(const HttpRequest::Ptr& request, const Finish& stored);
  // The record becomes finished; its row is written here unless the finish gate wrote it.
  void finishRecord(const Record& record, const Finish& stored);
  // The record of a transfer that ended without its file: failed, or not found on 404.
  void failTransfer(const HttpRequest::Ptr& request, const Record& record, int state, bool restart);
  // The failed row's size and progress from its partial file on disk.
  static void showPartialFile(const HttpRequest& request, ScoDownloadInfo& row);
  void tellFailed(const HttpRequest::Ptr& request) const;

  const Parts parts_;
  const Hooks hooks_;
};

}  // namespace app
