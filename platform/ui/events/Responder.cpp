/*
 * Holds the single first responder in a weak static slot and passes touches and keys along
 * nextResponder until something handles them. Because the slot is weak, a destroyed responder
 * leaves it empty without resigning.
 */
#include "platform/ui/events/Responder.h"

#include "platform/runtime/AssociatedObjects.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/events/KeyStroke.h"
#include "platform/ui/views/Window.h"

namespace pf {

namespace {

std::weak_ptr<Responder>& firstResponderSlot() {
  // Made on first use, so it exists before any responder asks for it.
  static std::weak_ptr<Responder> responder;
  return responder;
}

}  // namespace

// Views and controllers drop their associated slots as they go, not at the next purge.
Responder::~Responder() {
  AssociatedObjects::ownerGone(this);
}

std::shared_ptr<Responder> Responder::firstResponder() {
  return firstResponderSlot().lock();
}

bool Responder::isFirstResponder() const {
  return firstResponderSlot().lock().get() == this;
}

bool Responder::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  // The holder is asked to resign only after this responder shows it may take the place, so one
  // that cannot become first never unseats the holder.
  if (!canBecomeFirstResponder()) return false;
  if (auto holder = firstResponderSlot().lock()) {
    // If the holder refuses, it keeps the place and this call fails.
    if (!holder->resignFirstResponder()) return false;
  }
  firstResponderSlot() = sharedAs<Responder>();
  return true;
}

bool Responder::resignFirstResponder() {
  // A responder that does not hold the place succeeds without doing anything.
  if (!isFirstResponder()) return true;
  if (!canResignFirstResponder()) return false;
  firstResponderSlot().reset();
  return true;
}

bool Responder::pressKey(const KeyStroke& press) {
  auto next = nextResponder();
  // The end of the chain answers false, meaning no responder acted.
  return next && next->pressKey(press);
}

bool Responder::sendKeyStroke(const KeyStroke& press) {
  if (auto first = firstResponder()) return first->pressKey(press);
  // With no first responder, the key starts at the key window; with no key window, the answer is
  // false.
  auto window = Application::sharedApplication().keyWindow();
  return window && window->pressKey(press);
}

void Responder::touchesBegan(const TouchSet& touches, const Event* event) {
  // At the end of the chain, the touches are dropped.
  if (auto next = nextResponder()) next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event* event) {
  if (auto next = nextResponder()) next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event* event) {
  if (auto next = nextResponder()) next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const Event* event) {
  if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}

}  // namespace pf
