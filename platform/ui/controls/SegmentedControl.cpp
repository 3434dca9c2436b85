/*
 * Splits the bounds into equal-width slots, one per segment, each holding a title or an image, and
 * draws them inside a rounded outline. selected_ holds an index or kNoSegment, and inserts and
 * removals shift it so it keeps naming the same segment. Touch tracking keeps the pressed segment
 * in pressed_ only while the touch stays on it. A release on that same enabled segment selects it
 * and sends value changed; a momentary control clears the selection right after sending.
 */
#include "platform/ui/controls/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Path.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/SystemStyle.h"
#include "platform/ui/layers/CurrentContext.h"

namespace pf {

namespace {

constexpr double kHeight = 29;
constexpr double kOutlineCornerRadius = 4;

}  // namespace

SegmentedControl::SegmentedControl() : SegmentedControl(std::vector<Item>{}) {}

SegmentedControl::SegmentedControl(std::vector<Item> items) {
  setOpaque(false);
  // Every segment starts enabled.
  for (Item& item : items) segments_.push_back({std::move(item), true});
  // The first frame is the fitted size, placed at the origin.
  setFrame({{0, 0}, sizeThatFits({0, 0})});
}

void SegmentedControl::setSelectedSegmentIndex(long index) {
  // Any index outside the segments, such as −1 or the count, leaves no selection.
  selected_ = index >= 0 && static_cast<size_t>(index) < segments_.size() ? index : kNoSegment;
  setNeedsDisplay();
}

void SegmentedControl::setTintColor(std::optional<Color> color) {
  tint_ = color;
  setNeedsDisplay();
}

void SegmentedControl::insertSegment(Item item, size_t index, bool animated) {
  (void)animated;
  // An index past the end appends.
  index = std::min(index, segments_.size());
  segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(index), {std::move(item), true});
  // A selection at or after the insertion point moves up by one, so it keeps its segment: with 2
  // selected, inserting at 1 gives 3.
  if (selected_ >= static_cast<long>(index)) ++selected_;
  setNeedsDisplay();
}

void SegmentedControl::removeSegmentAtIndex(size_t index, bool animated) {
  (void)animated;
  if (index >= segments_.size()) return;
  segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(index));
  // Removing the selected segment clears the selection; a selection after it shifts down by one.
  if (selected_ == static_cast<long>(index)) {
    selected_ = kNoSegment;
  } else if (selected_ > static_cast<long>(index)) {
    --selected_;
  }
  setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
  segments_.clear();
  selected_ = kNoSegment;
  setNeedsDisplay();
}

void SegmentedControl::setTitle(const std::string& title, size_t segment) {
  if (segment >= segments_.size()) return;
  // A title replaces an image in that slot, and setImage does the reverse.
  segments_[segment].item = title;
  setNeedsDisplay();
}

std::optional<std::string> SegmentedControl::titleForSegmentAtIndex(size_t segment) const {
  if (segment >= segments_.size()) return std::nullopt;
  if (const auto* title = std::get_if<std::string>(&segments_[segment].item)) return *title;
  return std::nullopt;
}

void SegmentedControl::setImage(std::shared_ptr<const Image> image, size_t segment) {
  if (segment >= segments_.size()) return;
  segments_[segment].item = std::move(image);
  setNeedsDisplay();
}

void SegmentedControl::setEnabled(bool enabled, size_t segment) {
  if (segment >= segments_.size()) return;
  segments_[segment].enabled = enabled;
  setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(size_t segment) const {
  return segment < segments_.size() && segments_[segment].enabled;
}

Rect SegmentedControl::rectForSegmentAtIndex(size_t segment) const {
  if (segments_.empty()) return {};
  const Rect area = bounds();
  // The width is split evenly: 3 segments in 150 give 50 each, and segment 2 starts at x 100.
  const double width = area.size.width / static_cast<double>(segments_.size());
  return {{area.origin.x + width * static_cast<double>(segment), area.origin.y}, {width, area.size.height}};
}

std::optional<size_t> SegmentedControl::segmentAt(Point point) const {
  for (size_t i = 0; i < segments_.size(); ++i) {
    if (rectForSegmentAtIndex(i).contains(point)) return i;
  }
  // Points outside every slot give no segment.
  return std::nullopt;
}

bool SegmentedControl::beginTracking(Point point) {
  pressed_ = segmentAt(point);
  // A touch on a disabled segment is not tracked at all.
  if (pressed_ && !segments_[*pressed_].enabled) pressed_.reset();
  setNeedsDisplay();
  return pressed_.has_value();
}

bool SegmentedControl::continueTracking(Point point) {
  // Once the touch leaves the pressed segment, it is dropped for the rest of the touch; coming
  // back does not restore it.
  if (pressed_ && segmentAt(point) != pressed_) {
    pressed_.reset();
    setNeedsDisplay();
  }
  return pressed_.has_value();
}

void SegmentedControl::endTracking(Point point) {
  // It is copied before the reset, so the redraw shows no pressed state while the result is still
  // checked.
  const auto pressed = pressed_;
  pressed_.reset();
  setNeedsDisplay();
  if (!pressed || segmentAt(point) != pressed) return;
  auto self = sharedAs<SegmentedControl>();
  const long index = static_cast<long>(*pressed);
  // Tapping the segment already selected sends nothing, unless the control is momentary.
  if (index == selected_ && !momentary_) return;
  selected_ = index;
  sendActionsForControlEvents(kValueChanged);
  // A momentary control counts as selected only while its targets run.
  if (momentary_) selected_ = kNoSegment;
}

void SegmentedControl::cancelTracking() {
  pressed_.reset();
  setNeedsDisplay();
}

Size SegmentedControl::sizeThatFits(Size size) const {
  (void)size;
  double widest = 0;
  for (const Segment& segment : segments_) {
    if (const auto* title = std::get_if<std::string>(&segment.item)) {
      // Every slot gets the widest content plus 24, so all segments have one width: content 50
      // wide across 3 segments gives 222.
      widest = std::max(widest, StringDrawing::sizeOfText(*title, *SystemStyle::controlFont()).width + 24);
    } else if (const auto& image = std::get<std::shared_ptr<const Image>>(segment.item)) {
      widest = std::max(widest, image->size().width + 24);
    }
  }
  return {std::ceil(widest * static_cast<double>(segments_.size())), kHeight};
}

void SegmentedControl::drawRect(const Rect& rect) {
  (void)rect;
  GraphicsContext* context = CurrentContext::get();
  if (!context || segments_.empty()) return;
  // A disabled control draws everything in the disabled text colour.
  const Color tint = isEnabled() ? tint_.value_or(SystemStyle::tint()) : SystemStyle::disabledText();
  // The half-point inset keeps the 1-point outline stroke inside the bounds.
  const Rect area = bounds().insetBy(0.5, 0.5);
  const Path outline = Path::withRoundedRect(area, kOutlineCornerRadius);
  context->saveGState();
  // Slot fills are clipped to the rounded outline; the outline is stroked after the state is
  // restored, so the clip does not cut it.
  context->clip(outline);
  for (size_t i = 0; i < segments_.size(); ++i) {
    const Rect slot = rectForSegmentAtIndex(i);
    const bool selected = static_cast<long>(i) == selected_;
    const bool pressed = pressed_ == i;
    if (selected || pressed) {
      // A selected slot fills with the full tint, a pressed one with 15 % of it.
      context->setFillColor(selected ? tint : tint.withAlpha(0.15));
      context->fillRect(slot);
    }
    Color ink = selected ? Color::white() : tint;
    // A disabled segment's title ink fades to 35 %; images are drawn without the ink.
    if (!segments_[i].enabled) ink = ink.withAlpha(0.35);
    if (const auto* title = std::get_if<std::string>(&segments_[i].item)) {
      const auto font = SystemStyle::controlFont();
      // Titles are cut to the slot width less 8 and then centred in the slot.
      const std::string shown = StringDrawing::truncatedText(*title, *font, slot.size.width - 8);
      const Size size = StringDrawing::sizeOfText(shown, *font);
      StringDrawing::drawText(
          *context, shown, {{slot.midX() - size.width / 2, slot.midY() - size.height / 2}, size}, *font, ink);
    } else if (const auto& image = std::get<std::shared_ptr<const Image>>(segments_[i].item)) {
      const Size size = image->size();
      image->draw(*context, Rect{{slot.midX() - size.width / 2, slot.midY() - size.height / 2}, size});
    }
    // A 1-point divider on the left edge of every slot but the first, at a rounded x.
    if (i > 0) {
      context->setFillColor(tint);
      context->fillRect({{std::round(slot.origin.x), slot.origin.y}, {1, slot.size.height}});
    }
  }
  context->restoreGState();
  context->setStrokeColor(tint);
  context->setLineWidth(1);
  context->strokePath(outline);
}

}  // namespace pf
