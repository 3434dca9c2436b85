/*
 * Reaches the engine's protected float bookkeeping by deriving FloatsHolder from html_tag and
 * taking pointers to its protected members, which then apply to any html_tag. Each public function
 * first climbs from the element to the nearest ancestor that holds floats, then reads or edits
 * that holder's left and right lists. Every edit to the lists or to an entry's position
 * invalidates the holder's cached line extents, so the next line query recomputes them from the
 * changed lists.
 */
#include "platform/web/PageFloatLists.h"

#include <algorithm>

namespace pf {

namespace {

// Reaches the engine's lists of a holder, which it keeps to itself.
class FloatsHolder : public litehtml::html_tag {
 public:
  static litehtml::html_tag* of(const litehtml::element& inside) {
    // The climb starts at the parent, so a box that itself holds floats reaches the holder above
    // it; null when no ancestor holds floats or it is no html_tag.
    auto holder = inside.parent();
    while (holder && !holder->is_floats_holder()) holder = holder->parent();
    return dynamic_cast<litehtml::html_tag*>(holder.get());
  }

  // The member pointer names a protected html_tag member through the derived class, so it can be
  // applied to any html_tag, not only FloatsHolder objects.
  static litehtml::floated_box::vector& left(litehtml::html_tag& tag) { return tag.*(&FloatsHolder::m_floats_left); }
  static litehtml::floated_box::vector& right(litehtml::html_tag& tag) { return tag.*(&FloatsHolder::m_floats_right); }

  static void invalidate(litehtml::html_tag& tag) {
    (tag.*(&FloatsHolder::m_cache_line_left)).invalidate();
    (tag.*(&FloatsHolder::m_cache_line_right)).invalidate();
  }

  static int clearedTop(const litehtml::html_tag& tag, const litehtml::element::ptr& float_, int top) {
    return (tag.*(&FloatsHolder::get_cleared_top))(float_, top);
  }

  // Searches the left list, then the right, and returns the first entry for `float_`; null when it
  // was never placed there.
  static litehtml::floated_box* entryOf(litehtml::html_tag& tag, const litehtml::element::ptr& float_) {
    for (auto* list : {&left(tag), &right(tag)})
      for (auto& placed : *list)
        if (placed.el == float_) return &placed;
    return nullptr;
  }
};

bool within(litehtml::element::ptr element, const litehtml::element& box, const litehtml::element& holder) {
  // Stops at the holder, so only boxes between the float and its holder count, and the element
  // itself counts as inside `box`.
  for (; element && element.get() != &holder; element = element->parent())
    if (element.get() == &box) return true;
  return false;
}

}  // namespace

void PageFloatLists::forgetFloatsWithin(const litehtml::element& box) {
  auto* holder = FloatsHolder::of(box);
  if (!holder) return;
  for (auto* list : {&FloatsHolder::left(*holder), &FloatsHolder::right(*holder)})
    std::erase_if(*list, [&](const litehtml::floated_box& placed) { return within(placed.el, box, *holder); });
  FloatsHolder::invalidate(*holder);
}

std::optional<int> PageFloatLists::holderOffset(const litehtml::element::ptr& float_) {
  auto* holder = FloatsHolder::of(*float_);
  const auto* placed = holder ? FloatsHolder::entryOf(*holder, float_) : nullptr;
  if (!placed) return std::nullopt;
  // The entry's y is in holder coordinates and top() in the float's own box; for example, 250 −
  // 100 gives 150.
  return placed->pos.y - float_->top();
}

std::optional<int> PageFloatLists::lowestEarlierTop(const litehtml::element::ptr& float_) {
  auto* holder = FloatsHolder::of(*float_);
  if (!holder) return std::nullopt;
  std::optional<int> lowest;
  for (auto* list : {&FloatsHolder::left(*holder), &FloatsHolder::right(*holder)})
    for (const auto& placed : *list)
      if (placed.el != float_) lowest = std::max(lowest.value_or(placed.pos.y), placed.pos.y);
  return lowest;
}

void PageFloatLists::move(const litehtml::element::ptr& float_, int dx, int dy) {
  // The element's own position moves even when its holder keeps no entry for it.
  litehtml::position& at = float_->get_position();
  at.x += dx;
  at.y += dy;
  auto* holder = FloatsHolder::of(*float_);
  auto* placed = holder ? FloatsHolder::entryOf(*holder, float_) : nullptr;
  if (!placed) return;
  placed->pos.x += dx;
  placed->pos.y += dy;
  FloatsHolder::invalidate(*holder);
}

int PageFloatLists::clearedTop(const litehtml::html_tag& container, const litehtml::element::ptr& float_, int top) {
  return FloatsHolder::clearedTop(container, float_, top);
}

}  // namespace pf
