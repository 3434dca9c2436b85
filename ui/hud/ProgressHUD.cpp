/*
 * A progress overlay: a box drawn in drawRect, holding an indicator, a one-line label and a
 * wrapped details label stacked inside it, and shown and hidden with fade or zoom animations.
 * Every property is guarded by one mutex and may be set from any thread. Setters that affect views
 * go through onMain, which applies the change on the main thread. show handles the grace delay and
 * counts shows, hide enforces the minimum show time, and both end in done. runWhileShown runs work
 * on a queue and then calls cleanUp, which hides.
 */
#include "ui/hud/ProgressHUD.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/WorkHop.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Path.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ProgressView.h"
#include "platform/ui/views/Window.h"
#include "ui/hud/ProgressIndicating.h"
#include "ui/hud/RoundProgressView.h"

namespace ui {

namespace {

// Builds a white, centred label on a clear background; the font is never shrunk to fit, and
// layoutSubviews caps the label's width instead.
std::shared_ptr<pf::Label> makeHudLabel(const std::shared_ptr<const pf::Font>& font,
                                        const std::optional<std::string>& text) {
  auto label = std::make_shared<pf::Label>();
  label->setAdjustsFontSizeToFitWidth(false);
  label->setTextAlignment(pf::TextAlignment::center);
  label->setOpaque(false);
  label->setBackgroundColor(pf::Color::clear());
  label->setTextColor(pf::Color::white());
  label->setFont(font);
  label->setText(text);
  return label;
}

// The unwrapped size of the label's text; missing or empty text gives zero, which layoutSubviews
// treats as no label.
pf::Size oneLineSize(const pf::Label& label) {
  if (!label.text() || label.text()->empty()) return {};
  return pf::StringDrawing::sizeOfText(*label.text(), *label.font());
}

// The size of the text wrapped into the constraints and clamped to them; no text, or a constraint
// of zero or less, gives zero.
pf::Size wrappedSize(const pf::Label& label, pf::Size constraints) {
  if (!label.text() || label.text()->empty() || constraints.width <= 0 || constraints.height <= 0) return {};
  const pf::Size size =
      pf::StringDrawing::sizeOfText(*label.text(), *label.font(), constraints, label.lineBreakMode());
  return {std::min(size.width, constraints.width), std::min(size.height, constraints.height)};
}

// A transform turned a quarter (the overlay's width and height trade places on screen).
bool isQuarterTurned(const pf::AffineTransform& transform) {
  // For a rotation by θ, a = cos θ and b = sin θ, so this is true near ±90°.
  return std::abs(transform.b) > std::abs(transform.a);
}

// The rotation that matches the status-bar orientation; portrait and any other orientation give
// none.
double orientationAngle(pf::Application::InterfaceOrientation orientation) {
  switch (orientation) {
    case pf::Application::InterfaceOrientation::LandscapeLeft: return -std::numbers::pi / 2;
    case pf::Application::InterfaceOrientation::LandscapeRight: return std::numbers::pi / 2;
    case pf::Application::InterfaceOrientation::PortraitUpsideDown: return std::numbers::pi;
    default: return 0;
  }
}

}  // namespace

ProgressHUD::ProgressHUD() : ProgressHUD(pf::Rect()) {}

ProgressHUD::ProgressHUD(const pf::Rect& frame)
    : pf::View(frame),
      labelFont_(pf::Font::boldSystemFont(16)),
      detailsLabelFont_(pf::Font::boldSystemFont(12)) {
  setAutoresizingMask(kFlexibleLeftMargin | kFlexibleRightMargin | kFlexibleTopMargin | kFlexibleBottomMargin);
  setOpaque(false);
  setBackgroundColor(pf::Color::clear());
  // Starts fully transparent; alpha rises only when a show sets it or animates it.
  setAlpha(0);
  // The labels start from the current fonts and texts; later changes reach them through
  // applyObservedChange.
  label_ = makeHudLabel(labelFont_, labelText_);
  detailsLabel_ = makeHudLabel(detailsLabelFont_, detailsLabelText_);
  detailsLabel_->setNumberOfLines(0);
  // Makes the indicator for the default mode; attachSubviews does nothing yet, because the overlay
  // has no shared owner during construction.
  updateIndicators();
  // The observation ends with the overlay, so the callback never outlives it.
  orientationObservation_ = pf::NotificationCenter::defaultCenter().addObserver(
      pf::Device::kOrientationDidChangeNotification, nullptr,
      [this](const pf::Notification&) { deviceOrientationDidChange(); });
}

ProgressHUD::~ProgressHUD() {
  // Stops a pending grace show.
  if (graceTimer_) graceTimer_->invalidate();
}

// Sizes the overlay to the view's bounds; with no view it logs the problem and still returns an
// overlay, of zero size.
std::shared_ptr<ProgressHUD> ProgressHUD::initWithView(const std::shared_ptr<pf::View>& view) {
  if (!view) {
    pf::Log::write("View must not be nil.");
    return std::make_shared<ProgressHUD>(pf::Rect());
  }
  return std::make_shared<ProgressHUD>(view->bounds());
}

std::shared_ptr<ProgressHUD> ProgressHUD::initWithWindow(const std::shared_ptr<pf::Window>& window) {
  return initWithView(window);
}

// Adds the overlay to the view before show, so show's attachSubviews finds an owner; with no view,
// the overlay is shown without a superview.
std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const std::shared_ptr<pf::View>& view, bool animated) {
  auto hud = initWithView(view);
  if (view) view->addSubview(hud);
  hud->show(animated);
  return hud;
}

// Walks the subviews from the top down, so it finds the most recently added overlay.
std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const pf::View& view) {
  const auto& subviews = view.subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it)) return hud;
  }
  return nullptr;
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(const pf::View& view) {
  std::vector<std::shared_ptr<ProgressHUD>> huds;
  for (const auto& subview : view.subviews()) {
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(subview)) huds.push_back(std::move(hud));
  }
  return huds;
}

bool ProgressHUD::hideHUDForView(const pf::View& view, bool animated) {
  const auto hud = HUDForView(view);
  if (!hud) return false;
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(animated);
  return true;
}

// Returns how many overlays were told to hide; each one removes itself from its superview when its
// hide ends.
size_t ProgressHUD::hideAllHUDsForView(const pf::View& view, bool animated) {
  const auto huds = allHUDsForView(view);
  for (const auto& hud : huds) {
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
  }
  return huds.size();
}

// Counts this show, then drops pending hides and any earlier grace show. With a grace time it only
// schedules the show. That show happens only if a task is still in progress when the timer fires,
// and it uses the animation flag current at that moment.
void ProgressHUD::show(bool animated) {
  attachSubviews();
  useAnimation_ = animated;
  ++showCount_;
  cancelPendingHides();
  cancelGraceShow();
  if (graceTime() > 0) {
    // The timer holds the overlay weakly, so an overlay released during the grace period is never
    // shown.
    std::weak_ptr<ProgressHUD> weak = sharedAs<ProgressHUD>();
    graceTimer_ = pf::Timer::scheduled(graceTime(), false, [weak](pf::Timer&) {
      const auto hud = weak.lock();
      if (!hud || !hud->taskInProgress()) return;
      hud->setNeedsDisplay();
      hud->showUsingAnimation(hud->useAnimation_);
    });
    return;
  }
  setNeedsDisplay();
  showUsingAnimation(animated);
}

// Enforces the minimum show time: a hide 0.3 s after a show with a 1 s minimum is put off for the
// remaining 0.7 s. A hide before any show has started goes ahead at once.
void ProgressHUD::hide(bool animated) {
  useAnimation_ = animated;
  cancelGraceShow();
  const float minShow = minShowTime();
  if (minShow > 0 && showStarted_) {
    const double elapsed = pf::Clock::now() - *showStarted_;
    if (elapsed < minShow) {
      if (minShowTimer_) minShowTimer_->invalidate();
      // This timer keeps the overlay alive until it fires; the next show cancels it through
      // cancelPendingHides.
      auto self = sharedAs<ProgressHUD>();
      minShowTimer_ = pf::Timer::scheduled(minShow - elapsed, false,
                                           [self](pf::Timer&) { self->hideUsingAnimation(self->useAnimation_); });
      return;
    }
  }
  hideUsingAnimation(animated);
}

void ProgressHUD::hide(bool animated, double afterDelay) {
  // Spent timers are pruned first, so the list holds only live delayed hides.
  std::erase_if(delayedHides_, [](const DelayedHide& pending) { return !pending.timer->isValid(); });
  auto self = sharedAs<ProgressHUD>();
  // A hide asked for before the show has started is marked so that the next show keeps it.
  delayedHides_.push_back(
      {pf::RunLoop::current()->performAfter(afterDelay, [self, animated] { self->hide(animated); }),
       !showStarted_.has_value()});
}

// For the zoom types, the overlay first jumps to 1.5 or 0.5 scale on top of the rotation, then
// animates back to the rotation alone while fading in; other types animate only alpha. Stamping
// showStarted_ here starts the minimum show time.
void ProgressHUD::showUsingAnimation(bool animated) {
  const int type = animationType();
  if (animated && type == kZoomOut) applyTransform(rotationTransform_.concatenated(pf::AffineTransform::makeScale(1.5, 1.5)));
  if (animated && type == kZoomIn) applyTransform(rotationTransform_.concatenated(pf::AffineTransform::makeScale(0.5, 0.5)));
  showStarted_ = pf::Clock::now();
  if (!animated) {
    setAlpha(1);
    applyTransform(rotationTransform_);  // undo the zoom of an animated hide before
    return;
  }
  View::animateWithDuration(kAnimationDuration, [this, type] {
    setAlpha(1);
    if (type == kZoomOut || type == kZoomIn) applyTransform(rotationTransform_);
  });
}

// Animates only when a show has actually started; otherwise the overlay vanishes at once. The
// animation's end calls done only if no show came in between (showCount_ unchanged), so the end of
// an older hide cannot undo a quick re-show.
void ProgressHUD::hideUsingAnimation(bool animated) {
  if (animated && showStarted_) {
    const int type = animationType();
    auto self = sharedAs<ProgressHUD>();
    const unsigned shows = showCount_;
    View::animateWithDuration(
        kAnimationDuration,
        [this, type] {
          if (type == kZoomOut) applyTransform(rotationTransform_.concatenated(pf::AffineTransform::makeScale(0.5, 0.5)));
          if (type == kZoomIn) applyTransform(rotationTransform_.concatenated(pf::AffineTransform::makeScale(1.5, 1.5)));
          setAlpha(0.02);
        },
        [self, shows](bool) {
          if (self->showCount_ == shows) self->done();
        });
  } else {
    setAlpha(0);
    done();
  }
  // Cleared even while the animation runs, so a second hide goes straight to the immediate branch.
  showStarted_.reset();
}

// The completion block is taken out under the lock and run outside it. It therefore runs at most
// once per setting, and it may call the property accessors, which take the same lock. Removal from
// the superview comes last, after the delegate and the block.
void ProgressHUD::done() {
  auto self = sharedAs<ProgressHUD>();  // the delegate or the block may drop the last owner
  setAlpha(0);
  if (const auto delegate = this->delegate()) delegate->hudWasHidden(*this);
  Block completion;
  {
    pf::MutexLock guard(lock_);
    completion = std::move(completionBlock_);
    completionBlock_ = nullptr;
  }
  if (completion) completion();
  if (removeFromSuperViewOnHide()) removeFromSuperview();
}

// Invalidates and drops every delayed hide, and the minimum-show timer, except the delayed hides
// asked for before a show. Those survive this one show, with their mark cleared.
void ProgressHUD::cancelPendingHides() {
  std::erase_if(delayedHides_, [](DelayedHide& pending) {
    if (pending.forNextShow && pending.timer->isValid()) {
      pending.forNextShow = false;
      return false;
    }
    pending.timer->invalidate();
    return true;
  });
  if (minShowTimer_) minShowTimer_->invalidate();
  minShowTimer_.reset();
}

void ProgressHUD::cancelGraceShow() {
  if (graceTimer_) graceTimer_->invalidate();
  graceTimer_.reset();
}

// Keeps the target and object alive only while the work runs, since cleanUp drops them. The work
// runs on a new serial queue of its own and has no failure block.
void ProgressHUD::showWhileExecuting(Block method, std::shared_ptr<void> onTarget, std::shared_ptr<void> withObject,
                                     bool animated) {
  targetForExecution_ = std::move(onTarget);
  objectForExecution_ = std::move(withObject);
  runWhileShown(std::move(method), pf::DispatchQueue::makeSerial("ProgressHUD.execution"), {});
  show(animated);
}

void ProgressHUD::showAnimated(bool animated, Block whileExecutingBlock) {
  showAnimated(animated, std::move(whileExecutingBlock), pf::DispatchQueue::global(), nullptr);
}

void ProgressHUD::showAnimated(bool animated, Block whileExecutingBlock, Block completionBlock) {
  showAnimated(animated, std::move(whileExecutingBlock), pf::DispatchQueue::global(), std::move(completionBlock));
}

void ProgressHUD::showAnimated(bool animated, Block whileExecutingBlock, Block completionBlock, Failed failedBlock) {
  showAnimated(animated, std::move(whileExecutingBlock), pf::DispatchQueue::global(), std::move(completionBlock),
               std::move(failedBlock));
}

// A null queue falls back to the global queue in the full overload.
void ProgressHUD::showAnimated(bool animated, Block whileExecutingBlock, std::shared_ptr<pf::DispatchQueue> onQueue) {
  showAnimated(animated, std::move(whileExecutingBlock), std::move(onQueue), nullptr);
}

// The completion block is set before the work starts, so done runs it after the work's hide.
void ProgressHUD::showAnimated(bool animated, Block whileExecutingBlock, std::shared_ptr<pf::DispatchQueue> onQueue,
                               Block completionBlock, Failed failedBlock) {
  setCompletionBlock(std::move(completionBlock));
  // runWhileShown sets taskInProgress before show, so a grace-delayed show fires while the work is
  // still running.
  runWhileShown(std::move(whileExecutingBlock), onQueue ? std::move(onQueue) : pf::DispatchQueue::global(),
                std::move(failedBlock));
  show(animated);
}

void ProgressHUD::runWhileShown(Block work, std::shared_ptr<pf::DispatchQueue> queue, Failed failed) {
  setTaskInProgress(true);
  // The answers hold the overlay, the work does not: it hides and tells its completion block however
  // the work ends, and is let go on the main thread.
  auto self = sharedAs<ProgressHUD>();
  pf::WorkHop<ProgressHUD>(self)
      .workingOn(std::move(queue))
      .run([work = std::move(work)] { if (work) work(); },
           [self](ProgressHUD&) { self->cleanUp(); },
           [self, failed = std::move(failed)](ProgressHUD&, const pf::HopFailure& failure) {
             // On failure, the failed block is chained after any completion already set, so done
             // runs the earlier completion first and then reports the failure; cleanUp then hides
             // just as on success.
             if (failed) {
               Block earlier = self->completionBlock();
               self->setCompletionBlock([earlier = std::move(earlier), failed, failure] {
                 if (earlier) earlier();
                 failed(failure);
               });
             }
             self->cleanUp();
           });
}

// Ending the task keeps a pending grace show from firing; the hide uses the animation flag of the
// last show or hide.
void ProgressHUD::cleanUp() {
  setTaskInProgress(false);
  indicator_.reset();  // the view stays where it is until the overlay goes
  targetForExecution_.reset();
  objectForExecution_.reset();
  hide(useAnimation_);
}

// Swaps the indicator to suit the mode, keeping the current view when it already has the right
// class. The replaced view is taken out of the overlay and the new one attached. Text mode leaves
// no indicator, and an unknown mode changes nothing.
void ProgressHUD::updateIndicators() {
  const int mode = this->mode();
  const auto replaceWith = [this](std::shared_ptr<pf::View> view) {
    if (indicator_) indicator_->removeFromSuperview();
    indicator_ = std::move(view);
    attachSubviews();
  };
  if (mode == kIndeterminate) {
    if (std::dynamic_pointer_cast<pf::ActivityIndicatorView>(indicator_)) return;
    auto spinner = std::make_shared<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::WhiteLarge);
    spinner->startAnimating();
    replaceWith(std::move(spinner));
  } else if (mode == kDeterminate || mode == kAnnularDeterminate) {
    if (!std::dynamic_pointer_cast<RoundProgressView>(indicator_)) replaceWith(std::make_shared<RoundProgressView>());
    if (mode == kAnnularDeterminate) std::static_pointer_cast<RoundProgressView>(indicator_)->setAnnular(true);
  } else if (mode == kCustomView) {
    auto custom = customView();
    // Setting the same custom view again leaves it in place; a null custom view removes the
    // indicator.
    if (indicator_ != custom) replaceWith(std::move(custom));
  } else if (mode == kText) {
    replaceWith(nullptr);
  }
}

// Adds any label or indicator not already inside the overlay, so views made or replaced before the
// overlay had an owner are attached later.
void ProgressHUD::attachSubviews() {
  if (weak_from_this().expired()) return;  // still being made: attached once owned
  if (label_->superview().get() != this) addSubview(label_);
  if (detailsLabel_->superview().get() != this) addSubview(detailsLabel_);
  if (indicator_ && indicator_->superview().get() != this) addSubview(indicator_);
}

// Reached only on the main thread, through onMain. Progress goes straight to the indicator without
// a relayout. Every other key reapplies its property and asks for layout and redraw, so
// layoutSubviews resizes the box for new text or a new indicator.
void ProgressHUD::applyObservedChange(const std::string& key) {
  if (key == "progress") {
    // Whatever indicator can show it: the pie or ring, the platform's bar, or a custom view.
    if (const auto indicating = std::dynamic_pointer_cast<ProgressIndicating>(indicator_)) {
      indicating->setProgress(progress());
    } else if (const auto bar = std::dynamic_pointer_cast<pf::ProgressView>(indicator_)) {
      bar->setProgress(progress());
    }
    return;
  }
  if (key == "mode" || key == "customView") updateIndicators();
  if (key == "labelText") label_->setText(labelText());
  if (key == "labelFont") label_->setFont(labelFont());
  if (key == "detailsLabelText") detailsLabel_->setText(detailsLabelText());
  if (key == "detailsLabelFont") detailsLabel_->setFont(detailsLabelFont());
  setNeedsLayout();
  setNeedsDisplay();
}

// Applies the change at once on the main thread. From any other thread it queues the change on the
// main queue and holds the overlay weakly, so a change for a released overlay is dropped. The
// queued change reads the property again, so several quick sets apply only the latest value.
void ProgressHUD::onMain(const std::string& key) {
  if (pf::RunLoop::isMainThread()) {
    applyObservedChange(key);
    return;
  }
  std::weak_ptr<ProgressHUD> weak = sharedAs<ProgressHUD>();
  pf::DispatchQueue::main()->async([weak, key] {
    if (const auto hud = weak.lock()) hud->applyObservedChange(key);
  });
}

// Covers the superview's bounds, centred on them. When the transform is a quarter turn, width and
// height swap so the rotated overlay still covers the view: 320 × 480 becomes 480 × 320.
void ProgressHUD::fitToSuperview() {
  const auto superview = this->superview();
  if (!superview) return;
  const pf::Rect area = superview->bounds();
  pf::Size size = area.size;
  if (isQuarterTurned(transform())) std::swap(size.width, size.height);
  setBounds({{0, 0}, size});
  setCenter({area.midX(), area.midY()});
}

// Rotates to the status-bar orientation and keeps that rotation as the base for the zoom
// animations, then refits and redraws.
void ProgressHUD::setTransformForCurrentOrientation(bool animated) {
  const double angle = orientationAngle(pf::Application::sharedApplication().statusBarOrientation());
  rotationTransform_ = pf::AffineTransform::makeRotation(angle);
  if (animated) {
    View::beginAnimations("", nullptr);
    applyTransform(rotationTransform_);
    View::commitAnimations();
  } else {
    applyTransform(rotationTransform_);
  }
  fitToSuperview();
  setNeedsDisplay();
}

// Only an overlay placed directly on a window rotates itself; on any other view it just refits to
// the new bounds.
void ProgressHUD::deviceOrientationDidChange() {
  const auto superview = this->superview();
  if (!superview) return;
  if (std::dynamic_pointer_cast<pf::Window>(superview)) {
    setTransformForCurrentOrientation(true);
    return;
  }
  fitToSuperview();
  setNeedsDisplay();
}

// Attaches the subviews now that the overlay has a superview, and sets the rotation without
// animation when that superview is a window.
void ProgressHUD::didMoveToSuperview() {
  attachSubviews();
  if (std::dynamic_pointer_cast<pf::Window>(superview())) setTransformForCurrentOrientation(false);
}

// The public transform becomes the base rotation that the zoom animations scale around;
// applyTransform changes only what is shown.
void ProgressHUD::setTransform(const pf::AffineTransform& transform) {
  rotationTransform_ = transform;
  applyTransform(transform);
}

void ProgressHUD::applyTransform(const pf::AffineTransform& transform) {
  View::setTransform(transform);
}

// Stacks indicator, label and details label from the top of the box, each centred across and
// shifted by xOffset. It stores the box size for boxRect and drawRect. Widths are capped at the
// bounds less four margins, and kPadding goes only between parts that are present.
void ProgressHUD::layoutSubviews() {
  attachSubviews();
  fitToSuperview();
  const pf::Rect area = bounds();
  const double width = area.size.width;
  const double height = area.size.height;
  const double margin = this->margin();
  const double maxWidth = width - 4 * margin;

  pf::Size indicatorSize = indicator_ ? indicator_->bounds().size : pf::Size{};
  indicatorSize.width = std::min(indicatorSize.width, maxWidth);
  pf::Size total = indicatorSize;

  pf::Size labelSize = oneLineSize(*label_);
  labelSize.width = std::min(labelSize.width, maxWidth);
  total.width = std::max(total.width, labelSize.width);
  total.height += labelSize.height;
  const bool labelAfterIndicator = labelSize.height > 0 && indicatorSize.height > 0;
  if (labelAfterIndicator) total.height += kPadding;

  // The details label gets the height left over. For example, with height 480, margin 20, a
  // 37-point indicator and a 20-point label, that is 480 − (37 + kPadding + 20) − kPadding − 80.
  const double remaining = height - total.height - kPadding - 4 * margin;
  const pf::Size detailsSize = wrappedSize(*detailsLabel_, {maxWidth, remaining});
  total.width = std::max(total.width, detailsSize.width);
  total.height += detailsSize.height;
  const bool detailsAfterOthers = detailsSize.height > 0 && (indicatorSize.height > 0 || labelSize.height > 0);
  if (detailsAfterOthers) total.height += kPadding;

  total.width += 2 * margin;
  total.height += 2 * margin;

  const double xOffset = this->xOffset();
  // The first part starts one margin below the top of a box centred in the bounds, moved by
  // yOffset.
  double y = std::round((height - total.height) / 2) + margin + yOffset();
  if (indicator_) {
    indicator_->setFrame({{std::round((width - indicatorSize.width) / 2) + xOffset, y}, indicatorSize});
  }
  y += indicatorSize.height + (labelAfterIndicator ? kPadding : 0);
  label_->setFrame({{std::round((width - labelSize.width) / 2) + xOffset, y}, labelSize});
  y += labelSize.height + (detailsAfterOthers ? kPadding : 0);
  detailsLabel_->setFrame({{std::round((width - detailsSize.width) / 2) + xOffset, y}, detailsSize});

  // A square box takes the larger side on each axis, but only where that side still fits within
  // the bounds less two margins.
  if (isSquare()) {
    const double side = std::max(total.width, total.height);
    if (side <= width - 2 * margin) total.width = side;
    if (side <= height - 2 * margin) total.height = side;
  }
  const pf::Size minimum = minSize();
  // The box is never smaller than minSize on either axis.
  size_ = {std::max(total.width, minimum.width), std::max(total.height, minimum.height)};
}

// The box centred in the bounds at the size of the last layout, shifted by the offsets.
pf::Rect ProgressHUD::boxRect() const {
  const pf::Rect area = bounds();
  return {{std::round((area.size.width - size_.width) / 2) + xOffset(),
           std::round((area.size.height - size_.height) / 2) + yOffset()},
          size_};
}

// When dimBackground is on, darkens the overlay with a radial gradient: clear at the centre, 75%
// black at the shorter side's length, and 75% black beyond that. It then fills the rounded box
// with color, or with black at opacity when no color is set.
void ProgressHUD::drawRect(const pf::Rect& rect) {
  (void)rect;
  pf::GraphicsContext* context = pf::CurrentContext::get();
  if (!context) return;
  const pf::Rect area = bounds();
  if (dimBackground()) {
    const pf::Gradient gradient({pf::Color::fromWhite(0, 0), pf::Color::fromWhite(0, 0.75)}, {0, 1});
    const pf::Point centre{area.midX(), area.midY()};
    context->drawRadialGradient(gradient, centre, 0, centre, std::min(area.size.width, area.size.height),
                                pf::kGradientDrawsAfterEndLocation);
  }
  context->setFillColor(color().value_or(pf::Color::fromWhite(0, opacity())));
  context->fillPath(pf::Path::withRoundedRect(boxRect(), kCornerRadius));
}

// Properties.

int ProgressHUD::mode() const {
  // Every property is read and written under lock_. Only the setters that change views (mode,
  // customView, texts, fonts, progress) then call onMain, and they release the lock first, because
  // applyObservedChange takes it again.
  pf::MutexLock guard(lock_);
  return mode_;
}

void ProgressHUD::setMode(int mode) {
  {
    pf::MutexLock guard(lock_);
    mode_ = mode;
  }
  onMain("mode");
}

int ProgressHUD::animationType() const {
  pf::MutexLock guard(lock_);
  return animationType_;
}

// Read at the next show or hide; nothing needs updating now.
void ProgressHUD::setAnimationType(int type) {
  pf::MutexLock guard(lock_);
  animationType_ = type;
}

std::shared_ptr<pf::View> ProgressHUD::customView() const {
  pf::MutexLock guard(lock_);
  return customView_;
}

void ProgressHUD::setCustomView(std::shared_ptr<pf::View> view) {
  {
    pf::MutexLock guard(lock_);
    customView_ = std::move(view);
  }
  onMain("customView");
}

std::shared_ptr<ProgressHUDDelegate> ProgressHUD::delegate() const {
  pf::MutexLock guard(lock_);
  return delegate_.lock();
}

// Held weakly; once the delegate is gone, delegate() returns null and done skips it.
void ProgressHUD::setDelegate(std::weak_ptr<ProgressHUDDelegate> delegate) {
  pf::MutexLock guard(lock_);
  delegate_ = std::move(delegate);
}

std::optional<std::string> ProgressHUD::labelText() const {
  pf::MutexLock guard(lock_);
  return labelText_;
}

void ProgressHUD::setLabelText(std::optional<std::string> text) {
  {
    pf::MutexLock guard(lock_);
    labelText_ = std::move(text);
  }
  onMain("labelText");
}

std::optional<std::string> ProgressHUD::detailsLabelText() const {
  pf::MutexLock guard(lock_);
  return detailsLabelText_;
}

void ProgressHUD::setDetailsLabelText(std::optional<std::string> text) {
  {
    pf::MutexLock guard(lock_);
    detailsLabelText_ = std::move(text);
  }
  onMain("detailsLabelText");
}

float ProgressHUD::opacity() const {
  pf::MutexLock guard(lock_);
  return opacity_;
}

// Used by drawRect only when no color is set; this setter asks for no redraw.
void ProgressHUD::setOpacity(float opacity) {
  pf::MutexLock guard(lock_);
  opacity_ = opacity;
}

std::optional<pf::Color> ProgressHUD::color() const {
  pf::MutexLock guard(lock_);
  return color_;
}

// nullopt falls back to black at opacity.
void ProgressHUD::setColor(std::optional<pf::Color> color) {
  pf::MutexLock guard(lock_);
  color_ = std::move(color);
}

std::shared_ptr<const pf::Font> ProgressHUD::labelFont() const {
  pf::MutexLock guard(lock_);
  return labelFont_;
}

void ProgressHUD::setLabelFont(std::shared_ptr<const pf::Font> font) {
  {
    pf::MutexLock guard(lock_);
    labelFont_ = std::move(font);
  }
  onMain("labelFont");
}

std::shared_ptr<const pf::Font> ProgressHUD::detailsLabelFont() const {
  pf::MutexLock guard(lock_);
  return detailsLabelFont_;
}

void ProgressHUD::setDetailsLabelFont(std::shared_ptr<const pf::Font> font) {
  {
    pf::MutexLock guard(lock_);
    detailsLabelFont_ = std::move(font);
  }
  onMain("detailsLabelFont");
}

float ProgressHUD::xOffset() const {
  pf::MutexLock guard(lock_);
  return xOffset_;
}

// Read by layoutSubviews and boxRect; no relayout is requested here.
void ProgressHUD::setXOffset(float offset) {
  pf::MutexLock guard(lock_);
  xOffset_ = offset;
}

float ProgressHUD::yOffset() const {
  pf::MutexLock guard(lock_);
  return yOffset_;
}

void ProgressHUD::setYOffset(float offset) {
  pf::MutexLock guard(lock_);
  yOffset_ = offset;
}

float ProgressHUD::margin() const {
  pf::MutexLock guard(lock_);
  return margin_;
}

// Read at the next layout; no relayout is requested here.
void ProgressHUD::setMargin(float margin) {
  pf::MutexLock guard(lock_);
  margin_ = margin;
}

bool ProgressHUD::dimBackground() const {
  pf::MutexLock guard(lock_);
  return dimBackground_;
}

void ProgressHUD::setDimBackground(bool dim) {
  pf::MutexLock guard(lock_);
  dimBackground_ = dim;
}

float ProgressHUD::graceTime() const {
  pf::MutexLock guard(lock_);
  return graceTime_;
}

// Read when show is called; 0 or less shows at once.
void ProgressHUD::setGraceTime(float seconds) {
  pf::MutexLock guard(lock_);
  graceTime_ = seconds;
}

float ProgressHUD::minShowTime() const {
  pf::MutexLock guard(lock_);
  return minShowTime_;
}

// Read by hide; 0 or less lets a hide go ahead at once.
void ProgressHUD::setMinShowTime(float seconds) {
  pf::MutexLock guard(lock_);
  minShowTime_ = seconds;
}

bool ProgressHUD::taskInProgress() const {
  pf::MutexLock guard(lock_);
  return taskInProgress_;
}

// Read when the grace timer fires: a show whose task has already ended never appears.
void ProgressHUD::setTaskInProgress(bool inProgress) {
  pf::MutexLock guard(lock_);
  taskInProgress_ = inProgress;
}

bool ProgressHUD::removeFromSuperViewOnHide() const {
  pf::MutexLock guard(lock_);
  return removeFromSuperViewOnHide_;
}

// Checked by done once the hide has finished.
void ProgressHUD::setRemoveFromSuperViewOnHide(bool remove) {
  pf::MutexLock guard(lock_);
  removeFromSuperViewOnHide_ = remove;
}

float ProgressHUD::progress() const {
  pf::MutexLock guard(lock_);
  return progress_;
}

// Passed to the indicator on the main thread, without a relayout.
void ProgressHUD::setProgress(float progress) {
  {
    pf::MutexLock guard(lock_);
    progress_ = progress;
  }
  onMain("progress");
}

pf::Size ProgressHUD::minSize() const {
  pf::MutexLock guard(lock_);
  return minSize_;
}

// Read at the next layout.
void ProgressHUD::setMinSize(pf::Size size) {
  pf::MutexLock guard(lock_);
  minSize_ = size;
}

bool ProgressHUD::isSquare() const {
  pf::MutexLock guard(lock_);
  return square_;
}

// Read at the next layout.
void ProgressHUD::setSquare(bool square) {
  pf::MutexLock guard(lock_);
  square_ = square;
}

// Returns a copy; runWhileShown reads it to chain a failure report after it.
ProgressHUD::Block ProgressHUD::completionBlock() const {
  pf::MutexLock guard(lock_);
  return completionBlock_;
}

// Replaces any earlier block; done takes the block out and runs it once.
void ProgressHUD::setCompletionBlock(Block block) {
  pf::MutexLock guard(lock_);
  completionBlock_ = std::move(block);
}

}  // namespace ui
