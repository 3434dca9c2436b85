#pragma once
// One value for each of the deck's four sides, looked up by the side itself. A side that is none
// of the four (None, or a number cast to a side) has no value: find() answers null and the index
// operator throws std::out_of_range, so no lookup reads past the four.

#include <array>
#include <cstddef>

#include "ui/Namespace.h"
#include "ui/deck/PanelDeckTypes.h"

namespace ui {

template <typename T>
class DeckSideMap {
 public:
  DeckSideMap() = default;
  explicit DeckSideMap(const T& each) { values_.fill(each); }

  T& operator[](DeckSide side) { return values_.at(slotOf(side)); }
  const T& operator[](DeckSide side) const { return values_.at(slotOf(side)); }
  T* find(DeckSide side) { return slotOf(side) < values_.size() ? &values_[slotOf(side)] : nullptr; }
  const T* find(DeckSide side) const { return slotOf(side) < values_.size() ? &values_[slotOf(side)] : nullptr; }

 private:
  // Left is the first slot; a side outside the four answers a slot past the end.
  static std::size_t slotOf(DeckSide side) {
    const auto number = static_cast<std::size_t>(side);
    return number >= 1 ? number - 1 : kNoSlot;
  }
  static constexpr std::size_t kNoSlot = 4;

  std::array<T, 4> values_{};
};

}  // namespace ui
