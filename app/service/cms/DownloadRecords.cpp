/*
 * Holds the learner's download rows in memory, along with the row and file operations around them.
 * load reads the learner's rows, shows stale running states as paused and rebuilds all_,
 * firstOfUnit_ and the downloading list. After that, add, dropUnit and remove keep those lists in
 * step, and forget empties them. newRecord and copyOfFullest build records for new downloads.
 * deleteFilesOf removes a unit's files only when no row of another learner or unit points at them.
 */
#include "app/service/cms/DownloadRecords.h"

#include "app/service/cmn/ValueLists.h"
#include "app/service/cms/UnitCaptions.h"
#include "core/reflect/TypeCode.h"
#include "core/util/CommonUtil.h"
#include "core/util/FileTool.h"
#include "core/util/MD5HexDigest.h"
#include "platform/foundation/FilePath.h"
#include "platform/net/Url.h"

namespace app {

namespace {

const std::string kRecordTable = downloadTableName;

// The file name an address ends in, from its decoded path (a query is no part of it).
std::string lastFileNameOf(const std::string& address) {
  if (const std::optional<pf::Url> url = pf::Url::parse(address))
    return pf::path::lastPathComponent(url->path());
  return pf::path::lastPathComponent(address);
}

}  // namespace

DownloadRecords::DownloadRecords(std::shared_ptr<VelkDBHelper> db)
    : db_(std::move(db)), writes_(std::make_unique<VelkDBWriteQueue>(db_)) {}

void DownloadRecords::storeAll(const Records& records) const {
  // An empty list is skipped, so no empty batch reaches the store.
  if (!records.empty()) db_->updateObjectsUseBatch(arrayOf(records));
}

void DownloadRecords::deleteAll(const Records& records) const {
  if (!records.empty()) db_->deleteObjectsUseBatch(arrayOf(records));
}

DownloadRecords::Text DownloadRecords::unitText(const pf::Object& unit, const std::string& key) {
  // The property is checked first so valueForKey is never asked for an unknown key. A value that
  // is not a string gives nullopt.
  if (!unit.objectClass().findProperty(key)) return std::nullopt;
  const pf::Value value = unit.valueForKey(key);
  if (const std::string* text = value.string()) return *text;
  return std::nullopt;
}

void DownloadRecords::load(const Text& learner,
                           const std::function<bool(const ScoDownloadInfo&)>& transferRunning) {
  Records records = objectsOf<ScoDownloadInfo>(
      db_->queryForList(ScoDownloadInfo::kClassName, "select * from " + kRecordTable + " where user_id = ?",
                        {textValue(learner)}));
  Records downloading;
  for (const Record& record : records) {
    // Downloaded records stay out of the downloading list, though they still go into all_ below.
    if (record->hasDownloaded) continue;
    // Waiting or downloading with no transfer: the process that ran it has ended.
    const bool running = record->downloadState == DownloadInfo::kDownloading ||
                         record->downloadState == DownloadInfo::kWaiting;
    // Only the in-memory state changes here; the row is not rewritten.
    if (running && !transferRunning(*record)) record->downloadState = DownloadInfo::kPaused;
    downloading.push_back(record);
  }
  // emplace replaces any list left from an earlier load.
  downloading_.emplace(downloading);
  all_.clear();
  firstOfUnit_.clear();
  // Because map emplace never overwrites, firstOfUnit_ keeps the earliest record of each unit in
  // query order.
  for (const Record& record : records) add(record);
  // current_ may belong to the previous learner, so it is cleared.
  current_.reset();
  learner_ = learner;
}

DownloadRecords::Records DownloadRecords::forget() {
  // This is read before downloading_ is reset, which would otherwise make it empty.
  Records left = downloading();
  all_.clear();
  firstOfUnit_.clear();
  downloading_.reset();
  current_.reset();
  learner_.reset();
  return left;
}

DownloadRecords::Record DownloadRecords::first(const Text& scoId) const {
  const auto found = firstOfUnit_.find(scoId);
  return found == firstOfUnit_.end() ? nullptr : found->second;
}

void DownloadRecords::add(const Record& record) {
  all_.push_back(record);
  firstOfUnit_.emplace(record->scoId, record);
}

void DownloadRecords::dropUnit(const Record& record) {
  std::erase_if(all_, [&](const Record& other) { return record->isEqual(other); });
  firstOfUnit_.erase(record->scoId);
}

void DownloadRecords::remove(const Record& record) {
  unlistDownloading(record->scoId);
  dropUnit(record);
  // current_ is cleared only when it is the record removed.
  if (current_ && record->isEqual(current_)) current_.reset();
}

DownloadRecords::Records DownloadRecords::downloading() const {
  return downloading_ ? downloading_->records() : Records{};
}

std::size_t DownloadRecords::downloadingCount() const {
  return downloading_ ? downloading_->size() : 0;
}

bool DownloadRecords::isDownloading(const Text& scoId) const {
  return downloading_ && downloading_->hasUnit(scoId);
}

DownloadRecords::Record DownloadRecords::onlyDownloading(const Text& scoId) const {
  return downloading_ ? downloading_->onlyRecordOf(scoId) : nullptr;
}

void DownloadRecords::listDownloading(const Record& record) {
  if (downloading_) downloading_->add(record);
}

void DownloadRecords::unlistDownloading(const Text& scoId) {
  if (downloading_) downloading_->removeUnit(scoId);
}

DownloadRecords::Record DownloadRecords::copyOfFullest(const Text& scoId, const Text& learner) const {
  // The inner max spans every learner's rows of the unit. If several rows tie at that size,
  // queryForObject decides which one comes back.
  const auto row = db_->queryForObject(ScoDownloadInfo::kClassName,
                                       "select * from " + kRecordTable +
                                           " where downloaded_size = (select max(downloaded_size) from " +
                                           kRecordTable + " where sco_id = ?) and sco_id = ?",
                                       {textValue(scoId), textValue(scoId)})
                       .objectAs<ScoDownloadInfo>();
  if (!row) return nullptr;
  // The copy gets a fresh key and the new learner, so it does not carry the other learner's key or
  // owner.
  row->sid = CommonUtil::createNewUUID();
  row->userId = learner;
  return row;
}

DownloadRecords::Record DownloadRecords::newRecord(const Text& videoUrl, const Text& scoId,
                                                   const Text& courseId, const Text& learner) {
  auto record = std::make_shared<ScoDownloadInfo>();
  record->downloadUrlStr = videoUrl;
  record->scoId = scoId;
  record->courseId = courseId;
  record->userId = learner;
  record->downloadId = record->scoId;
  const std::string name = lastFileNameOf(record->downloadUrlStr.value_or(""));
  // A name that would leave the folder gets no paths; units that end in the same name keep apart.
  if (FileTool::pathInDir(FileTool::getDownloadDir(), name)) {
    // The final and temporary files share this name and differ only by folder.
    const std::string own = MD5HexDigest::MD5TO32Lower(record->scoId.value_or("")) + "_" + name;
    record->savePath = FileTool::pathInDir(FileTool::getDownloadDir(), own);
    record->tempSavePath = FileTool::pathInDir(FileTool::getDownloadTmpDir(), own);
  }
  return record;
}

bool DownloadRecords::stillReferredToByOthers(const ScoDownloadInfo& own, const std::string& path) const {
  // With "is", null ids compare equal, so the caller's own row is excluded even when its user or
  // unit id is null.
  const pf::Value count = db_->queryForSingleResult(
      TypeCode::Number,
      "select count(*) from " + kRecordTable +
          " where (save_path = ? or temp_save_path = ?) and not (user_id is ? and sco_id is ?)",
      {path, path, textValue(own.userId), textValue(own.scoId)});
  // A count that cannot be read keeps the file: losing another learner's download is worse.
  return count.isNil() || count.intValue() != 0;
}

void DownloadRecords::deleteFilesOf(const Text& scoId) const {
  if (!scoId) return;
  const Record own = first(scoId);
  if (!own) return;
  // The final and temporary paths are checked one by one, and empty or absent paths are skipped.
  for (const Text& path : {own->savePath, own->tempSavePath}) {
    if (path && !path->empty() && !stillReferredToByOthers(*own, *path)) {
      FileTool::deleteFile(*path);
      // Captions go only together with a file that was deleted.
      UnitCaptions::removeBeside(*path);
    }
  }
}

std::vector<std::string> DownloadRecords::unitIdsOfCourse(const Text& courseId, const Text& learner) const {
  // This reads the store rather than all_, so it also covers rows that are not in the lists.
  return textsOf(db_->queryForList(
      "NSString", "select sco_id from " + kRecordTable + " where course_id = ? and user_id = ?",
      {textValue(courseId), textValue(learner)}));
}

DownloadRecords::Records DownloadRecords::completeOfCourse(const Text& courseId) const {
  Records complete;
  for (const Record& record : all_) {
    // This works from the in-memory all_ only, so rows stored but never added are not seen.
    if (record->courseId == courseId && record->isComplete()) complete.push_back(record);
  }
  return complete;
}

}  // namespace app
