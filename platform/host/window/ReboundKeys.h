#pragma once
// The characters typed on keys that a program rebinds as it types (a remote desktop, an on-screen
// keyboard, a scripted typist): it binds a spare key to a character, presses it and binds the key
// again for the next one at once. The server's key events name only the key, so a client that looks
// the character up after the next binding reads the wrong one, or none. A thread of its own, on a
// connection of its own, reads the window's key presses and the keyboard's bindings as they come, and
// notes the character each press of a rebound key typed, while the main thread may still be busy.
// A binding of the whole keyboard (a layout change) is no typing program's and marks no key.
// The main thread asks about every press it reads; one the watching thread has not read yet is waited
// for until the thread has read all the server sent before the ask (one round trip), so a press is
// never answered against what the thread had read of the bindings too early. The watch ends quietly
// when its connection dies: the window's own connection ends the program as a dead display does.
// start() and stop() on the main thread; textOf() on the thread that reads the window's events; the
// count of bindings read and its wait on any thread.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/foundation/Mutex.h"

struct _XDisplay;

namespace pf {

class ReboundKeys {
 public:
  ReboundKeys();
  ~ReboundKeys();
  ReboundKeys(const ReboundKeys&) = delete;
  ReboundKeys& operator=(const ReboundKeys&) = delete;

  // Watches the window's key presses on the named X display; false when it cannot connect.
  bool start(const std::string& display, unsigned long window) EXCLUDES(mutex_);
  void stop() EXCLUDES(mutex_);
  // The text of each key press the window reads (its server time, key and modifier state), asked in
  // order, when it was on a rebound key: the characters bound when it was pressed, empty when none or
  // when the binding it was typed with is not known. Nothing for other keys, whose character the
  // window's own lookup gives, nor for a key rebound to one that types no character (BackSpace, Return,
  // an arrow), which the window's own handling keeps. For such a key, `editingKey` (when given) gets
  // the keysym it was bound to when pressed: the window's toolkit may know no key for the key code
  // and read nothing from the press.
  std::optional<std::string> textOf(unsigned long time, unsigned keycode, unsigned state,
                                    unsigned long* editingKey = nullptr) EXCLUDES(mutex_);
  // How many times a key's new binding was read from the server, and a wait until more than `seen`
  // have been, false when `within` passed first (tests wait on it before pressing).
  int bindingsRead() const EXCLUDES(mutex_);
  bool waitForBindingsRead(int seen, std::chrono::milliseconds within) const EXCLUDES(mutex_);
  // Whether the watch runs: from start() until stop() or the death of its connection.
  bool watching() const EXCLUDES(mutex_);

 private:
  struct Press {
    unsigned long time;
    unsigned keycode;
    bool rebound;
    // False when the binding changed again before it was read: the press types nothing then.
    bool known = false;
    // What the known binding typed; nothing for a key that types no character (an editing key), which
    // the window's own handling keeps.
    std::optional<std::string> text;
    // The known binding's keysym.
    unsigned long keysym = 0;
  };
  struct Connection;

  static void connectionLost(_XDisplay* display, void* keys);
  void watch() EXCLUDES(mutex_);
  void readEvents() EXCLUDES(mutex_);
  std::deque<Press>::iterator pressAt(unsigned long time, unsigned keycode) REQUIRES(mutex_);

  std::unique_ptr<Connection> connection_;
  std::thread thread_;
  // Wakes the watching thread: to read all the server sent so far, or to stop.
  int wakePipe_[2] = {-1, -1};
  mutable Mutex mutex_;
  std::condition_variable changed_;
  std::deque<Press> presses_ GUARDED_BY(mutex_);
  std::set<unsigned> rebound_ GUARDED_BY(mutex_);
  int bindingsRead_ GUARDED_BY(mutex_) = 0;
  mutable std::condition_variable bindingRead_;
  // Reads of everything the server sent before the ask: asked by the main thread, done by the watcher.
  long readsAsked_ GUARDED_BY(mutex_) = 0;
  long readsDone_ GUARDED_BY(mutex_) = 0;
  bool watching_ GUARDED_BY(mutex_) = false;
};

}  // namespace pf
