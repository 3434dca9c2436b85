/*
 * Keeps blog entries in a deque sorted by (time, position), oldest first. add inserts one entry in
 * place and skips an exact duplicate, addAll merges two sorted timelines, and countAfter
 * binary-searches on time.
 */
#include "tools/devserver/demo/BlogTimeline.h"

#include <algorithm>
#include <iterator>

namespace devserver {

void BlogTimeline::add(std::size_t position, double time) {
  const Entry entry{time, position};
  // A new post is nearly always the latest, and a generated one the earliest: neither moves the others.
  if (oldestFirst_.empty() || oldestFirst_.back() < entry) {
    oldestFirst_.push_back(entry);
    return;
  }
  if (entry < oldestFirst_.front()) {
    oldestFirst_.push_front(entry);
    return;
  }
  // Here the entry lies strictly inside the range. An entry equal in both time and position is
  // already held, so it is not inserted again.
  const auto at = std::lower_bound(oldestFirst_.begin(), oldestFirst_.end(), entry);
  if (at == oldestFirst_.end() || *at != entry) oldestFirst_.insert(at, entry);
}

void BlogTimeline::addAll(const BlogTimeline& other) {
  std::deque<Entry> both;
  std::set_union(oldestFirst_.begin(), oldestFirst_.end(), other.oldestFirst_.begin(), other.oldestFirst_.end(),
                 std::back_inserter(both));
  oldestFirst_ = std::move(both);
}

std::size_t BlogTimeline::countAfter(double time) const {
  const auto later = std::partition_point(oldestFirst_.begin(), oldestFirst_.end(),
                                          [time](const Entry& entry) { return entry.time <= time; });
  return static_cast<std::size_t>(oldestFirst_.end() - later);
}

}  // namespace devserver
