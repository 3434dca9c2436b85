#include "platform/host/window/ReboundKeys.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/foundation/MutexLock.h"
#include "platform/foundation/TurnMonitor.h"
#include "platform/foundation/Utf8.h"

// Last: its macros (None, Always) would clash with the platform's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace pf {

namespace {

// A program typing rebinds a key or two at a time; a layout change rebinds the whole keyboard.
constexpr int kFewKeys = 4;
// Presses kept for the main thread to ask about: as many as SDL's own queue holds, since a press
// beyond that never reaches the main thread to be asked for.
constexpr size_t kPressesKept = 65535;
constexpr unsigned kCommandMods = ControlMask | Mod1Mask | Mod4Mask;

// The connections of the watching threads. Xlib's handler of a dead connection is the process's own
// and ends the program from whatever thread met it; a watcher's connection is left to end quietly.
struct WatcherConnections {
  Mutex mutex;
  std::set<Display*> displays GUARDED_BY(mutex);
  XIOErrorHandler others = nullptr;
};

WatcherConnections& watcherConnections() {
  static auto* connections = new WatcherConnections;
  return *connections;
}

int connectionDied(Display* display) {
  auto& connections = watcherConnections();
  XIOErrorHandler others = nullptr;
  {
    MutexLock lock(connections.mutex);
    if (connections.displays.count(display)) return 0;
    others = connections.others;
  }
  return others(display);
}

void watchConnection(Display* display) {
  auto& connections = watcherConnections();
  MutexLock lock(connections.mutex);
  if (!connections.others) connections.others = XSetIOErrorHandler(connectionDied);
  connections.displays.insert(display);
}

void unwatchConnection(Display* display) {
  auto& connections = watcherConnections();
  MutexLock lock(connections.mutex);
  connections.displays.erase(display);
}

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// What a bound key types: Latin-1 and the Unicode keysyms a typing program binds; nothing for keys
// that type no character (the window's own handling keeps those).
std::optional<std::string> textOfKeysym(KeySym keysym) {
  char32_t character = 0;
  if (keysym == NoSymbol) return std::string();
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
    character = static_cast<char32_t>(keysym);
  if (keysym >= 0x1000100 && keysym <= 0x110FFFF) character = static_cast<char32_t>(keysym - 0x1000000);
  if (character == 0) return std::nullopt;
  std::string text;
  utf8::append(text, character);
  return text;
}

// The keys whose keysyms a binding changed, from the keyboard extension's news of it.
struct Rebinding {
  unsigned first = 0;
  int count = 0;
  unsigned long serial = 0;
  bool covers(unsigned keycode) const {
    return keycode >= first && keycode < first + static_cast<unsigned>(count);
  }
};

std::optional<Rebinding> rebindingIn(const XEvent& event, int xkbEventBase) {
  if (event.type != xkbEventBase) return std::nullopt;
  const auto& any = reinterpret_cast<const XkbAnyEvent&>(event);
  if (any.xkb_type != XkbMapNotify) return std::nullopt;
  const auto& map = reinterpret_cast<const XkbMapNotifyEvent&>(event);
  if (!(map.changed & XkbKeySymsMask)) return std::nullopt;
  return Rebinding{map.first_key_sym, map.num_key_syms, map.serial};
}

}  // namespace

// The thread's own connection and what it has read of the keyboard's bindings. A key's keysyms are
// fetched when a binding of it is read; the fetch's request number says which bindings it already
// holds, since the server numbers its events by the last request of ours it had handled.
struct ReboundKeys::Connection {
  std::unique_ptr<Display, DisplayCloser> display;
  int xkbEventBase = -1;
  struct Binding {
    std::vector<KeySym> keysyms;
    unsigned long fetchedAt = 0;
  };
  std::map<unsigned, Binding> bindings;

  void fetch(unsigned first, int count) {
    const unsigned long request = NextRequest(display.get());
    int perKey = 0;
    KeySym* keysyms = XGetKeyboardMapping(display.get(), static_cast<KeyCode>(first), count, &perKey);
    for (int i = 0; i < count; ++i) {
      Binding& binding = bindings[first + i];
      binding.fetchedAt = request;
      binding.keysyms.clear();
      if (keysyms) binding.keysyms.assign(keysyms + i * perKey, keysyms + (i + 1) * perKey);
    }
    if (keysyms) XFree(keysyms);
  }

  // A binding of the key still queued from before the fetch: the fetch holds a later binding than
  // the one a press read now was typed with.
  bool boundAgainBeforeFetch(unsigned keycode) {
    struct Look {
      unsigned keycode;
      unsigned long fetchedAt;
      int xkbEventBase;
      bool found = false;
    } look{keycode, bindings[keycode].fetchedAt, xkbEventBase};
    XEvent event;
    XCheckIfEvent(
        display.get(), &event,
        [](Display*, XEvent* queued, XPointer arg) -> Bool {
          auto* look = reinterpret_cast<Look*>(arg);
          const auto rebinding = rebindingIn(*queued, look->xkbEventBase);
          if (rebinding && rebinding->covers(look->keycode) && rebinding->serial < look->fetchedAt)
            look->found = true;
          return False;
        },
        reinterpret_cast<XPointer>(&look));
    return look.found;
  }

  // Whether the binding a press read now was typed with is the one fetched.
  bool knowsBindingOf(const XKeyEvent& press) {
    return bindings.count(press.keycode) && !boundAgainBeforeFetch(press.keycode);
  }

  // The text of a press whose binding is known; nothing for a key that types no character.
  std::optional<std::string> textOf(const XKeyEvent& press) { return textOfKeysym(keysymOf(press)); }

  // The keysym of a press whose binding is known, Shift heeded.
  KeySym keysymOf(const XKeyEvent& press) {
    const std::vector<KeySym>& keysyms = bindings[press.keycode].keysyms;
    KeySym keysym = keysyms.empty() ? NoSymbol : keysyms[0];
    if ((press.state & ShiftMask) && keysyms.size() > 1 && keysyms[1] != NoSymbol) keysym = keysyms[1];
    return keysym;
  }
};

ReboundKeys::ReboundKeys() = default;

ReboundKeys::~ReboundKeys() {
  stop();
}

bool ReboundKeys::start(const std::string& display, unsigned long window) {
  auto connection = std::make_unique<Connection>();
  connection->display.reset(XOpenDisplay(display.c_str()));
  int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!connection->display ||
      !XkbQueryExtension(connection->display.get(), &opcode, &connection->xkbEventBase, &error, &major,
                         &minor) ||
      pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0)
    return false;
  Display* watched = connection->display.get();
  watchConnection(watched);
  XSetIOErrorExitHandler(watched, connectionLost, this);
  XkbSelectEventDetails(watched, XkbUseCoreKbd, XkbMapNotify, XkbKeySymsMask, XkbKeySymsMask);
  // Key presses can be selected by every client: the window's own connection keeps its events.
  XSelectInput(watched, window, KeyPressMask);
  int minKeycode = 0, maxKeycode = 0;
  XDisplayKeycodes(watched, &minKeycode, &maxKeycode);
  connection->fetch(static_cast<unsigned>(minKeycode), maxKeycode - minKeycode + 1);
  XFlush(watched);
  connection_ = std::move(connection);
  {
    MutexLock lock(mutex_);
    watching_ = true;
  }
  thread_ = std::thread([this] { watch(); });
  return true;
}

void ReboundKeys::stop() {
  {
    MutexLock lock(mutex_);
    watching_ = false;
  }
  changed_.notify_all();
  if (thread_.joinable()) {
    const char byte = 1;
    [[maybe_unused]] auto written = write(wakePipe_[1], &byte, 1);
    thread_.join();
  }
  for (int& fd : wakePipe_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  Display* watched = connection_ ? connection_->display.get() : nullptr;
  connection_.reset();
  if (watched) unwatchConnection(watched);
}

// Xlib calls this on the watching thread, inside the call that met the dead connection.
void ReboundKeys::connectionLost(_XDisplay* display, void* keys) {
  // Xlib took the display's lock for the exit it expected: the connection is still to be closed.
  XUnlockDisplay(display);
  auto* self = static_cast<ReboundKeys*>(keys);
  {
    MutexLock lock(self->mutex_);
    self->watching_ = false;
  }
  self->changed_.notify_all();
}

void ReboundKeys::watch() {
  Display* display = connection_->display.get();
  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
  while (true) {
    long asked = 0, done = 0;
    {
      MutexLock lock(mutex_);
      asked = readsAsked_;
      done = readsDone_;
    }
    // A round trip: every event the server sent before the ask is then in the queue.
    if (asked > done) XSync(display, False);
    readEvents();
    {
      MutexLock lock(mutex_);
      readsDone_ = std::max(readsDone_, asked);
      if (!watching_) break;
    }
    changed_.notify_all();
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) {
      char bytes[64];
      while (read(wakePipe_[0], bytes, sizeof bytes) > 0) {
      }
    }
  }
  changed_.notify_all();
}

void ReboundKeys::readEvents() {
  Display* display = connection_->display.get();
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    if (const auto mapping = rebindingIn(event, connection_->xkbEventBase)) {
      const unsigned first = mapping->first;
      MutexLock lock(mutex_);
      for (int i = 0; i < mapping->count; ++i) {
        if (mapping->count > kFewKeys) {
          rebound_.erase(first + i);
        } else {
          rebound_.insert(first + i);
        }
      }
      if (mapping->count > kFewKeys) continue;
      // A binding the last fetch already holds needs none.
      if (mapping->serial < connection_->bindings[first].fetchedAt) continue;
      lock.unlocked([&] { connection_->fetch(first, mapping->count); });
      ++bindingsRead_;
      bindingRead_.notify_all();
    } else if (event.type == KeyPress) {
      const bool rebound = [&] {
        MutexLock lock(mutex_);
        return rebound_.count(event.xkey.keycode) > 0;
      }();
      Press press{event.xkey.time, event.xkey.keycode, rebound, false, std::nullopt, 0};
      press.known = rebound && connection_->knowsBindingOf(event.xkey);
      if (press.known) {
        press.text = connection_->textOf(event.xkey);
        press.keysym = connection_->keysymOf(event.xkey);
      }
      MutexLock lock(mutex_);
      presses_.push_back(std::move(press));
      if (presses_.size() > kPressesKept) presses_.pop_front();
      changed_.notify_all();
    }
  }
}

std::deque<ReboundKeys::Press>::iterator ReboundKeys::pressAt(unsigned long time, unsigned keycode) {
  // Presses before this one were asked about, or never will be (the window did not read them).
  while (!presses_.empty() && presses_.front().time < time) presses_.pop_front();
  return std::find_if(presses_.begin(), presses_.end(),
                      [&](const Press& press) { return press.time == time && press.keycode == keycode; });
}

std::optional<std::string> ReboundKeys::textOf(unsigned long time, unsigned keycode, unsigned state,
                                               unsigned long* editingKey) {
  MutexLock lock(mutex_);
  long asked = 0;
  std::optional<TurnMonitor::Wait> wait;
  while (watching_) {
    if (const auto found = pressAt(time, keycode); found != presses_.end()) {
      const Press press = std::move(*found);
      presses_.erase(presses_.begin(), found + 1);
      if (!press.rebound) return std::nullopt;
      if (press.known && !press.text && editingKey) *editingKey = press.keysym;
      if (state & kCommandMods) return std::nullopt;
      if (!press.known) return std::string();
      return press.text;
    }
    // Read all the server sent before the ask, and still not there: the watcher never got the press
    // (it began watching after it), so it types nothing if its key is one a program rebinds.
    if (asked > 0 && readsDone_ >= asked) {
      if (!rebound_.count(keycode) || (state & kCommandMods)) return std::nullopt;
      return std::string();
    }
    if (asked == 0) {
      asked = ++readsAsked_;
      const char byte = 1;
      [[maybe_unused]] auto written = write(wakePipe_[1], &byte, 1);
      wait.emplace("reading the key press from the display");
    }
    lock.wait(changed_);
  }
  return std::nullopt;
}

int ReboundKeys::bindingsRead() const {
  MutexLock lock(mutex_);
  return bindingsRead_;
}

bool ReboundKeys::waitForBindingsRead(int seen, std::chrono::milliseconds within) const {
  const auto deadline = std::chrono::steady_clock::now() + within;
  MutexLock lock(mutex_);
  while (bindingsRead_ <= seen) {
    if (!lock.waitUntil(bindingRead_, deadline)) return bindingsRead_ > seen;
  }
  return true;
}

bool ReboundKeys::watching() const {
  MutexLock lock(mutex_);
  return watching_;
}

}  // namespace pf
