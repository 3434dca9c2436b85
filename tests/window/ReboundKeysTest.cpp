// The watch of rebound keys on the X server the tests run on, with this thread in the main thread's
// place: it binds keys, sends presses to a window of its own and asks about them at once, before the
// watching thread may have read either.

#include "platform/host/window/ReboundKeys.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/TurnMonitor.h"
#include "tests/support/DisplayPromise.h"
#include "tests/support/PrivateDisplay.h"

// Last: Xlib's macros (None, Always) would clash with the platform's names.
#include "tests/window/SpareKeycodes.h"

namespace rebound_keys_test {

// A window of the test's own on the display, watched; the keys it bound are unbound again at the end.
class ReboundKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    if (!display) return pf_test::noDisplay("no X display");
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    spare = pf_test::spareKeycodes(display, 6);
    if (spare.size() < 6) return pf_test::noDisplay("too few spare keys to bind on the display");
    ASSERT_TRUE(keys.start(DisplayString(display), window));
  }
  void TearDown() override {
    keys.stop();
    if (!display) return;
    for (KeyCode key : spare) bind(key, NoSymbol);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
  void bind(KeyCode key, KeySym keysym) {
    XChangeKeyboardMapping(display, key, 1, &keysym, 1);
    XSync(display, False);
  }
  // The key types `plain`, and `shifted` with Shift.
  void bind(KeyCode key, KeySym plain, KeySym shifted) {
    KeySym both[] = {plain, shifted};
    XChangeKeyboardMapping(display, key, 2, both, 1);
    XSync(display, False);
  }
  // A press as the server hands it to every client that listens on the window, with the modifiers held.
  void press(KeyCode key, unsigned long time, unsigned state = 0) {
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = time;
    event.xkey.keycode = key;
    event.xkey.state = state;
    event.xkey.same_screen = True;
    XSendEvent(display, window, False, KeyPressMask, &event);
    XSync(display, False);
  }

  Display* display = nullptr;
  Window window = 0;
  std::vector<KeyCode> spare;
  pf::ReboundKeys keys;
};

// The first press on each freshly bound key, asked about the moment the server has it, while the
// watching thread may not have read the binding, or the press: each gives the character it was bound
// to; a press on a key bound again before its binding could be read gives nothing. A press the thread
// never got gives nothing on a rebound key, SDL's own on another, and the wait for the thread is one
// round trip, counted as a wait of the main thread. Faults caught: a press answered from what the
// thread had read so far, or whose binding it did not know, with SDL's wrong text; a press never sent
// holding the main thread for seconds with the wait not counted.
TEST_F(ReboundKeysTest, AFreshlyBoundKeysFirstPressIsWaitedForOneRoundTrip) {
  pf::TurnMonitor::setEnabled(true);
  pf::TurnMonitor::Tally tally;
  const KeySym bound[] = {0x1005b66 /* 学 */, 0xe9 /* é */, 0x1004e50 /* 乐 */, 0xdf /* ß */};
  const char* typed[] = {"学", "é", "乐", "ß"};
  unsigned long time = 1000;
  for (size_t i = 0; i < std::size(bound); ++i) {
    bind(spare[i], bound[i]);
    press(spare[i], ++time);
    EXPECT_EQ(keys.textOf(time, spare[i], 0), typed[i]) << "the first press of key " << int(spare[i]);
  }
  // The same key again, bound anew: its press has the new binding's character.
  bind(spare[0], 0x1004e50);
  press(spare[0], ++time);
  EXPECT_EQ(keys.textOf(time, spare[0], 0), "乐");
  // Bound again before the watcher could fetch the first binding (the server serves only the test
  // meanwhile): that press types nothing, never the later character.
  XGrabServer(display);
  bind(spare[3], 0x61);
  press(spare[3], ++time);
  bind(spare[3], 0x62);
  press(spare[3], ++time);
  XUngrabServer(display);
  XSync(display, False);
  EXPECT_EQ(keys.textOf(time - 1, spare[3], 0), "") << "a press whose binding is not known";
  EXPECT_EQ(keys.textOf(time, spare[3], 0), "b");
  // With Ctrl held, the window's own handling keeps the key (a shortcut).
  press(spare[1], ++time);
  EXPECT_EQ(keys.textOf(time, spare[1], ControlMask), std::nullopt);

  const size_t waitsBefore = tally.figures().heldWaits.size();
  EXPECT_EQ(keys.textOf(++time, spare[2], 0), "") << "a rebound key's press never received";
  EXPECT_EQ(keys.textOf(++time, spare[5], 0), std::nullopt) << "another key's press never received";
  EXPECT_EQ(tally.figures().heldWaits.size(), waitsBefore + 2) << "each wait counted on the main thread";
  pf::TurnMonitor::setEnabled(false);
}

// A typing program binds a spare key to an editing key as well (a remote desktop sends BackSpace,
// Return and the arrows so when the layout lacks them): such a press types no character, so the
// window's own handling of the key goes on, while a press whose binding is unknown still types
// nothing. Fault caught: the editing key answered with an empty text, which drops its key-down, so
// the field never deletes, breaks the line or moves the caret.
TEST_F(ReboundKeysTest, AKeyReboundToAnEditingKeyIsLeftToTheWindow) {
  const struct {
    const char* name;
    KeySym keysym;
  } editing[] = {{"BackSpace", 0xff08}, {"Return", 0xff0d}, {"Left", 0xff51}, {"Down", 0xff54}};
  unsigned long time = 2000;
  for (const auto& key : editing) {
    bind(spare[0], key.keysym);
    press(spare[0], ++time);
    unsigned long named = 0;
    EXPECT_EQ(keys.textOf(time, spare[0], 0, &named), std::nullopt) << key.name;
    EXPECT_EQ(named, key.keysym)
        << "the editing key the press was bound to, for a window that cannot read it";
    // Also with Shift held, as Shift+Left selects.
    press(spare[0], ++time);
    named = 0;
    EXPECT_EQ(keys.textOf(time, spare[0], ShiftMask, &named), std::nullopt) << "Shift+" << key.name;
    EXPECT_EQ(named, key.keysym) << "Shift+" << key.name;
  }
  // Bound again before the watcher could fetch it: not known, so nothing is typed.
  XGrabServer(display);
  bind(spare[1], 0xff08);
  press(spare[1], ++time);
  bind(spare[1], 0x61);
  XUngrabServer(display);
  XSync(display, False);
  unsigned long named = 0;
  EXPECT_EQ(keys.textOf(time, spare[1], 0, &named), "");
  EXPECT_EQ(named, 0u) << "no editing key for a binding not known";
}

// A typing program binds a key's shifted character too, and presses it with Shift held (a capital, a
// character of the key's upper row): the press types the shifted one. Fault caught: a rebound key
// pressed with Shift typing its unshifted character.
TEST_F(ReboundKeysTest, AReboundKeyPressedWithShiftTypesItsShiftedCharacter) {
  const struct {
    const char* name;
    KeySym plain, shifted;
    const char* typed;
    const char* typedShifted;
  } bindings[] = {
      {"a Latin letter", 0x61 /* a */, 0x41 /* A */, "a", "A"},
      {"a Latin-1 letter", 0xe9 /* é */, 0xc9 /* É */, "é", "É"},
      {"a Unicode pair", 0x1000431 /* б */, 0x1000411 /* Б */, "б", "Б"},
  };
  unsigned long time = 3000;
  for (const auto& binding : bindings) {
    SCOPED_TRACE(binding.name);
    bind(spare[0], binding.plain, binding.shifted);
    press(spare[0], ++time, ShiftMask);
    EXPECT_EQ(keys.textOf(time, spare[0], ShiftMask), binding.typedShifted);
    press(spare[0], ++time);
    EXPECT_EQ(keys.textOf(time, spare[0], 0), binding.typed);
  }
}

// The window asks about the presses it reads, in order; one it never reads (an input method took it)
// is passed over. A press in the same millisecond on another key is not the asked key's. Faults
// caught: the other key's press taken for the rebound key's (its character typed, or nothing rebound
// found so SDL's wrong text typed), the key code not compared.
TEST_F(ReboundKeysTest, APressInTheSameMillisecondOnAnotherKeyIsNotTheAskedKeys) {
  bind(spare[0], 0x78 /* x */);
  bind(spare[1], 0x79 /* y */);
  const struct {
    const char* name;
    KeyCode other;
  } others[] = {{"another rebound key", spare[1]}, {"a key not rebound", spare[4]}};
  unsigned long time = 4000;
  for (const auto& other : others) {
    SCOPED_TRACE(other.name);
    time += 10;
    press(other.other, time);
    press(spare[0], time);
    EXPECT_EQ(keys.textOf(time, spare[0], 0), "x");
  }
}

// A press on a key no program rebinds is the window's own; a binding of the whole keyboard marks no
// key. Fault caught: a layout change taking every key for a typing program's.
TEST_F(ReboundKeysTest, KeysNotReboundAreLeftToTheWindow) {
  press(spare[4], 500);
  EXPECT_EQ(keys.textOf(500, spare[4], 0), std::nullopt);
  // Six keys at once, the spare key among them, the others as they were.
  const KeyCode first = static_cast<KeyCode>(spare[0] - 5);
  int perKey = 0;
  KeySym* layout = XGetKeyboardMapping(display, first, 6, &perKey);
  ASSERT_NE(layout, nullptr);
  std::vector<KeySym> changed(layout, layout + 6 * perKey);
  XFree(layout);
  changed[5 * perKey] = 0x61;
  XChangeKeyboardMapping(display, first, perKey, changed.data(), 6);
  XSync(display, False);
  press(spare[0], 501);
  EXPECT_EQ(keys.textOf(501, spare[0], 0), std::nullopt);
}

// The display dies under the watch: the watching thread ends quietly and the program goes on (the
// window's own connection ends it, once, from the main thread); a press asked about then is the
// window's own. Fault caught: Xlib's handler of a dead connection ending the whole program from the
// watching thread, while the main thread still runs.
TEST(ReboundKeysDisplayTest, TheWatchEndsQuietlyWhenItsDisplayDies) {
  pf_test::PrivateDisplay server;
  if (server.name().empty()) return pf_test::noDisplay("no Xvfb to start");
  pf::ReboundKeys keys;
  {
    Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XSync(display, False);
    ASSERT_TRUE(keys.start(server.name(), window));
    XCloseDisplay(display);
  }
  ASSERT_TRUE(keys.watching());
  server.end();
  // The thread says so itself: a look every 50 ms, bounded far beyond any machine's load.
  for (int looks = 0; keys.watching() && looks < 1200; ++looks)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(keys.watching());
  EXPECT_EQ(keys.textOf(1, 200, 0), std::nullopt);
  keys.stop();
}

}  // namespace rebound_keys_test
