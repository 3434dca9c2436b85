/*
 * Records screen views for screens derived from kScreenBases: the static entry point filters the
 * object, builds a record from its viewName, the current time and the signed-in user, and hands it
 * to the single instance. That instance's deque is read, cleared and appended to only while mutex_
 * is held.
 */
#include "app/service/cmn/SystemLogRecordSevice.h"

#include "app/service/cmn/CommonService.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/MutexLock.h"
#include "platform/runtime/Class.h"

namespace app {

namespace {

bool isRecordedScreen(const pf::Object& object) {
  // A base name that the class registry does not know is skipped, so an object is recorded only
  // when a registered base is its class or an ancestor.
  for (const char* base : SystemLogRecordSevice::kScreenBases) {
    const pf::Class* cls = pf::ClassRegistry::find(base);
    if (cls && object.isKindOf(*cls)) return true;
  }
  return false;
}

}  // namespace

SystemLogRecordSevice& SystemLogRecordSevice::defaultLogServer() {
  static SystemLogRecordSevice instance;
  return instance;
}

void SystemLogRecordSevice::takeALogForViewController(const pf::ObjectPtr& viewController) {
  if (!viewController || !isRecordedScreen(*viewController)) return;
  auto record = std::make_shared<ViewLogRecord>();
  const pf::Value viewName = viewController->valueForKey("viewName");
  if (const std::string* name = viewName.string()) record->viewName = *name;
  record->recordTime = CommonUtil::javaTimeMillsNumberSince1970WithDate(pf::Date::now());
  if (const std::shared_ptr<User> user = CommonService().getCurrentUser()) {
    record->userID = user->userId;
    record->userName = user->userName;
    record->corpID = user->corpCode;
    record->corpName = user->corpName;
  }
  defaultLogServer().keep(std::move(record));
}

std::vector<std::shared_ptr<ViewLogRecord>> SystemLogRecordSevice::records() const {
  pf::MutexLock lock(mutex_);
  return {records_.begin(), records_.end()};
}

void SystemLogRecordSevice::clearRecords() {
  pf::MutexLock lock(mutex_);
  records_.clear();
}

void SystemLogRecordSevice::keep(std::shared_ptr<ViewLogRecord> record) {
  pf::MutexLock lock(mutex_);
  records_.push_back(std::move(record));
  // The oldest record is dropped after the push, so at most kRecordsKept remain: the 201st record
  // evicts the first, leaving 200.
  if (records_.size() > kRecordsKept) records_.pop_front();
}

}  // namespace app
