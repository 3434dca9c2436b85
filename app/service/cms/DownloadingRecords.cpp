/*
 * Keeps each record twice over: in a list, for the order added, and in a map from unit to the list
 * positions of that unit's records. List positions stay valid when other entries are erased, so
 * removeUnit can erase a unit's records directly without walking the list.
 */
#include "app/service/cms/DownloadingRecords.h"

namespace app {

DownloadingRecords::DownloadingRecords(const std::vector<Record>& records) {
  for (const Record& record : records) add(record);
}

void DownloadingRecords::add(const Record& record) {
  order_.push_back(record);
  // std::prev(order_.end()) is the node just pushed; adding a unit again gives it a second
  // position rather than replacing the first.
  byUnit_[record->scoId].push_back(std::prev(order_.end()));
}

void DownloadingRecords::removeUnit(const Unit& scoId) {
  const auto found = byUnit_.find(scoId);
  if (found == byUnit_.end()) return;
  for (const auto& place : found->second) order_.erase(place);
  byUnit_.erase(found);
}

bool DownloadingRecords::hasUnit(const Unit& scoId) const {
  return byUnit_.contains(scoId);
}

DownloadingRecords::Record DownloadingRecords::onlyRecordOf(const Unit& scoId) const {
  const auto found = byUnit_.find(scoId);
  // A unit listed twice answers null, the same as an unlisted one, rather than either record.
  if (found == byUnit_.end() || found->second.size() != 1) return nullptr;
  return *found->second.front();
}

std::vector<DownloadingRecords::Record> DownloadingRecords::records() const {
  return {order_.begin(), order_.end()};
}

}  // namespace app
