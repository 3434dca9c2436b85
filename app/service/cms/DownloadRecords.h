#pragma once
// The learner's download records: the lists loaded from table sco_download_info and kept in step with
// it (every record, the first of each unit, those not yet downloaded, the one whose bytes came last),
// the queue that writes their rows off the main thread, and the lookups of their rows and files.
// A learner's file is shared with other learners' records of the same unit and deleted only when no
// other record refers to it.
//
// Threads: main queue only, except that the write queue takes writes from any thread (its own rules).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Namespace.h"
#include "app/model/cms/ScoDownloadInfo.h"
#include "app/service/cms/DownloadingRecords.h"
#include "core/db/VelkDBHelper.h"
#include "core/db/VelkDBWriteQueue.h"

namespace app {

class DownloadRecords {
 public:
  using Record = std::shared_ptr<ScoDownloadInfo>;
  using Records = std::vector<Record>;
  using Text = std::optional<std::string>;

  explicit DownloadRecords(std::shared_ptr<VelkDBHelper> db);

  VelkDBWriteQueue& writes() { return *writes_; }
  // Row writes on the calling thread (inside a writeNow of the writer, in its transaction).
  void store(const Record& record) const { db_->updateObject(record); }
  void storeAll(const Records& records) const;
  void deleteAll(const Records& records) const;

  // The text a unit (or a record) answers for the key; nullopt for no such text.
  static Text unitText(const pf::Object& unit, const std::string& key);

  // Loads the learner's rows; a record left waiting or downloading with no transfer running reads
  // paused.
  void load(const Text& learner, const std::function<bool(const ScoDownloadInfo&)>& transferRunning);
  // The learner the lists were loaded for, once loaded.
  const std::optional<Text>& listsLearner() const { return learner_; }
  // Empties the lists and answers the records that were not yet downloaded.
  Records forget();

  // Every record: the rows loaded plus records added since.
  const Records& all() const { return all_; }
  Record first(const Text& scoId) const;
  void add(const Record& record);
  // Drops every record of the record's unit from all().
  void dropUnit(const Record& record);
  // Drops the unit from every list.
  void remove(const Record& record);

  // ---- the records not yet downloaded: none until loaded
  bool downloadingLoaded() const { return downloading_.has_value(); }
  Records downloading() const;
  std::size_t downloadingCount() const;
  bool isDownloading(const Text& scoId) const;
  // The unit's record when exactly one is listed.
  Record onlyDownloading(const Text& scoId) const;
  // Lists the record once loaded.
  void listDownloading(const Record& record);
  void unlistDownloading(const Text& scoId);

  // The record of the transfer whose bytes were reported last.
  const Record& current() const { return current_; }
  void setCurrent(Record record) { current_ = std::move(record); }

  // ---- rows and files
  // A copy, for the learner under a new key, of the unit's row with the most bytes among all learners'.
  Record copyOfFullest(const Text& scoId, const Text& learner) const;
  // A new record for the unit: its files in the download folders under a name of its own, the unit
  // id as downloadId, no key; no file paths when the address ends in no usable file name.
  static Record newRecord(const Text& videoUrl, const Text& scoId, const Text& courseId, const Text& learner);
  // Deletes the files (and their captions) of the unit's record that no other record refers to.
  void deleteFilesOf(const Text& scoId) const;
  // Ids of the course's units the learner has any record of.
  std::vector<std::string> unitIdsOfCourse(const Text& courseId, const Text& learner) const;
  Records completeOfCourse(const Text& courseId) const;

 private:
  bool stillReferredToByOthers(const ScoDownloadInfo& own, const std::string& path) const;

  const std::shared_ptr<VelkDBHelper> db_;
  const std::unique_ptr<VelkDBWriteQueue> writes_;
  Records all_;
  // The first record of all_ for each unit: every start looks its unit up.
  std::unordered_map<Text, Record> firstOfUnit_;
  std::optional<DownloadingRecords> downloading_;
  Record current_;
  std::optional<Text> learner_;
};

}  // namespace app
