#pragma once
// The learner's records not yet downloaded, in the order they were added, found by unit without a walk
// through the list: every chunk a transfer reports looks its record up by unit.

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Namespace.h"
#include "app/model/cms/ScoDownloadInfo.h"

namespace app {

class DownloadingRecords {
 public:
  using Record = std::shared_ptr<ScoDownloadInfo>;
  using Unit = std::optional<std::string>;

  DownloadingRecords() = default;
  explicit DownloadingRecords(const std::vector<Record>& records);

  void add(const Record& record);
  // Removes every record of the unit.
  void removeUnit(const Unit& scoId);
  bool hasUnit(const Unit& scoId) const;
  // The unit's record when exactly one is listed, null otherwise.
  Record onlyRecordOf(const Unit& scoId) const;
  // A copy in the order added.
  std::vector<Record> records() const;
  std::size_t size() const { return order_.size(); }

 private:
  std::list<Record> order_;
  std::unordered_map<Unit, std::vector<std::list<Record>::iterator>> byUnit_;
};

}  // namespace app
