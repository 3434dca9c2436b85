#pragma once
// The server's side of the study-record sync: the device sends every record it holds and gets back
// the server's records of the user. One blocking remote call; a failure answers null and reaches the
// delegate with the path.

#include <functional>
#include <memory>

#include "app/Namespace.h"
#include "app/model/cms/CourseStudyRecord.h"
#include "core/open/OpenService.h"
#include "platform/foundation/Value.h"

namespace app {

class OpenPhoneCourseStudyRecordService : public OpenService {
 public:
  static constexpr char kSyncPath[] = "/v1/els/phonecoursestudyrecord/sync";

  using OpenService::OpenService;

  // clientRecords: CourseStudyRecord objects, each with its scoStudyRecordList. Answers the server's
  // CourseStudyRecord objects of the user, each with its unit records.
  pf::ArrayPtr sync(const pf::ArrayPtr& clientRecords);
  // The same, each of the server's records handed to take as the answer is read, none kept: an answer
  // too large for memory is read from a file. false when the server gave no list.
  using RecordSink = std::function<void(std::shared_ptr<CourseStudyRecord> record)>;
  bool sync(const pf::ArrayPtr& clientRecords, const RecordSink& take);
  // The same, the device's records written into the request as next gives them (null past the last),
  // none kept: a request too large for memory is sent from a file.
  using RecordSource = std::function<std::shared_ptr<CourseStudyRecord>()>;
  bool sync(const RecordSource& next, const RecordSink& take);

  // The request's text leaves in pieces of about this size.
  static constexpr std::size_t kRequestPieceBytes = 64 * 1024;

 private:
  bool answeredList(const pf::Value& answer);
};

}  // namespace app
