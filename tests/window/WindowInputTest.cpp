// The window's input without a window system: SDL's events handed straight to WindowInput, the
// "window system" a queue the test holds, read when the input asks its host to pump.

#include "platform/host/window/WindowInput.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/host/window/WindowGeometry.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/events/Responder.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/Window.h"

// Last: its macros (None, Always) would clash with the platform's names.
#include <X11/Xlib.h>

namespace {

using pf::Rect;

struct DragCount : pf::ScrollViewDelegate {
  int drags = 0;
  void scrollViewWillBeginDragging(pf::ScrollView&) override { ++drags; }
};

SDL_Event wheelNotch() {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = 1;
  event.wheel.preciseY = 1;
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return event;
}

SDL_Event keyPressed(SDL_Keycode code, Uint16 mods) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = code;
  event.key.keysym.mod = mods;
  return event;
}

class WindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::RunLoop::setMainThread();
    loop = pf::RunLoop::main();
    loop->clear();
    application.reset();
    pf::Screen::configure(pf::Screen::Profile::Phone);
    window = std::make_shared<pf::Window>();
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    application.reset();
    pf::Keyboard::shared().reset();
    loop->clear();
  }
  // What the window system holds that the loop has not read yet; the input's pump reads it.
  void pump() {
    const std::vector<SDL_Event> events = std::exchange(unread, {});
    for (const SDL_Event& event : events) input.handle(event);
  }

  std::shared_ptr<pf::RunLoop> loop;
  pf::Application& application = pf::Application::sharedApplication();
  std::shared_ptr<pf::Window> window;
  pf::WindowGeometry geometry;
  std::vector<SDL_Event> unread;
  // What the watch of rebound keys answers for a key's press: nothing for keys it does not hold, and
  // for a key rebound to an editing key the keysym it was bound to.
  std::map<unsigned, std::string> reboundTexts;
  std::map<unsigned, unsigned long> reboundEditingKeys;
  pf::WindowInput input{
      geometry,
      {[](int) {}, [this] { pump(); },
       [this](unsigned long, unsigned keycode, unsigned, unsigned long* editingKey) -> std::optional<std::string> {
         if (const auto editing = reboundEditingKeys.find(keycode); editing != reboundEditingKeys.end()) {
           if (editingKey) *editingKey = editing->second;
           return std::nullopt;
         }
         const auto found = reboundTexts.find(keycode);
         if (found == reboundTexts.end()) return std::nullopt;
         return found->second;
       }}};
};

// A busy frame holds the loop past the wheel's rest while the next notch of the turn waits unread:
// the rest reads it first, so the turn stays one drag, and the notch after the busy frame goes on with
// it. Faults caught: the finger lifted at the rest with a notch waiting, or lifted by that rest once it
// had read the notch, so one turn became two drags (and a list past its top refreshed twice).
TEST_F(WindowInputTest, ANotchWaitingUnreadAtTheWheelsRestKeepsTheTurnOneDrag) {
  // The wheel's finger goes down at the pointer: put it over the list, whatever a case before left
  // in SDL's mouse (a window drawing nowhere holds it).
  ASSERT_EQ(SDL_VideoInit("offscreen"), 0) << SDL_GetError();
  SDL_Window* pointerWindow = SDL_CreateWindow("", 0, 0, 320, 480, SDL_WINDOW_HIDDEN);
  ASSERT_NE(pointerWindow, nullptr) << SDL_GetError();
  SDL_WarpMouseInWindow(pointerWindow, 160, 240);
  auto list = std::make_shared<pf::ScrollView>(Rect(0, 0, 320, 480));
  list->setContentSize({320, 2000});
  list->setContentOffset({0, 500}, false);
  auto count = std::make_shared<DragCount>();
  list->setDelegate(count);
  window->addSubview(list);

  input.handle(wheelNotch());
  ASSERT_TRUE(list->isDragging());
  unread.push_back(wheelNotch());
  ASSERT_TRUE(loop->runUntilTrue([&] { return unread.empty() || !list->isDragging(); }, 60));
  EXPECT_TRUE(unread.empty()) << "the finger lifted with a notch waiting";
  EXPECT_TRUE(list->isDragging()) << "the rest that read the waiting notch lifted the finger";
  pump();
  // The turn's next notch, read in time once the frame is done.
  input.handle(wheelNotch());
  ASSERT_TRUE(loop->runUntilTrue([&] { return !list->isDragging(); }, 60));
  EXPECT_EQ(count->drags, 1) << "one turn, one drag";
  EXPECT_LT(list->contentOffset().y, 500 - 100) << "the three notches scrolled";
  SDL_DestroyWindow(pointerWindow);
  SDL_VideoQuit();
}

// While an input method composes, its keys are its own: Tab and the clipboard's keys neither move
// the caret to the next field nor edit the committed text. Fault caught: Tab leaving the field with
// the composition half done, Ctrl+A/X/V editing the text beneath it.
TEST_F(WindowInputTest, DuringACompositionTabAndTheClipboardKeysLeaveTheTextAlone) {
  auto field = std::make_shared<pf::TextField>(Rect(20, 100, 280, 31));
  auto next = std::make_shared<pf::TextField>(Rect(20, 200, 280, 31));
  window->addSubview(field);
  window->addSubview(next);
  ASSERT_TRUE(field->becomeFirstResponder());
  field->insertText("已写");
  field->setMarkedText("ni");
  const struct {
    const char* what;
    SDL_Keycode code;
    Uint16 mods;
  } keys[] = {
      {"Tab", SDLK_TAB, KMOD_NONE},
      {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL},
      {"Ctrl+X", SDLK_x, KMOD_LCTRL},
      {"Ctrl+V", SDLK_v, KMOD_LCTRL},
  };
  for (const auto& key : keys) {
    input.handle(keyPressed(key.code, key.mods));
    EXPECT_EQ(pf::Responder::firstResponder(), field) << key.what;
    EXPECT_EQ(field->text(), "已写") << key.what;
    EXPECT_EQ(field->markedText(), "ni") << key.what;
    EXPECT_EQ(field->selectedRange().length, 0u) << key.what;
  }
  field->resignFirstResponder();
}

// An editing key waits for the input method's news read with it: when that news is a composition
// beginning, the key was the input method's own. Fault caught: a key held back while the composition
// began applied to the text once the batch ended (a Backspace eating into the word being composed).
TEST_F(WindowInputTest, AKeyHeldBackWhenACompositionBeginsLeavesTheTextAlone) {
  auto field = std::make_shared<pf::TextField>(Rect(20, 100, 280, 31));
  window->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  input.followFirstResponder();
  ASSERT_TRUE(SDL_IsTextInputActive());
  SDL_Event composing{};
  composing.type = SDL_TEXTEDITING;
  std::snprintf(composing.edit.text, sizeof composing.edit.text, "ni");
  const struct {
    const char* what;
    std::function<void()> begin;
  } ways[] = {
      {"its news read in the batch", [&] { input.handle(composing); }},
      {"the field composing before the batch ends", [&] { field->setMarkedText("ni"); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    field->setText(std::string("已写"));
    input.handle(keyPressed(SDLK_BACKSPACE, KMOD_NONE));
    way.begin();
    input.applyHeldKeys();  // the batch's end
    EXPECT_EQ(field->text(), "已写");
    EXPECT_EQ(field->markedText(), "ni");
    field->setMarkedText("");
  }
  field->resignFirstResponder();
  input.followFirstResponder();
}

// The events SDL queues for one X key press: the window system's own, then its key (when SDL knows
// the key), then its text (when SDL's lookup gives one).
struct PressEvents {
  std::vector<SDL_SysWMmsg> messages;
  std::vector<SDL_Event> events;
};

void addEvent(PressEvents& press, const std::string& kind, const std::string& text, unsigned keycode) {
  SDL_Event event{};
  if (kind == "press") {
    SDL_SysWMmsg message{};
    message.subsystem = SDL_SYSWM_X11;
    message.msg.x11.event.type = KeyPress;
    message.msg.x11.event.xkey.keycode = keycode;
    press.messages.push_back(message);
    event.type = SDL_SYSWMEVENT;
  } else if (kind == "key") {
    event = keyPressed(SDLK_x, KMOD_NONE);
  } else if (kind == "text" || kind == "editing") {
    event.type = kind == "text" ? SDL_TEXTINPUT : SDL_TEXTEDITING;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text.c_str());
  }
  press.events.push_back(event);
}

// A key a typing program rebinds types the character it was bound to when pressed, once: the key and
// the text SDL reads for the press against a later binding go, in a password too, and nothing is
// typed for a press whose binding is not known; an input method's commit that comes after other news
// is its own and stays. Faults caught: a password typing the rebound character and SDL's as well, a
// commit after the input method's news dropped for the rebound press before it, SDL's wrong text
// typed where the binding was not known.
TEST_F(WindowInputTest, AReboundKeysPressTypesItsBoundCharacterOnceInEveryField) {
  constexpr unsigned kRebound = 200, kPlain = 38;
  reboundTexts = {{kRebound, "é"}, {kRebound + 1, ""}};
  struct Step {
    const char* kind;
    std::string text;
    unsigned keycode;
  };
  const struct {
    const char* what;
    bool password;
    std::vector<Step> steps;
    std::string typed;
  } cases[] = {
      {"SDL's key and text", false, {{"press", "", kRebound}, {"key", "", 0}, {"text", "x", 0}}, "é"},
      {"a key SDL does not know", false, {{"press", "", kRebound}, {"text", "x", 0}}, "é"},
      {"into a password", true, {{"press", "", kRebound}, {"key", "", 0}, {"text", "x", 0}}, "é"},
      {"a commit after the input method's news",
       false,
       {{"press", "", kRebound}, {"editing", "", 0}, {"text", "中文", 0}},
       "é中文"},
      {"a binding not known", false, {{"press", "", kRebound + 1}, {"key", "", 0}, {"text", "x", 0}}, ""},
      {"a key not rebound", false, {{"press", "", kPlain}, {"key", "", 0}, {"text", "x", 0}}, "x"},
      {"a password's key not rebound", true, {{"press", "", kPlain}, {"key", "", 0}, {"text", "x", 0}}, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto field = std::make_shared<pf::TextField>(Rect(20, 100, 280, 31));
    field->setSecureTextEntry(c.password);
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    PressEvents press;
    press.messages.reserve(c.steps.size());
    for (const Step& step : c.steps) addEvent(press, step.kind, step.text, step.keycode);
    size_t message = 0;
    for (SDL_Event& event : press.events) {
      if (event.type == SDL_SYSWMEVENT) event.syswm.msg = &press.messages[message++];
      input.handle(event);
    }
    EXPECT_EQ(field->text(), c.typed);
    field->resignFirstResponder();
    field->removeFromSuperview();
  }
}

// Editing keys held back for the input method's news are applied with the modifiers each was pressed
// with, and the key that made them apply keeps its own. Faults caught: the last held key's Shift left
// in force after them, so Tab went back a field instead of on, and Ctrl+A lost its Ctrl and selected
// nothing.
TEST_F(WindowInputTest, HeldKeysLeaveTheModifiersOfTheKeyAfterThem) {
  auto before = std::make_shared<pf::TextField>(Rect(20, 50, 280, 31));
  auto field = std::make_shared<pf::TextField>(Rect(20, 100, 280, 31));
  auto after = std::make_shared<pf::TextField>(Rect(20, 150, 280, 31));
  for (const auto& each : {before, field, after}) window->addSubview(each);
  const struct {
    const char* what;
    SDL_Keycode code;
    Uint16 mods;
    std::shared_ptr<pf::TextField> editing;
    std::optional<size_t> selected;  // in the field, when it still edits
  } keys[] = {
      {"Tab", SDLK_TAB, KMOD_NONE, after, std::nullopt},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, field, 3},
  };
  for (const auto& key : keys) {
    SCOPED_TRACE(key.what);
    field->setText(std::string("abc"));
    ASSERT_TRUE(field->becomeFirstResponder());
    input.followFirstResponder();
    ASSERT_TRUE(SDL_IsTextInputActive());
    // Shift+Left, held back for the input method's news, then Shift let go.
    input.handle(keyPressed(SDLK_LEFT, KMOD_LSHIFT));
    SDL_Event shiftUp{};
    shiftUp.type = SDL_KEYUP;
    shiftUp.key.keysym.sym = SDLK_LSHIFT;
    shiftUp.key.keysym.mod = KMOD_NONE;
    input.handle(shiftUp);
    input.handle(keyPressed(key.code, key.mods));
    EXPECT_EQ(pf::Responder::firstResponder(), key.editing);
    if (key.selected) EXPECT_EQ(field->selectedRange().length, *key.selected);
    pf::Responder::firstResponder()->resignFirstResponder();
    input.followFirstResponder();
  }
}

// An input method's news that no composition goes on (an empty one, as it ends or drops one) leaves
// the editing keys read before it to edit the text. Fault caught: any news of the composition taken
// for one beginning, so a Backspace or an arrow typed just then did nothing.
TEST_F(WindowInputTest, AnEmptyCompositionNewsKeepsTheKeysHeldBack) {
  auto field = std::make_shared<pf::TextField>(Rect(20, 100, 280, 31));
  window->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  input.followFirstResponder();
  ASSERT_TRUE(SDL_IsTextInputActive());
  SDL_Event ended{};
  ended.type = SDL_TEXTEDITING;
  const struct {
    const char* what;
    SDL_Keycode code;
    std::string text;
    size_t caret;
  } keys[] = {
      {"Backspace", SDLK_BACKSPACE, "已", 1},
      {"Left", SDLK_LEFT, "已写", 1},
  };
  for (const auto& key : keys) {
    SCOPED_TRACE(key.what);
    field->setText(std::string("已写"));
    input.handle(keyPressed(key.code, KMOD_NONE));
    input.handle(ended);
    input.applyHeldKeys();  // the batch's end
    EXPECT_EQ(field->text(), key.text);
    EXPECT_EQ(field->selectedRange().location, key.caret);
    EXPECT_EQ(field->markedText(), "");
  }
  field->resignFirstResponder();
  input.followFirstResponder();
}

// A spare key a typing program binds to an editing key is pressed once: by the window when SDL reads
// nothing for it, by SDL's own key-down when that follows. Fault caught: the press made here and SDL's
// as well, so one BackSpace deleted two characters.
TEST_F(WindowInputTest, AKeyReboundToAnEditingKeyPressesItOnce) {
  constexpr unsigned kRebound = 210;
  reboundEditingKeys = {{kRebound, 0xff08 /* BackSpace */}};
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  auto field = std::make_shared<pf::TextField>(Rect(20, 100, 280, 31));
  window->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  for (const bool sdlReadsIt : {true, false}) {
    SCOPED_TRACE(sdlReadsIt ? "SDL's key-down follows" : "SDL reads nothing for the key");
    field->setText(std::string("学习"));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // SDL queues its key-down right behind the window system's news of the press.
    if (sdlReadsIt) {
      SDL_Event sdlKey = keyPressed(SDLK_BACKSPACE, KMOD_NONE);
      ASSERT_EQ(SDL_PushEvent(&sdlKey), 1) << SDL_GetError();
    }
    PressEvents press;
    press.messages.reserve(1);
    addEvent(press, "press", "", kRebound);
    press.events.front().syswm.msg = &press.messages.front();
    input.handle(press.events.front());
    SDL_Event next;
    while (SDL_PollEvent(&next) == 1) input.handle(next);
    input.applyHeldKeys();
    EXPECT_EQ(field->text(), "学");
  }
  field->resignFirstResponder();
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
