/*
 * Draws one dot per page in a row centred in the bounds, and moves the current page by one on a
 * tap. The page count and current page are clamped on every set, so the current page stays within
 * 0 to pages − 1, or is 0 when there are no pages. Each setter asks for a redraw.
 */
#include "platform/ui/controls/PageControl.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/layers/CurrentContext.h"

namespace pf {

namespace {

constexpr double kDot = 7;
constexpr double kSpacing = 9;

}  // namespace

PageControl::PageControl() : PageControl(Rect()) {}

PageControl::PageControl(const Rect& frame) : Control(frame) {
  setOpaque(false);
}

void PageControl::setNumberOfPages(long pages) {
  pages_ = std::max(0L, pages);
  // Shrinking the count pulls the current page down: current 4 with 3 pages becomes 2, and with 0
  // pages it becomes 0.
  current_ = std::clamp(current_, 0L, std::max(0L, pages_ - 1));
  setNeedsDisplay();
}

void PageControl::setCurrentPage(long page) {
  current_ = std::clamp(page, 0L, std::max(0L, pages_ - 1));
  setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides) {
  hidesForSinglePage_ = hides;
  setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(std::optional<Color> color) {
  dotTint_ = color;
  setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(std::optional<Color> color) {
  currentTint_ = color;
  setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(long pages) {
  // The width is n dots and n − 1 gaps: 3 pages give 3 × 16 − 9 = 39. The height is always 36.
  return {pages > 0 ? static_cast<double>(pages) * (kDot + kSpacing) - kSpacing : 0, 36};
}

Size PageControl::sizeThatFits(Size size) const {
  (void)size;
  return sizeForNumberOfPages(pages_);
}

void PageControl::endTracking(Point point) {
  if (!bounds().contains(point) || pages_ < 2) return;
  const double dotsWidth = sizeForNumberOfPages(pages_).width;
  // This is the x of the current dot's centre. In a 100-wide control with 3 pages, the row starts
  // at 30.5, so page 1's centre is 30.5 + 16 + 3.5 = 50.
  const double currentX =
      bounds().midX() - dotsWidth / 2 + static_cast<double>(current_) * (kDot + kSpacing) + kDot / 2;
  // A tap exactly on the centre counts as right of it; at either end, the clamp keeps the page and
  // nothing is sent.
  const long next = std::clamp(current_ + (point.x < currentX ? -1 : 1), 0L, pages_ - 1);
  if (next == current_) return;
  // Holds a shared reference to the control while the targets run.
  auto self = sharedAs<PageControl>();
  setCurrentPage(next);
  sendActionsForControlEvents(kValueChanged);
}

void PageControl::drawRect(const Rect& rect) {
  (void)rect;
  GraphicsContext* context = CurrentContext::get();
  // Nothing is drawn with no pages, or with a single page when hidesForSinglePage is set.
  if (!context || pages_ == 0 || (hidesForSinglePage_ && pages_ == 1)) return;
  const double left = bounds().midX() - sizeForNumberOfPages(pages_).width / 2;
  for (long page = 0; page < pages_; ++page) {
    const bool current = page == current_;
    context->setFillColor(current ? currentTint_.value_or(Color::white())
                                  : dotTint_.value_or(Color::fromWhite(1, 0.35)));
    context->fillEllipse(
        {{left + static_cast<double>(page) * (kDot + kSpacing), bounds().midY() - kDot / 2}, {kDot, kDot}});
  }
}

}  // namespace pf
