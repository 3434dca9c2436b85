/*
 * Presents the content controller's view inside a rounded box added to the window above a
 * full-window Shield, which forwards touches it receives to touchedOutside. presentPopoverFromRect
 * converts the target to window coordinates, has boxFrame pick the arrow direction and frame from
 * the content size, and begins the content's appearance calls. dismissPopoverAnimated and the
 * destructor end them. box_ doubles as the visibility flag: presenting sets it, and dismissing and
 * removeViews clear it.
 */
#include "platform/ui/controllers/PopoverController.h"

#include <algorithm>

#include "platform/foundation/Error.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace pf {

namespace {

// Covers the window under a popover and reports touches that miss the box.
class Shield : public View {
 public:
  Shield(const Rect& frame, std::weak_ptr<PopoverController> popover)
      : View(frame), popover_(std::move(popover)) {}
  // The shield lies under the box, so only touches that miss the box reach it; it holds the
  // popover weakly, so a popover that is gone leaves the shield inert.
  void touchesBegan(const TouchSet&, const Event*) override {
    if (auto popover = popover_.lock()) popover->touchedOutside();
  }
  void touchesEnded(const TouchSet&, const Event*) override {}

 private:
  std::weak_ptr<PopoverController> popover_;
};

}  // namespace

PopoverController::PopoverController(std::shared_ptr<ViewController> contentViewController)
    : content_(std::move(contentViewController)) {
  if (Screen::mainScreen().profile() != Screen::Profile::Tablet) {
    throw ContractViolation("PopoverController is only available on the tablet screen");
  }
  if (!content_) throw ContractViolation("PopoverController needs a content view controller");
}

PopoverController::~PopoverController() {
  // A popover destroyed while shown makes its content disappear at once, unless the content has
  // already disappeared.
  if (box_ && content_->appearanceState() != ViewController::AppearanceState::Disappeared) {
    content_->beginAppearanceTransition(false, false);
    content_->endAppearanceTransition();
  }
  removeViews();
}

void PopoverController::setPopoverContentSize(Size size, bool animated) {
  contentSize_ = size;
  // While hidden, the size is only stored for the next presentation.
  if (!box_) return;
  const Rect frame = box_->frame();
  const auto apply = [&] {
    // The box keeps its origin and adds the border on each side: 320 by 480 content makes a 336 by
    // 496 box.
    box_->setFrame(Rect(frame.origin, {size.width + 2 * kBorder, size.height + 2 * kBorder}));
  };
  if (animated) {
    View::animateWithDuration(ViewController::kTransitionDuration, apply);
  } else {
    apply();
  }
}

Rect PopoverController::boxFrame(const Rect& target, const Rect& window, unsigned allowed) {
  const double w = contentSize_.width + 2 * kBorder, h = contentSize_.height + 2 * kBorder;
  const auto clampX = [&](double x) {
    return std::clamp(x, window.minX() + kMargin, window.maxX() - kMargin - w);
  };
  const auto clampY = [&](double y) {
    return std::clamp(y, window.minY() + kMargin, window.maxY() - kMargin - h);
  };
  // Each direction puts the box on the side its arrow points from; an up arrow puts the box below
  // the target. For a 336 by 496 box, a target ending at y 100 and a window 1024 high, up fits
  // because 100 + 13 + 496 = 609 is at most 1014.
  const struct {
    unsigned direction;
    bool fits;
    Rect frame;
  } choices[] = {
      {kArrowDirectionUp, target.maxY() + kArrowLength + h <= window.maxY() - kMargin,
       Rect(clampX(target.midX() - w / 2), target.maxY() + kArrowLength, w, h)},
      {kArrowDirectionDown, target.minY() - kArrowLength - h >= window.minY() + kMargin,
       Rect(clampX(target.midX() - w / 2), target.minY() - kArrowLength - h, w, h)},
      {kArrowDirectionLeft, target.maxX() + kArrowLength + w <= window.maxX() - kMargin,
       Rect(target.maxX() + kArrowLength, clampY(target.midY() - h / 2), w, h)},
      {kArrowDirectionRight, target.minX() - kArrowLength - w >= window.minX() + kMargin,
       Rect(target.minX() - kArrowLength - w, clampY(target.midY() - h / 2), w, h)},
  };
  for (auto& choice : choices) {
    // The allowed mask is tested bit by bit, so kArrowDirectionAny admits every direction.
    if ((allowed & choice.direction) && choice.fits) {
      arrow_ = choice.direction;
      return choice.frame;
    }
  }
  // Nothing fits: centred over the window, as large as it allows.
  arrow_ = kArrowDirectionUnknown;
  // Each side shrinks to the window less two margins; presentPopoverFromRect sizes the content's
  // view from the box's bounds, so the content shrinks with it.
  const double fitW = std::min(w, window.width() - 2 * kMargin),
               fitH = std::min(h, window.height() - 2 * kMargin);
  return Rect(window.midX() - fitW / 2, window.midY() - fitH / 2, fitW, fitH);
}

void PopoverController::presentPopoverFromRect(const Rect& rect, const std::shared_ptr<View>& view,
                                               unsigned arrowDirections, bool animated) {
  auto window = view ? view->window() : nullptr;
  if (!window) throw ContractViolation("A popover must be presented from a view in a window");
  // Presenting again while shown rebuilds the views at the new place but makes no second
  // appearance call.
  const bool wasVisible = isPopoverVisible();
  removeViews();
  const Rect target = view->convertRectToView(rect, nullptr);
  std::weak_ptr<PopoverController> weak = sharedAs<PopoverController>();
  shield_ = std::make_shared<Shield>(window->bounds(), weak);
  box_ = std::make_shared<View>(boxFrame(target, window->bounds(), arrowDirections));
  box_->setBackgroundColor(Color::fromWhite(0.1, 0.95));
  box_->layer()->setCornerRadius(kBorder);
  auto shown = content_->view();
  shown->setFrame(
      Rect(kBorder, kBorder, box_->bounds().width() - 2 * kBorder, box_->bounds().height() - 2 * kBorder));
  shown->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
  box_->addSubview(shown);
  window->addSubview(shield_);
  window->addSubview(box_);
  if (wasVisible) return;
  content_->beginAppearanceTransition(true, animated);
  if (animated && View::areAnimationsEnabled()) {
    // Fades in from clear, and the appearance ends in the fade's completion.
    View::performWithoutAnimation([&] { box_->setAlpha(0); });
    auto content = content_;
    View::animateWithDuration(
        ViewController::kTransitionDuration, [box = box_] { box->setAlpha(1); },
        [content](bool) { content->endAppearanceTransition(); });
    return;
  }
  content_->endAppearanceTransition();
}

void PopoverController::dismissPopoverAnimated(bool animated) {
  if (!box_) return;
  content_->beginAppearanceTransition(false, animated);
  // box_ and shield_ are cleared at once, so the popover reads as hidden during the fade, while
  // the local copies keep the box until the completion removes it. The shield goes straight away,
  // so touches reach the window again.
  auto box = box_;
  auto shield = shield_;
  box_.reset();
  shield_.reset();
  shield->removeFromSuperview();
  auto content = content_;
  const auto finish = [box, content] {
    box->removeFromSuperview();
    content->endAppearanceTransition();
  };
  if (animated && View::areAnimationsEnabled()) {
    View::animateWithDuration(
        ViewController::kTransitionDuration, [box] { box->setAlpha(0); }, [finish](bool) { finish(); });
    return;
  }
  finish();
}

void PopoverController::touchedOutside() {
  auto delegate = delegate_.lock();
  if (delegate && !delegate->popoverControllerShouldDismissPopover(*this)) return;
  // The delegate may drop its popover when told.
  auto self = sharedAs<PopoverController>();
  dismissPopoverAnimated(true);
  if (delegate) delegate->popoverControllerDidDismissPopover(*this);
}

void PopoverController::removeViews() {
  if (shield_) shield_->removeFromSuperview();
  if (box_) box_->removeFromSuperview();
  shield_.reset();
  box_.reset();
}

}  // namespace pf
