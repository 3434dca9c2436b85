/*
 * Keeps the signed-in user's search texts in cms_search_info. A repeated text gets its time
 * refreshed. A new text is saved as a new row, and when the user's history is already full its
 * oldest row is deleted first. historyOf reads the history newest first; both the public reader
 * and the trimming rely on that order.
 */
#include "app/service/cms/CmsSearchService.h"

namespace app {

CmsSearchService::CmsSearchService(std::weak_ptr<ServiceDelegate> delegate)
    : BaseService(delegate), commonService_(std::make_unique<CommonService>(delegate)) {}

std::vector<std::shared_ptr<CmsSearchInfo>> CmsSearchService::findAllCourseSearchInfo() {
  const std::optional<std::string> userId = commonService_->getCurrentUserId();
  if (!userId) return {};
  return historyOf(*userId);
}

bool CmsSearchService::updateCourseSearchTableWithSearchStr(const std::optional<std::string>& searchStr) {
  const std::optional<std::string> userId = commonService_->getCurrentUserId();
  if (!userId || !searchStr || searchStr->empty()) return false;
  const pf::Value found = dbHelper->queryForObject(
      CmsSearchInfo::kClassName, "SELECT * FROM cms_search_info WHERE title = ? and user_id = ?",
      {*searchStr, *userId});
  // A text already stored for this user only gets its time refreshed, which moves it to the top;
  // no duplicate row is made.
  if (const auto search = found.objectAs<CmsSearchInfo>()) {
    search->lastTime = pf::Date::now();
    return dbHelper->updateObject(search);
  }
  const std::vector<std::shared_ptr<CmsSearchInfo>> history = historyOf(*userId);
  // The history is newest first, so back() is the oldest row. With 10 rows it is deleted before
  // the eleventh is saved; a row without a searchId is left in place.
  if (history.size() >= kHistoryLimit && history.back()->searchId)
    dbHelper->deleteObject(CmsSearchInfo::kClassName, pf::Value(*history.back()->searchId));
  auto search = std::make_shared<CmsSearchInfo>();
  search->userId = userId;
  search->title = searchStr;
  search->lastTime = pf::Date::now();
  return dbHelper->saveObject(search);
}

std::vector<std::shared_ptr<CmsSearchInfo>> CmsSearchService::historyOf(const std::string& userId) {
  std::vector<std::shared_ptr<CmsSearchInfo>> history;
  for (const pf::Value& row : dbHelper->queryForList(
           CmsSearchInfo::kClassName,
           "SELECT * FROM cms_search_info where user_id = ? ORDER BY last_time DESC", {userId})) {
    if (auto search = row.objectAs<CmsSearchInfo>()) history.push_back(std::move(search));
  }
  return history;
}

}  // namespace app
