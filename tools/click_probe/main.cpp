// Says on its output, one line each with the wall clock's seconds, when its window is ready ("window
// ID"), each character typed into it ("typed N" and the text), each click ("click") and, in the plain
// SDL window, each key SDL reads ("key NAME"). By default the window is
// the app's own host with a text field taking the typing and a pad taking the click as a tap; with
// --sdl a plain SDL window reads the same from SDL's events, to tell our part from the display's.

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Utf8.h"
#include "platform/host/window/WindowHost.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/events/TapGestureRecognizer.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/views/Window.h"

// Last: its macros (None, Always) would clash with the platform's names.
#include <SDL_syswm.h>

namespace {

void say(const std::string& what) {
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::printf("%.3f %s\n", now, what.c_str());
  std::fflush(stdout);
}

size_t characters(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text) count += (c & 0xc0) != 0x80;
  return count;
}

int plainSdl() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("click probe (SDL)", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320, 480, 0);
  if (!window) return 1;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_GetWindowWMInfo(window, &info);
  SDL_FillRect(SDL_GetWindowSurface(window), nullptr, 0xffffffff);
  SDL_UpdateWindowSurface(window);
  SDL_StartTextInput();
  say("window " + std::to_string(info.info.x11.window));
  size_t typed = 0;
  for (SDL_Event event; SDL_WaitEvent(&event);) {
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_TEXTINPUT)
      say("typed " + std::to_string(typed += characters(event.text.text)) + " " + event.text.text);
    if (event.type == SDL_MOUSEBUTTONDOWN) say("click");
    if (event.type == SDL_KEYDOWN) say(std::string("key ") + SDL_GetKeyName(event.key.keysym.sym));
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
      SDL_UpdateWindowSurface(window);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

int ourHost() {
  pf::RunLoop::setMainThread();
  pf::Screen::configure(pf::Screen::Profile::Phone);
  auto window = std::make_shared<pf::Window>();
  window->setBackgroundColor(pf::Color::white());
  auto field = std::make_shared<pf::TextField>(pf::Rect(20, 40, 280, 40));
  field->setBackgroundColor(pf::Color::lightGray());
  size_t typed = 0;
  field->addAction(
      [&](pf::Control&, unsigned) {
        if (characters(field->text()) != typed)
          say("typed " + std::to_string(typed = characters(field->text())) + " " + field->text());
      },
      pf::Control::kEditingChanged);
  window->addSubview(field);
  auto pad = std::make_shared<pf::View>(pf::Rect(0, 120, 320, 360));
  pad->setBackgroundColor(pf::Color::green());
  auto tap = std::make_shared<pf::TapGestureRecognizer>();
  tap->addTarget([](pf::GestureRecognizer&) { say("click"); });
  pad->addGestureRecognizer(tap);
  window->addSubview(pad);
  window->makeKeyAndVisible();
  pf::WindowHost host;
  std::string error;
  if (!host.open("click probe", &error)) {
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    return 1;
  }
  field->becomeFirstResponder();
  pf::RunLoop::main()->post([&] {
    const pf::Point at = host.windowPointOf({160, 300});
    say("window " + std::to_string(host.nativeWindow()) + " pad " + std::to_string(static_cast<int>(at.x)) +
        " " + std::to_string(static_cast<int>(at.y)));
  });
  host.run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return argc > 1 && std::strcmp(argv[1], "--sdl") == 0 ? plainSdl() : ourHost();
}
