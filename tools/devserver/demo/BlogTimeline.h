#pragma once
// Positions of stored blogs, newest first (among equal times the later stored first), kept in that
// order as blogs are added, so a page of a feed is a slice of it and counting the blogs
// after a moment is a binary search.

#include <compare>
#include <cstddef>
#include <deque>

namespace devserver {

class BlogTimeline {
 public:
  void add(std::size_t position, double time);
  // Adds the other's blogs that this one does not hold.
  void addAll(const BlogTimeline& other);

  std::size_t size() const { return oldestFirst_.size(); }
  // The position of the i-th newest blog; i < size().
  std::size_t newest(std::size_t i) const { return oldestFirst_[oldestFirst_.size() - 1 - i].position; }
  // How many blogs are later than time.
  std::size_t countAfter(double time) const;

 private:
  struct Entry {
    double time = 0;
    std::size_t position = 0;
    auto operator<=>(const Entry&) const = default;
  };
  // A deque: the demo's generated posts come newest first, each going in at the front.
  std::deque<Entry> oldestFirst_;
};

}  // namespace devserver
