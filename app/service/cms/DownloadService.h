#pragma once
// The process-wide manager of the current learner's unit downloads for offline study. It loads the
// learner's download records into memory lists, starts and pauses transfers through the file
// downloader (at most two at a time), hears every transfer's callbacks, keeps the records and table
// sco_download_info in step, and tells one observer (a download screen) what happened. The player asks
// it for the local file of a finished unit; the course service asks it for lists and removes downloads.
//
// States of a record (DownloadInfo::State): a new or copied record starts waiting (2), or finished (3)
// when copied from another learner's finished one; bytes arriving make it downloading (0); a pause
// makes it paused (1); a transfer ends finished (3) only on a successful answer, failed (4) otherwise,
// not found (5) on 404. A record left waiting or downloading by an ended process reads paused on load.
// A transfer's end is also told through the desktop's notifications while the window is elsewhere.
// A learner's file is shared with other learners' records of the same unit and deleted only when no
// other record refers to it.
//
// The records' rows are written off the main thread, in the order the service hands them over: a
// transfer's head, finish or failure changes its record only once its row is committed, and a finish
// (and a failure) is told only then, so a unit reported finished is on disk. Operations that act on
// the records (starts, pauses, removals, reloads) first wait for rows still being written and apply
// them. A record whose transfer has ended with success is finishing until it moves to the downloaded
// side: starting it again queues no second transfer, and pausing it leaves it to finish. A change of
// learner stops the transfers of the lists it empties; a transfer's reports reach only the record it was
// started for.
//
// Thread rules: the lists belong to the main queue; the instance is guarded by its own mutex. Every operation
// may be called from any thread: off the main thread it is handed to the main thread (DispatchQueue::sync),
// which runs it while the caller waits; the main thread must then be running its loop. Observer calls
// always arrive on the main thread. Records answered are the service's own objects: read them on the main
// queue.
//
// The service keeps the wiring; its parts do the work: DownloadRecords (the lists and the writer of their
// rows), DownloadQueue (the transfers and their finish gate), DownloadReports (what the transfers report,
// applied to their records), DownloadCatalogue (the courses and units the records belong to),
// DownloadedCourses, DownloadRemoval, DownloadNotices (the observer and the desktop) and DownloadCaptions.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Namespace.h"
#include "app/model/cmn/SelectedObject.h"
#include "app/model/cms/CourseDownloadInfo.h"
#include "app/model/cms/CourseInfo.h"
#include "app/model/cms/CourseSco.h"
#include "app/model/cms/ScoDownloadInfo.h"
#include "app/model/cms/ScoStudyRecord.h"
#include "app/service/cmn/BaseService.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/cms/DownloadCaptions.h"
#include "app/service/cms/DownloadCatalogue.h"
#include "app/service/cms/DownloadDelegate.h"
#include "app/service/cms/DownloadNotices.h"
#include "app/service/cms/DownloadQueue.h"
#include "app/service/cms/DownloadRecords.h"
#include "app/service/cms/DownloadRemoval.h"
#include "app/service/cms/DownloadReports.h"
#include "app/service/cms/DownloadedCourses.h"
#include "app/service/cms/FileDownloader.h"
#include "core/db/VelkDBWriteQueue.h"
#include "core/http/HttpProgressDelegate.h"
#include "core/http/HttpRequestDelegate.h"
#include "platform/foundation/SharedFromThis.h"

namespace app {

class DownloadService : public BaseService,
                        public HttpRequestDelegate,
                        public HttpProgressDelegate,
                        public pf::SharedFromThis<DownloadService> {
 public:
  using Record = std::shared_ptr<ScoDownloadInfo>;
  using Records = std::vector<Record>;
  using SelectedObjects = std::optional<std::vector<std::shared_ptr<SelectedObject>>>;

  static constexpr int kMaxConcurrentTransfers = 2;
  static constexpr char kNoVideoTitle[] = "友情提示：";
  static constexpr char kNoVideoMessage[] = "您当前学习的章节暂时没有上传视频哦！";
  static constexpr char kNoVideoButton[] = "确定";
  static constexpr const auto& kUnnamedUnit = DownloadNotices::kUnnamedUnit;

  // The one instance, built on first use with empty lists (the store must be initialised).
  static std::shared_ptr<DownloadService> instance();
  // Pauses every transfer and drops the instance; the next instance() builds a fresh one.
  static void unload();

  // ---- lists (Records loading and states) ----

  // Reloads every list from the table for the current learner; a change of learner empties the lists
  // first.
  void getDownloadInfos();
  void getCourses();
  void getScoInfos();
  // Keeps the previous list when the learner has no matching rows.
  void getScoStudyRecords();

  // Every record of the learner: the rows loaded plus records started since.
  Records downloadInfos();
  // The records not complete when loaded plus incomplete ones started since; empty until loaded.
  Records downloadingScos();
  // How many downloadingScos answers, without copying them: the manager's counts ask on every report.
  std::size_t downloadingCount();
  std::vector<std::shared_ptr<CourseInfo>> courseInfos();
  std::vector<std::shared_ptr<CourseSco>> scoInfos();
  std::vector<std::shared_ptr<ScoStudyRecord>> scoStudyRecords();
  std::vector<std::shared_ptr<CourseDownloadInfo>> downloadedCourses();
  // The record of the transfer whose bytes were reported last: progress reports go to it.
  Record currentDownloadingSco();
  std::shared_ptr<FileDownloader> downloader() const { return queue_.downloader(); }
  std::weak_ptr<DownloadDelegate> downloadDelegete();
  void setDownloadDelegete(std::weak_ptr<DownloadDelegate> observer);
  // The signed-in learner, asked anew each time.
  std::optional<std::string> userId();

  // ---- starting and pausing ----

  // Starts or resumes the unit's download; the unit answers "scoId", "videoUrl" and "courseId" (a
  // CourseSco). NO, with an alert, when the unit has no video address or its file name cannot be kept
  // in the download folder; YES otherwise, also when nothing needed starting.
  bool startDownloadingSco(const pf::ObjectPtr& unit);
  // startDownloadingSco of each unit, their records written in one transaction.
  void startDownloadingScos(const std::vector<pf::ObjectPtr>& units);
  // startDownloadingSco of every record of downloadingScos in state 0.
  void startDownloadTasks();
  void pauseDownloadingSco(const std::optional<std::string>& scoId);
  // Pauses every waiting or downloading unit and stores every record with its progress.
  void pauseAllTasks();

  // ---- lookups ----

  // The learner's first record of the unit.
  Record sdiWithScoId(const std::optional<std::string>& scoId);
  // The record of downloadingScos of the unit, only when exactly one matches.
  Record sdiIndownloadingInfosOfScoId(const std::optional<std::string>& scoId);
  // A copy, for the current learner under a new key, of the unit's row with the most bytes among all
  // learners' rows (same files); null when there is none.
  Record maxSizeSdiWithScoId(const std::optional<std::string>& scoId);
  // A new record for the unit: its files in the download folders under a name of its own, the unit id
  // as downloadId, no key. Without file paths when the address ends in no usable file name.
  Record scoDownloadInfoWithScoInfoReference(const pf::ObjectPtr& unit);
  // The finished file of the learner's unit, when it is there; nullopt otherwise (play it online).
  std::optional<std::string> vedioPathWithScoID(const std::optional<std::string>& scoId);

  // ---- downloaded courses, lookups and removal ----

  // Rebuilds downloadedCourses: the courses where the learner has finished units.
  void getDownloadedCourses();
  std::shared_ptr<CourseDownloadInfo> courseDownloadInfoOfCourse(const std::optional<std::string>& courseId);
  // The same for a learner, read through any store (the record writer's thread reads it there).
  static std::shared_ptr<CourseDownloadInfo> courseDownloadInfoOfCourse(
      VelkDBHelper& db, const std::optional<std::string>& courseId,
      const std::optional<std::string>& learner);
  // The learner's complete records of the course, from memory.
  Records downloadedSdisOfCourse(const std::optional<std::string>& courseId);
  // The course's units the learner has finished, by show order; nullopt for no course id.
  std::optional<std::vector<std::shared_ptr<CourseSco>>> downloadedScosOfCourse(
      const std::optional<std::string>& courseId);
  // Ids of the course's units the learner has any record of, whatever their state.
  std::vector<std::string> scoDownloadedWithCourseID(const std::optional<std::string>& courseId);
  std::shared_ptr<CourseInfo> courseInfoWithCourseId(const std::optional<std::string>& courseId);
  std::shared_ptr<CourseSco> scoInfoWithScoId(const std::optional<std::string>& scoId);
  std::shared_ptr<ScoStudyRecord> scoStudyInfoOfScoInfo(const std::shared_ptr<CourseSco>& sco);
  // Records of the learner whose file is complete.
  int downloadedCount();
  // Some record is downloading.
  bool chechUnDownloadedTask();

  // Deletes the learner's files of the unit that no other record refers to.
  void removeDownloadFileAccordingToSco(const std::optional<std::string>& scoId);
  // Removes the selected units' downloads (items whose value answers "scoId", such as the records):
  // transfers stop first, files go when no other learner holds them, rows are deleted.
  void removeDownloadScosInMarkableDownloadScos(const SelectedObjects& markableDownloadScos);
  // Removes the finished downloads of the selected courses (values are CourseDownloadInfo), then
  // rebuilds downloadedCourses and tells the observer once.
  void removeDownloadedCoursesInMarkableDownlaodedCourses(const SelectedObjects& markableDownloadedCourses);
  // Deletes the finished downloads of the courses from disk and table; the memory lists of records keep
  // them, the downloaded courses drop them.
  void removeDownloadedFilesAccordingToCourses(const std::vector<std::shared_ptr<CourseInfo>>& courses);

  // ---- transfer callbacks (main thread) ----

  using HttpRequestDelegate::request;
  void requestStarted(const HttpRequest::Ptr& request) override;
  void request(const HttpRequest::Ptr& request, const pf::Dictionary& didReceiveResponseHeaders) override;
  void requestFinished(const HttpRequest::Ptr& request) override;
  void keepCaptions(const DownloadInfo& record);
  void requestFailed(const HttpRequest::Ptr& request) override;
  void requestDidReceiveBytes(const HttpRequest::Ptr& request, long long bytes) override;
  void setProgress(float progress) override;

  // Built by instance().
  DownloadService();

 private:
  template <typename F>
  auto onMainQueue(F&& work);
  // Empties the lists when they were loaded for another learner than the current one, and stops
  // that learner's transfers.
  void forgetAnotherLearnersLists();
  // A finished record whose file is no longer there becomes a waiting one, so it downloads again.
  void downloadAgainWhenTheFileIsGone(const Record& record);
  // startDownloadingSco's work, inside a transaction of the record writer.
  bool startOne(const pf::ObjectPtr& unit);
  // Waits for the rows still being written and applies them (finishes stored are reported).
  void settle();
  // Writes off the main thread (write runs inside the writer's transaction); once committed, then runs
  // on the main queue while the service is there, told whether the record is still the learner's
  // listed one.
  void storeLater(const Record& record, VelkDBWriteQueue::Write write, std::function<void(bool listed)> then);
  // Runs then on the main queue while the service is there, once the writes handed over before have
  // committed.
  void afterWrites(std::function<void()> then);
  // The file downloader's finish gate, on the request thread: the finish is reported once its row is
  // committed.
  void storeFinish(const HttpRequest::Ptr& request, HttpRequest::BasicBlock report);
  // Brings the course's entry of downloadedCourses in step with the table after one of its units
  // changed.
  void refreshDownloadedCourse(const std::optional<std::string>& courseId);
  static void showNoVideoAlert();

  const std::unique_ptr<CommonService> commonService_;
  // Main queue only, but for what their own rules say.
  DownloadNotices notices_;
  DownloadCaptions captions_;
  DownloadRecords records_;
  DownloadQueue queue_;
  DownloadCatalogue catalogue_;
  DownloadedCourses courses_;
  DownloadRemoval removal_;
  DownloadReports reports_;
};

}  // namespace app
