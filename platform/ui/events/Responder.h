#pragma once
// An object in the chain that touches, keys and actions travel along: a view, its controller, the
// superview, the window, the application. A responder that does not handle a touch hands it to its
// next responder. At most one responder is first responder (the one that takes typed text).
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Rect.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/runtime/Object.h"

namespace pf {

class Event;
class Touch;
struct KeyStroke;

using TouchSet = std::vector<std::shared_ptr<Touch>>;

class Responder : public Object {
  PF_OBJECT(Responder, Object)

  ~Responder() override;

  virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }
  // Sent by the interface-file loader once every object of the file is made and connected.
  virtual void awakeFromNib() {}

  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  // Takes the first-responder place when allowed, asking the current holder to give it up first.
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  static std::shared_ptr<Responder> firstResponder();

  // Default: hand the touches on to the next responder.
  virtual void touchesBegan(const TouchSet& touches, const Event* event);
  virtual void touchesMoved(const TouchSet& touches, const Event* event);
  virtual void touchesEnded(const TouchSet& touches, const Event* event);
  virtual void touchesCancelled(const TouchSet& touches, const Event* event);
  // A key no text input took. Default: hand it to the next responder; answers whether one acted.
  virtual bool pressKey(const KeyStroke& press);
  // Sends the key along the chain from the first responder, or from the key window when there is
  // none. Hosts call it.
  static bool sendKeyStroke(const KeyStroke& press);
};

// A responder that takes typed text (text fields and views). Hosts send keys to the first responder
// when it is one: typed text, and a hardware keyboard's editing keys.
class TextInput {
 public:
  enum class CaretMove { Left, Right, Up, Down, LineStart, LineEnd };

  virtual ~TextInput() = default;
  virtual bool hasText() const = 0;
  // Text as typed, UTF-8; return arrives as "\n". A paste is one insertion.
  virtual void insertText(const std::string& text) = 0;
  virtual void deleteBackward() = 0;
  virtual void deleteForward() {}
  // Moves the caret; extending keeps the selection's anchor (Shift held).
  virtual void moveCaret(CaretMove move, bool extend) {
    (void)move;
    (void)extend;
  }
  virtual void selectAll() {}
  virtual std::string selectedText() const { return {}; }
  // The text an input method is composing, shown underlined at the caret until it commits (an
  // insertion) or empties.
  virtual void setMarkedText(const std::string& text) { (void)text; }
  virtual std::string markedText() const { return {}; }
  // Whether an input method may compose into it; a secure field takes its keys only as typed.
  virtual bool acceptsComposition() const { return true; }
  // The caret in window coordinates (where an input method puts its candidates).
  virtual Rect caretRectInWindow() const { return {}; }
};

}  // namespace pf
