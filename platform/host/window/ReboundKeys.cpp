#include "platform/host/window/ReboundKeys.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <vector>

#include "platform/foundation/MutexLock.h"
#include "platform/foundation/Utf8.h"

// Last: its macros (None, Always) would clash with the platform's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace pf {

namespace {

// A program typing rebinds a key or two at a time; a layout change rebinds the whole keyboard.
constexpr int kFewKeys = 4;
// Presses kept for the main thread to ask about; it asks only for those on rebound keys.
constexpr size_t kPressesKept = 256;
// The watching thread reads a press as soon as the server sends it: only a fault waits this long.
constexpr auto kPressWait = std::chrono::seconds(2);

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

  std::optional<std::string> textOf(const XKeyEvent& press) {
    const auto found = bindings.find(press.keycode);
    if (found == bindings.end() || boundAgainBeforeFetch(press.keycode)) return std::nullopt;
    const std::vector<KeySym>& keysyms = found->second.keysyms;
    KeySym keysym = keysyms.empty() ? NoSymbol : keysyms[0];
    if ((press.state & ShiftMask) && keysyms.size() > 1 && keysyms[1] != NoSymbol) keysym = keysyms[1];
    return textOfKeysym(keysym);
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
      pipe(stopPipe_) != 0)
    return false;
  XkbSelectEventDetails(connection->display.get(), XkbUseCoreKbd, XkbMapNotify, XkbKeySymsMask,
                        XkbKeySymsMask);
  // Key presses can be selected by every client: the window's own connection keeps its events.
  XSelectInput(connection->display.get(), window, KeyPressMask);
  int minKeycode = 0, maxKeycode = 0;
  XDisplayKeycodes(connection->display.get(), &minKeycode, &maxKeycode);
  connection->fetch(static_cast<unsigned>(minKeycode), maxKeycode - minKeycode + 1);
  XFlush(connection->display.get());
  connection_ = std::move(connection);
  thread_ = std::thread([this] { watch(); });
  return true;
}

void ReboundKeys::stop() {
  if (thread_.joinable()) {
    const char byte = 1;
    [[maybe_unused]] auto written = write(stopPipe_[1], &byte, 1);
    thread_.join();
  }
  for (int& fd : stopPipe_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  connection_.reset();
}

void ReboundKeys::watch() {
  pollfd fds[2] = {{ConnectionNumber(connection_->display.get()), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
  while (true) {
    readEvents();
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
  }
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
      Press press{event.xkey.time, event.xkey.keycode,
                  rebound ? connection_->textOf(event.xkey) : std::nullopt};
      MutexLock lock(mutex_);
      presses_.push_back(std::move(press));
      if (presses_.size() > kPressesKept) presses_.pop_front();
      pressed_.notify_all();
    }
  }
}

std::optional<std::string> ReboundKeys::textOf(unsigned long time, unsigned keycode, unsigned state) {
  constexpr unsigned kCommandMods = ControlMask | Mod1Mask | Mod4Mask;
  MutexLock lock(mutex_);
  if (!thread_.joinable()) return std::nullopt;
  const bool rebound = rebound_.count(keycode) > 0;
  const auto deadline = std::chrono::steady_clock::now() + kPressWait;
  while (true) {
    // Presses before this one were the thread's alone (the window no longer asks about them).
    while (!presses_.empty() && (presses_.front().time < time ||
                                 (presses_.front().time == time && presses_.front().keycode != keycode)))
      presses_.pop_front();
    if (!presses_.empty() && presses_.front().time == time) {
      auto text = std::move(presses_.front().text);
      presses_.pop_front();
      if (!rebound || (state & kCommandMods)) return std::nullopt;
      return text;
    }
    // A press on another key is taken off if it was read, so a later press in the same millisecond
    // is not taken for it; only a rebound key's press is waited for.
    if (!rebound || !presses_.empty() || !lock.waitUntil(pressed_, deadline)) return std::nullopt;
  }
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

}  // namespace pf
