/*
 * Runs each window event through three stages in order. First the view under each new touch and
 * the recognisers above it adopt the touch; then recognisers are fed their tracked touches by
 * phase; then views get whatever is not held back or cancelled. Recognisers ask for a state
 * through pending_, and settle weighs those requests against failure requirements, delegates and
 * rivals sharing a touch, then releases held deliveries and resets finished recognisers. active_
 * lists the recognisers holding touches, and deliveries_ keeps per-touch flags for what the
 * touch's view has been sent. dispatching_ postpones recogniser resets, and settlement from
 * recognizerChanged, until feeding and delivery are done.
 */
#include "platform/ui/events/TouchDispatcher.h"

#include <algorithm>

#include "platform/ui/events/Event.h"
#include "platform/ui/events/GestureRecognizer.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace pf {

namespace {

using GestureState = GestureRecognizer::State;

bool isRecognizing(GestureState state) {
  // Ended counts here: a required recogniser that already finished recognising still makes its
  // dependants fail.
  return state == GestureState::Began || state == GestureState::Changed || state == GestureState::Ended;
}

bool isOver(GestureState state) {
  return state == GestureState::Ended || state == GestureState::Cancelled || state == GestureState::Failed;
}

bool tracks(const Touch* touch, const TouchSet& tracked) {
  return std::any_of(tracked.begin(), tracked.end(), [&](auto& t) { return t.get() == touch; });
}

}  // namespace

TouchDispatcher& TouchDispatcher::shared() {
  static TouchDispatcher dispatcher;
  return dispatcher;
}

TouchDispatcher::Delivery& TouchDispatcher::deliveryOf(const std::shared_ptr<Touch>& touch) {
  // operator[] creates a fresh entry the first time; storing the shared pointer keeps the touch
  // alive while its delivery is held after the event.
  auto& delivery = deliveries_[touch.get()];
  delivery.touch = touch;
  return delivery;
}

void TouchDispatcher::dispatch(Window& window, const Event& event) {
  // Holds the window so that a callback which removes it cannot destroy it mid-dispatch.
  auto keepWindow = window.sharedAs<Window>();
  dispatching_ = true;
  for (const auto& touch : event.allTouches()) {
    // Only unknown began touches are adopted, so each touch is hit-tested once.
    if (touch->phase() == Touch::Phase::Began && !deliveries_.contains(touch.get()))
      adopt(window, touch, event);
  }
  feedRecognizers(event);
  deliverToViews(event);
  dispatching_ = false;
  // Runs after delivery with dispatching_ cleared, so finished recognisers can now be reset.
  settle();
  for (auto it = deliveries_.begin(); it != deliveries_.end();) {
    // Entries still held, or not yet finished, stay for later events or a later settle.
    const bool done = it->second.finished && !it->second.endHeld && !it->second.beganHeld;
    it = done ? deliveries_.erase(it) : std::next(it);
  }
}

void TouchDispatcher::adopt(Window& window, const std::shared_ptr<Touch>& touch, const Event& event) {
  auto hit = window.hitTest(touch->locationInView(&window), &event);
  // With nothing hit, the window itself receives the touch.
  if (!hit) hit = window.sharedAs<View>();
  touch->setView(hit);
  deliveryOf(touch);
  for (auto view = hit; view; view = view->superview()) {
    for (const auto& recognizer : view->gestureRecognizers()) {
      // Recognisers with an unsettled request take no new touches.
      if (!recognizer->isEnabled() || recognizer->pending_) continue;
      if (auto delegate = recognizer->delegate()) {
        // A delegate answering false skips the recogniser for this touch only.
        if (delegate->shouldReceiveTouch(*recognizer, *touch) == false) continue;
      }
      touch->addGestureRecognizer(recognizer);
      recognizer->touches_.push_back(touch);
      // active_ holds each recogniser once, however many touches it tracks.
      if (std::find(active_.begin(), active_.end(), recognizer) == active_.end())
        active_.push_back(recognizer);
    }
  }
}

void TouchDispatcher::feedRecognizers(const Event& event) {
  // Works on a copy, since a callback may remove recognisers from active_.
  const auto recognizers = active_;
  for (const auto& recognizer : recognizers) {
    TouchSet began, moved, ended, cancelled;
    for (const auto& touch : event.allTouches()) {
      if (!tracks(touch.get(), recognizer->touches_)) continue;
      switch (touch->phase()) {
        case Touch::Phase::Began:
          began.push_back(touch);
          break;
        case Touch::Phase::Moved:
          moved.push_back(touch);
          break;
        case Touch::Phase::Ended:
          ended.push_back(touch);
          break;
        case Touch::Phase::Cancelled:
          cancelled.push_back(touch);
          break;
        case Touch::Phase::Stationary:
          break;
      }
    }
    // Rechecked before each callback, since one call can end the recogniser: if touchesBegan fails
    // it, the moves of the same event are not sent.
    const auto listening = [&] {
      const GestureState s = recognizer->state();
      return recognizer->view() && recognizer->isEnabled() && !recognizer->pending_ && !isOver(s);
    };
    if (!began.empty() && listening()) recognizer->touchesBegan(began, event);
    if (!moved.empty() && listening()) recognizer->touchesMoved(moved, event);
    if (!ended.empty() && listening()) recognizer->touchesEnded(ended, event);
    if (!cancelled.empty() && listening()) recognizer->touchesCancelled(cancelled, event);
    // Settling here lets this recogniser's result decide the rivals fed after it in the same
    // event.
    settle();
    auto& tracked = recognizer->touches_;
    // Taken before lifted touches are dropped, so the recogniser keeps the last location its
    // fingers had.
    if (!tracked.empty()) recognizer->lastWindowLocation_ = recognizer->locationInView(nullptr);
    std::erase_if(tracked, [](const std::shared_ptr<Touch>& t) {
      return t->phase() == Touch::Phase::Ended || t->phase() == Touch::Phase::Cancelled;
    });
  }
}

void TouchDispatcher::recognizerChanged(GestureRecognizer&) {
  // During a dispatch, the dispatch's own settle covers the change.
  if (!dispatching_) settle();
}

void TouchDispatcher::forget(GestureRecognizer& recognizer) {
  std::erase_if(active_, [&](auto& r) { return r.get() == &recognizer; });
}

bool TouchDispatcher::mayRunTogether(GestureRecognizer& a, GestureRecognizer& b) const {
  // Either delegate may allow the pair, and each is asked with itself first; with no delegate or
  // no yes, the two exclude each other.
  if (auto delegate = a.delegate(); delegate && delegate->shouldRecognizeSimultaneously(a, b) == true)
    return true;
  if (auto delegate = b.delegate(); delegate && delegate->shouldRecognizeSimultaneously(b, a) == true)
    return true;
  return false;
}

bool TouchDispatcher::shareTouches(const GestureRecognizer& a, const GestureRecognizer& b) const {
  return std::any_of(a.touches_.begin(), a.touches_.end(),
                     [&](auto& touch) { return tracks(touch.get(), b.touches_); });
}

void TouchDispatcher::settle() {
  bool changed = true;
  // Repeats until a full pass changes nothing, since one recogniser failing can release another
  // that waits on it.
  while (changed) {
    changed = false;
    const auto recognizers = active_;
    for (const auto& recognizer : recognizers) changed = settleOne(recognizer) || changed;
  }
  releaseHeld(nullptr);
  resetFinished();
}

bool TouchDispatcher::settleOne(const std::shared_ptr<GestureRecognizer>& recognizer) {
  // Returns whether a state changed; a recogniser with no request has nothing to settle.
  if (!recognizer->pending_) return false;
  const GestureState wanted = *recognizer->pending_;
  // Failing and cancelling need no one's agreement.
  if (wanted == GestureState::Failed || wanted == GestureState::Cancelled) {
    recognizer->pending_.reset();
    recognizer->state_ = wanted;
    return true;
  }
  for (const auto& weak : recognizer->failureRequirements_) {
    auto required = weak.lock();
    // Dead or inactive required recognisers don't block, and neither do ones already failed or
    // cancelled.
    if (!required) continue;
    const bool tracking = std::find(active_.begin(), active_.end(), required) != active_.end();
    if (!tracking) continue;
    if (isRecognizing(required->state())) {
      recognizer->pending_.reset();
      recognizer->state_ = GestureState::Failed;
      return true;
    }
    // A required recogniser that is still possible keeps the request pending. For example, a tap
    // that needs a pan to fail waits until the pan fails, and a later pass then grants it.
    if (required->state() == GestureState::Possible) return false;
  }
  recognizer->pending_.reset();
  if (auto delegate = recognizer->delegate();
      delegate && delegate->gestureRecognizerShouldBegin(*recognizer) == false) {
    recognizer->state_ = GestureState::Failed;
    return true;
  }
  const auto others = active_;
  for (const auto& other : others) {
    // A rival already in Began or Changed on a shared touch wins, unless the two may run together.
    if (other == recognizer || !shareTouches(*recognizer, *other)) continue;
    if ((other->state() == GestureState::Began || other->state() == GestureState::Changed) &&
        !mayRunTogether(*recognizer, *other)) {
      recognizer->state_ = GestureState::Failed;
      return true;
    }
  }
  recognizer->state_ = wanted;
  // Having won, the recogniser fails every still-possible rival that shares a touch and may not
  // run beside it, dropping that rival's own request.
  for (const auto& other : others) {
    if (other == recognizer || other->state() != GestureState::Possible || !shareTouches(*recognizer, *other))
      continue;
    if (mayRunTogether(*recognizer, *other)) continue;
    other->pending_.reset();
    other->state_ = GestureState::Failed;
  }
  // Views lose the touches before the actions run.
  if (recognizer->cancelsTouchesInView()) cancelTouchesOf(*recognizer);
  recognizer->sendActions();
  return true;
}

void TouchDispatcher::cancelTouchesOf(GestureRecognizer& recognizer) {
  // Every touch the recogniser saw, also one already lifted whose end is held back.
  std::vector<std::shared_ptr<Touch>> touches;
  // Gathered first so the map is not walked while views are called back.
  for (auto& [key, delivery] : deliveries_) {
    auto touch = delivery.touch;
    if (!touch || delivery.cancelled) continue;
    const auto& list = touch->gestureRecognizers();
    if (std::any_of(list.begin(), list.end(), [&](auto& r) { return r.lock().get() == &recognizer; }))
      touches.push_back(touch);
  }
  for (const auto& touch : touches) {
    Delivery& delivery = deliveries_[touch.get()];
    delivery.cancelled = true;
    // Held deliveries are dropped and never released. A Cancelled goes only to a view that had the
    // Began and no end yet.
    delivery.beganHeld = delivery.endHeld = false;
    const bool open = delivery.beganSent && !delivery.finished;
    delivery.finished = true;
    if (open) send(Touch::Phase::Cancelled, touch, nullptr);
  }
}

namespace {

// Whether a recogniser attached to the touch may still take it and holds its delivery back.
bool holdsBack(const Touch& touch, bool began) {
  for (const auto& weak : touch.gestureRecognizers()) {
    auto recognizer = weak.lock();
    // Recognisers that are gone or taken off their view no longer hold anything back.
    if (!recognizer || !recognizer->view()) continue;
    const bool delays = began ? recognizer->delaysTouchesBegan() : recognizer->delaysTouchesEnded();
    if (delays && recognizer->state() == GestureState::Possible) return true;
  }
  return false;
}

}  // namespace

void TouchDispatcher::send(Touch::Phase phase, const std::shared_ptr<Touch>& touch, const Event* event) {
  auto view = touch->view();
  // A touch whose view is gone is dropped silently; event is null for deliveries released after
  // their event.
  if (!view) return;
  const TouchSet touches{touch};
  switch (phase) {
    case Touch::Phase::Began:
      view->touchesBegan(touches, event);
      break;
    case Touch::Phase::Moved:
      view->touchesMoved(touches, event);
      break;
    case Touch::Phase::Ended:
      view->touchesEnded(touches, event);
      break;
    case Touch::Phase::Cancelled:
      view->touchesCancelled(touches, event);
      break;
    case Touch::Phase::Stationary:
      break;
  }
}

void TouchDispatcher::deliverToViews(const Event& event) {
  for (const auto& touch : event.allTouches()) {
    auto found = deliveries_.find(touch.get());
    if (found == deliveries_.end() || found->second.cancelled || found->second.finished) continue;
    Delivery& delivery = found->second;
    switch (touch->phase()) {
      case Touch::Phase::Began:
        if (holdsBack(*touch, true)) {
          delivery.beganHeld = true;
        } else {
          delivery.beganSent = true;
          send(Touch::Phase::Began, touch, &event);
        }
        break;
      case Touch::Phase::Moved:
        // Moves of a touch whose began is held are dropped, not replayed later.
        if (delivery.beganSent) send(Touch::Phase::Moved, touch, &event);
        break;
      case Touch::Phase::Ended:
        if (holdsBack(*touch, false)) {
          delivery.endHeld = true;
          break;
        }
        // When the end is not held but the began still is, the began goes out first so the view
        // sees a whole press.
        if (delivery.beganHeld) {
          delivery.beganHeld = false;
          delivery.beganSent = true;
          send(Touch::Phase::Began, touch, &event);
        }
        delivery.finished = true;
        if (delivery.beganSent) send(Touch::Phase::Ended, touch, &event);
        break;
      case Touch::Phase::Cancelled:
        delivery.finished = true;
        if (delivery.beganSent) send(Touch::Phase::Cancelled, touch, &event);
        break;
      case Touch::Phase::Stationary:
        break;
    }
  }
}

void TouchDispatcher::releaseHeld(const Event* event) {
  std::vector<std::shared_ptr<Touch>> touches;
  for (auto& [key, delivery] : deliveries_) {
    if (auto touch = delivery.touch; touch && (delivery.beganHeld || delivery.endHeld))
      touches.push_back(touch);
  }
  for (const auto& touch : touches) {
    auto found = deliveries_.find(touch.get());
    if (found == deliveries_.end()) continue;
    Delivery& delivery = found->second;
    // A held began goes out once no recogniser that delays beginnings is still possible; a held
    // end goes out likewise, after the began.
    if (delivery.beganHeld && !holdsBack(*touch, true)) {
      delivery.beganHeld = false;
      delivery.beganSent = true;
      send(Touch::Phase::Began, touch, event);
    }
    if (delivery.endHeld && !holdsBack(*touch, false)) {
      delivery.endHeld = false;
      delivery.finished = true;
      if (delivery.beganSent) send(Touch::Phase::Ended, touch, event);
    }
  }
  std::erase_if(deliveries_, [](auto& entry) {
    const Delivery& d = entry.second;
    // An entry goes once it is finished with nothing held and its touch has ended or been
    // cancelled.
    return d.finished && !d.beganHeld && !d.endHeld && d.touch->phase() != Touch::Phase::Moved &&
           d.touch->phase() != Touch::Phase::Began && d.touch->phase() != Touch::Phase::Stationary;
  });
}

void TouchDispatcher::resetFinished() {
  // Not while an event is being fed: a recogniser that failed on a lifted touch would be back to
  // possible before the views get the touch's end, and would hold that end back for ever.
  if (dispatching_) return;
  const auto recognizers = active_;
  for (const auto& recognizer : recognizers) {
    // A recogniser whose view is gone is only forgotten, not reset.
    if (!recognizer->view()) {
      forget(*recognizer);
      continue;
    }
    // An over recogniser with no touches and no request is reset so it can start fresh with the
    // next touch.
    if (isOver(recognizer->state()) && recognizer->touches_.empty() && !recognizer->pending_) {
      forget(*recognizer);
      recognizer->reset();
    }
  }
}

void TouchDispatcher::reset() {
  // Recognisers keep their own states and touch lists; only the dispatcher's records are cleared.
  active_.clear();
  deliveries_.clear();
  dispatching_ = false;
}

}  // namespace pf
