#include "platform/host/window/KeyText.h"
#include "platform/host/window/WindowHost.h"
#include "platform/web/WebEngine.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/Utf8.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/RefreshControl.h"
#include "platform/ui/events/KeyStroke.h"
#include "platform/ui/events/PinchGestureRecognizer.h"
#include "platform/ui/events/TapGestureRecognizer.h"
#include "platform/ui/layers/Animator.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/textinput/TextView.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/Window.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayPromise.h"
#include "tests/support/PrivateDisplay.h"
#include "tests/support/TemporaryFolder.h"

// Last: Xlib's macros (None, Always) would clash with the platform's names.
#include "tests/window/SpareKeycodes.h"
#include "tests/support/HeldWindowManager.h"

namespace {

using pf::Color;
using pf::Rect;

void pushMouse(Uint32 type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

// Steps that each wait for their condition (checked on the main loop, modal waits included) and then
// act, one after the other: the test follows what the window shows instead of sleeping.
class WindowHostTestSteps {
 public:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  explicit WindowHostTestSteps(std::vector<Step> steps) : steps_(std::move(steps)) {
    timer_ = pf::Timer::make(0.05, true, [this](pf::Timer&) { next(); });
    pf::RunLoop::main()->addTimer(timer_, pf::RunLoop::kCommonModes);
  }
  ~WindowHostTestSteps() { timer_->invalidate(); }
  size_t done() const { return done_; }

 private:
  void next() {
    if (done_ >= steps_.size() || !steps_[done_].ready()) return;
    auto act = steps_[done_++].act;
    act();
  }
  std::vector<Step> steps_;
  size_t done_ = 0;
  std::shared_ptr<pf::Timer> timer_;
};

// Ends a test that did not end itself within the seconds: fails with the message, ends a modal wait
// left open (a quit that fails to would hold the test for good) and quits. Fires in modal waits too.
std::shared_ptr<pf::Timer> boundTheRun(pf::WindowHost& host, std::string message, double seconds = 60) {
  return pf::RunLoop::main()->performAfter(
      seconds,
      [&host, message = std::move(message)] {
        ADD_FAILURE() << message;
        for (const auto& alert : pf::AlertView::visibleAlerts()) alert->dismissByCode(-1, false);
        host.quit();
      },
      pf::RunLoop::kCommonModes);
}

// True once the count has stayed the same for half a second of checks: the window is idle.
std::function<bool()> steadyFor(std::function<int()> count) {
  return [count, last = -1, checks = 0]() mutable {
    const int now = count();
    checks = now == last ? checks + 1 : 0;
    last = now;
    return checks >= 10;
  };
}

// Whether the host opened its window; when not, the case skips or, with a display promised, fails.
bool opened(pf::WindowHost& host) {
  std::string error;
  if (host.open("Marlune test", &error)) return true;
  pf_test::noDisplay("no display for the window host (" + error + ")");
  return false;
}

// Each case runs the main loop on this thread with a fresh application and keyboard on the phone's
// screen, and leaves them fresh for the next, also when it skips or fails half-way.
class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::RunLoop::setMainThread();
    loop = pf::RunLoop::main();
    loop->clear();
    application.reset();
    pf::Screen::configure(pf::Screen::Profile::Phone);
  }
  void TearDown() override {
    application.reset();
    pf::Keyboard::shared().reset();
    loop->clear();
  }
  static std::shared_ptr<pf::Window> whiteWindow() {
    auto window = std::make_shared<pf::Window>();
    window->setBackgroundColor(Color::white());
    return window;
  }
  std::shared_ptr<pf::RunLoop> loop;
  pf::Application& application = pf::Application::sharedApplication();
  // Whether the application was told it terminates (closing the window tells it) during the case.
  bool terminated = false;

 private:
  pf::NotificationCenter::Observation terminationObservation_ =
      pf::NotificationCenter::defaultCenter().addObserver(
          pf::Application::kWillTerminateNotification, nullptr,
          [this](const pf::Notification&) { terminated = true; });
};

// Opens the window on the real clock, taps the red square with the mouse, looks at the frames and
// closes the window as its close button would.
TEST_F(WindowHostTest, OpensShowsFramesOnlyWhenSomethingChangedAndQuitsOnRequest) {
  auto window = whiteWindow();
  auto square = std::make_shared<pf::View>(Rect(100, 100, 120, 120));
  square->setBackgroundColor(Color::red());
  window->addSubview(square);
  // Scrolled down, for a click on the status bar to bring back up.
  auto list = std::make_shared<pf::ScrollView>(Rect(0, 400, 320, 60));
  list->setContentSize({320, 1000});
  list->setContentOffset({0, 500});
  window->addSubview(list);
  window->makeKeyAndVisible();
  int taps = 0;
  auto tapper = std::make_shared<pf::TapGestureRecognizer>();
  tapper->addTarget([&](pf::GestureRecognizer&) { ++taps; });
  square->addGestureRecognizer(tapper);

  pf::WindowHost host;
  if (!opened(host)) return;

  pf_test::TemporaryFolder folder;
  const std::string shot = folder.path() + "/frame.png";
  int framesWhenIdle = -1, framesLater = -1;
  const auto frames = [&] { return host.framesShown(); };
  WindowHostTestSteps steps({
      {[&, idle = steadyFor(frames)]() mutable { return frames() >= 1 && idle(); },
       [&] {
         framesWhenIdle = frames();
         host.saveScreenshot(shot);
         const pf::Point at = host.windowPointOf({160, 160});
         pushMouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(at.x), static_cast<int>(at.y));
         pushMouse(SDL_MOUSEBUTTONUP, static_cast<int>(at.x), static_cast<int>(at.y));
       }},
      {[&, idle = steadyFor(frames)]() mutable { return taps == 1 && idle(); },
       [&] {
         framesLater = frames();
         square->setBackgroundColor(Color::blue());
         // On the status bar, above the window's own views.
         const pf::Point bar = host.windowPointOf({10, 10});
         pushMouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(bar.x), static_cast<int>(bar.y));
         pushMouse(SDL_MOUSEBUTTONUP, static_cast<int>(bar.x), static_cast<int>(bar.y));
       }},
      {[&] { return list->contentOffset().y == 0 && frames() > framesLater; },
       [] {
         SDL_Event close{};
         close.type = SDL_QUIT;
         SDL_PushEvent(&close);
       }},
  });
  auto guard = boundTheRun(host, "the window did not close on its own");

  const int framesAtEnd = host.run();
  guard->invalidate();

  EXPECT_TRUE(terminated) << "closing the window terminates the application";
  EXPECT_EQ(steps.done(), 3u) << "ended by the close, not the guard";
  EXPECT_GE(framesWhenIdle, 1);
  EXPECT_EQ(framesLater, framesWhenIdle) << "no frames while nothing changes";
  EXPECT_GT(framesAtEnd, framesLater) << "a change draws a frame";
  EXPECT_EQ(taps, 1) << "the mouse click is a tap";
  EXPECT_EQ(list->contentOffset().y, 0) << "a click on the status bar scrolls to the top";
  auto image = pf::Image::withContentsOfFile(shot);
  ASSERT_NE(image, nullptr);
  // The largest whole or half scale that fits the display: 2 on a display 1000 pixels tall or more.
  const int width = image->bitmap()->width();
  EXPECT_EQ(width % 160, 0) << width;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h >= 1000) EXPECT_EQ(width, 640);
  const pf::Point onSquare = host.windowPointOf({160, 160}), below = host.windowPointOf({50, 300});
  EXPECT_EQ(image->bitmap()->pixel(static_cast<int>(onSquare.x), static_cast<int>(onSquare.y)), (pf::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(image->bitmap()->pixel(static_cast<int>(below.x), static_cast<int>(below.y)), (pf::Pixel{255, 255, 255, 255}));
  if (const char* keep = std::getenv("MARLUNE_SNAPSHOT_DIR"))
    host.saveScreenshot(std::string(keep) + "/window-host.png");
}

void pushWindowEvent(Uint8 what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  SDL_PushEvent(&event);
}

// Minimising the window leaves the application for the background and restoring it comes back, as the
// delegate hears (a delegate that pauses downloads on leaving relies on it).
TEST_F(WindowHostTest, MinimisingSendsTheApplicationToTheBackgroundAndRestoringBringsItBack) {
  auto window = std::make_shared<pf::Window>();
  window->makeKeyAndVisible();
  pf::WindowHost host;
  if (!opened(host)) return;
  application.launch();
  std::vector<pf::Application::State> states;
  const auto is = [&](pf::Application::State state) {
    return [&, state] { return application.applicationState() == state; };
  };
  WindowHostTestSteps steps({
      {[] { return true; }, [] { pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); }},
      {is(pf::Application::State::Background),
       [&] {
         states.push_back(application.applicationState());
         pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
       }},
      {is(pf::Application::State::Active),
       [&] {
         states.push_back(application.applicationState());
         host.quit();
       }},
  });
  auto guard = boundTheRun(host, "minimising and restoring did not both arrive");
  host.run();
  guard->invalidate();
  EXPECT_EQ(states, (std::vector{pf::Application::State::Background, pf::Application::State::Active}));
}

// A real click through the X server, at a point of the screen.
void clickThroughX(const pf::WindowHost& host, pf::Point at) {
  const pf::Point in = host.windowPointOf(at);
  const std::string command = "xdotool mousemove --window " + std::to_string(host.nativeWindow()) + " " +
                              std::to_string(static_cast<int>(in.x)) + " " +
                              std::to_string(static_cast<int>(in.y)) + " click 1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// What a window manager sends when the window's close button is pressed.
void closeThroughX(const pf::WindowHost& host) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = host.nativeWindow();
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, host.nativeWindow(), False, NoEventMask, &event);
  XCloseDisplay(display);
}

pf::Point centreOf(const pf::View& view) {
  const Rect frame = view.convertRectToView(view.bounds(), nullptr);
  return {frame.midX(), frame.midY()};
}

bool hasXdotool() {
  return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

// A click opens a confirmation that waits modally; the next click on its button answers it (the
// finger that opened it is up), and closing the window while a second one waits ends the wait
// unanswered and quits.
TEST_F(WindowHostTest, AModalWaitTakesTheNextClickAndClosingTheWindowEndsIt) {
  pf::AlertView::resetVisibleAlerts();
  auto window = whiteWindow();
  auto submit = pf::Button::buttonWithType(pf::Button::Type::RoundedRect);
  submit->setFrame(Rect(60, 200, 200, 60));
  submit->setTitle("提交", pf::Control::kNormal);
  window->addSubview(submit);
  window->makeKeyAndVisible();
  std::vector<long> answers;
  submit->addAction(
      [&](pf::Control&, unsigned) {
        auto alert =
            std::make_shared<pf::AlertView>(std::nullopt, "提交吗？", std::weak_ptr<pf::AlertViewDelegate>(),
                                            "确定", std::vector<std::string>{"取消"});
        answers.push_back(alert->showModal());
      },
      pf::Control::kTouchUpInside);

  pf::WindowHost host;
  if (!opened(host)) return;
  if (!host.nativeWindow() || !hasXdotool()) return pf_test::noDisplay("needs X11 and xdotool");
  const auto alertShows = [] { return !pf::AlertView::visibleAlerts().empty(); };
  const auto firstButton = [] {
    const auto alerts = pf::AlertView::visibleAlerts();
    if (alerts.empty() || alerts.front()->buttons().empty()) {
      ADD_FAILURE() << "no alert button to click";
      return pf::Point{};
    }
    return centreOf(*alerts.front()->buttons().front());
  };
  WindowHostTestSteps steps({
      {[&] { return host.framesShown() > 0; }, [&] { clickThroughX(host, centreOf(*submit)); }},
      {alertShows, [&] { clickThroughX(host, firstButton()); }},
      {[&] { return answers.size() == 1; }, [&] { clickThroughX(host, centreOf(*submit)); }},
      {alertShows, [&] { closeThroughX(host); }},
  });
  auto guard = boundTheRun(host, "the window's close did not end the confirmation's wait, nor the run");
  host.run();
  guard->invalidate();

  EXPECT_EQ(steps.done(), 4u);
  EXPECT_EQ(answers, (std::vector<long>{0, -1}))
      << "the first click answered; the close left the second unanswered";
  EXPECT_TRUE(terminated);
  EXPECT_TRUE(pf::AlertView::visibleAlerts().empty());
}

void runX(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string onWindow(const pf::WindowHost& host) {
  return " --window " + std::to_string(host.nativeWindow()) + " ";
}

pf::Pixel shownPixel(const std::string& shot, pf::Point at) {
  auto image = pf::Image::withContentsOfFile(shot);
  if (!image) return {};
  return image->bitmap()->pixel(static_cast<int>(at.x), static_cast<int>(at.y));
}

// How far a drag has taken a list past its ends: a refresh or load-more control acts only on that.
struct DragReach : pf::ScrollViewDelegate {
  double above = 0;
  double below = 0;
  void scrollViewDidScroll(pf::ScrollView& scroll) override {
    if (!scroll.isDragging()) return;
    const double y = scroll.contentOffset().y;
    const double end = scroll.contentSize().height - scroll.bounds().height();
    above = std::max(above, -y);
    below = std::max(below, y - end);
  }
};

std::string wheelAt(const pf::WindowHost& host, pf::Point at, const std::string& clicks) {
  const pf::Point in = host.windowPointOf(at);
  return "xdotool mousemove" + onWindow(host) + std::to_string(static_cast<int>(in.x)) + " " +
         std::to_string(static_cast<int>(in.y)) + " " + clicks;
}

// The device as a desktop learner handles it, through the X server: Ctrl+Right turns the shown device
// (the window swaps its sides, a click still lands on what it shows), a sideways screen turns it by
// itself and back when it goes, a resized window scales the picture keeping its aspect, the wheel
// scrolls the list under the pointer (on past either end as one drag, as a pull to refresh or to load
// more needs), a click on the status bar brings the list back to the top and Ctrl+wheel pinches.
TEST_F(WindowHostTest, TurningResizingAndTheWheelThroughTheXServer) {
  auto window = whiteWindow();
  auto square = std::make_shared<pf::View>(Rect(20, 40, 60, 60));
  square->setBackgroundColor(Color::red());
  window->addSubview(square);
  int taps = 0;
  auto tapper = std::make_shared<pf::TapGestureRecognizer>();
  tapper->addTarget([&](pf::GestureRecognizer&) { ++taps; });
  square->addGestureRecognizer(tapper);
  auto list = std::make_shared<pf::ScrollView>(Rect(0, 200, 320, 120));
  list->setContentSize({320, 2000});
  auto reach = std::make_shared<DragReach>();
  list->setDelegate(reach);
  window->addSubview(list);
  auto photo = std::make_shared<pf::View>(Rect(0, 340, 320, 140));
  double pinched = 1;
  auto pinch = std::make_shared<pf::PinchGestureRecognizer>();
  pinch->addTarget([&](pf::GestureRecognizer& g) { pinched = static_cast<pf::PinchGestureRecognizer&>(g).scale(); });
  photo->addGestureRecognizer(pinch);
  window->addSubview(photo);
  window->makeKeyAndVisible();

  pf::WindowHost host;
  if (!opened(host)) return;
  if (!host.nativeWindow() || !hasXdotool()) return pf_test::noDisplay("needs X11 and xdotool");
  pf_test::TemporaryFolder folder;
  const std::string shot = folder.path() + "/frame.png";
  const auto sizeOf = [&] {
    auto image = pf::Image::withContentsOfFile(shot);
    return image ? pf::Size{static_cast<double>(image->bitmap()->width()), static_cast<double>(image->bitmap()->height())}
                 : pf::Size{};
  };
  pf::Size upright, turned, resized;
  pf::Pixel turnedSquare, resizedSquare;
  double scrolled = 0;
  std::vector<int> turnsSeen;
  int frames = 0;
  const auto frameAfter = [&] { return host.framesShown() > frames; };
  const auto mark = [&] { frames = host.framesShown(); };
  const auto resting = [&] { return !list->isDragging() && !list->isDecelerating(); };
  auto sideways = std::make_shared<pf::ViewController>();
  sideways->setWantsDeviceSideways(true);
  WindowHostTestSteps steps({
      {[&] { return host.framesShown() > 0; },
       [&] {
         host.saveScreenshot(shot);
         upright = sizeOf();
         mark();
         runX("xdotool key" + onWindow(host) + "ctrl+Right");
       }},
      {[&] { return host.turns() == 1 && frameAfter() && host.saveScreenshot(shot) && sizeOf().width > upright.width; },
       [&] {
         turned = sizeOf();
         turnedSquare = shownPixel(shot, host.windowPointOf({50, 70}));
         clickThroughX(host, {50, 70});
       }},
      {[&] { return taps == 1; },
       [&] {
         mark();
         runX("xdotool key" + onWindow(host) + "ctrl+Left");
       }},
      {[&] { return host.turns() == 0 && frameAfter() && host.saveScreenshot(shot) && sizeOf() == upright; },
       [&] {
         mark();
         runX("xdotool windowsize " + std::to_string(host.nativeWindow()) + " 400 1000");
       }},
      {[&] { return frameAfter() && host.saveScreenshot(shot) && sizeOf().width == 400; },
       [&] {
         resized = sizeOf();
         resizedSquare = shownPixel(shot, host.windowPointOf({50, 70}));
         runX(wheelAt(host, {160, 260}, "click 5 click 5 click 5"));
       }},
      {[&] { return list->contentOffset().y > 60 && resting(); },
       [&] {
         scrolled = list->contentOffset().y;
         clickThroughX(host, {160, 10});
       }},
      {[&] { return list->contentOffset().y == 0 && resting(); },
       [&] { runX(wheelAt(host, {160, 260}, "click 4 click 4 click 4 click 4")); }},
      {[&] { return reach->above > 0 && list->contentOffset().y == 0 && resting(); },
       [&] {
         list->setContentOffset({0, 2000 - 120});
         runX(wheelAt(host, {160, 260}, "click 5 click 5 click 5 click 5"));
       }},
      {[&] { return reach->below > 0 && list->contentOffset().y == 2000 - 120 && resting(); },
       [&] { runX(wheelAt(host, {160, 410}, "keydown ctrl click 4 click 4 click 4 keyup ctrl")); }},
      {[&] { return pinched > 1.2; },
       [&] {
         mark();
         sideways->view()->setFrame(pf::Screen::mainScreen().bounds());
         window->addSubview(sideways->view());
       }},
      {[&] { return frameAfter() && host.turns() == 3; },
       [&] {
         turnsSeen.push_back(host.turns());
         mark();
         sideways->view()->removeFromSuperview();
       }},
      {[&] { return frameAfter() && host.turns() == 0; }, [&] { host.quit(); }},
  });
  auto guard = boundTheRun(host, "the turning, resizing and wheel steps did not all run");
  host.run();
  guard->invalidate();

  EXPECT_EQ(steps.done(), 12u);
  EXPECT_EQ(upright.width, turned.height) << "a quarter turn swaps the window's sides";
  EXPECT_EQ(upright.height, turned.width);
  EXPECT_EQ(turnedSquare, (pf::Pixel{255, 0, 0, 255})) << "the square shows where a click on it lands";
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(resized.width, 400);
  EXPECT_EQ(resized.height, 1000);
  EXPECT_EQ(resizedSquare, (pf::Pixel{255, 0, 0, 255}));
  EXPECT_NEAR(host.windowPointOf({320, 0}).x - host.windowPointOf({0, 0}).x, 400, 1) << "as wide as the window";
  EXPECT_GT(scrolled, 60) << "the wheel scrolled the list under the pointer";
  // A step moves 40 points, halved past an end: more than 20 means the steps joined into one drag.
  EXPECT_GT(reach->above, 25) << "the wheel went on past the top as one drag";
  EXPECT_GT(reach->below, 25) << "the wheel went on past the end as one drag";
  EXPECT_GT(pinched, 1.2) << "Ctrl+wheel up spread two fingers";
  EXPECT_EQ(turnsSeen, (std::vector<int>{3}));
}

// A display of the case's own (no other window manager there), named for SDL and the tools the case
// runs while it lasts.
class OwnDisplay {
 public:
  OwnDisplay() {
    if (const char* name = std::getenv("DISPLAY")) before_ = name;
    if (!server_.name().empty()) setenv("DISPLAY", server_.name().c_str(), 1);
  }
  ~OwnDisplay() {
    if (before_)
      setenv("DISPLAY", before_->c_str(), 1);
    else
      unsetenv("DISPLAY");
  }
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;
  bool started() const { return !server_.name().empty(); }

 private:
  pf_test::PrivateDisplay server_;
  std::optional<std::string> before_;
};

// What the window really shows of the device, read from the server: where the device's top and bottom
// show, whether there inside the window, and the window's edges beside the picture.
struct ShownDevice {
  int width = 0, height = 0;
  long top = -1, bottom = -1;
  long aboveEdge = -1, belowEdge = -1;
};

ShownDevice shownDevice(const pf::WindowHost& host, const pf_test::HeldWindowManager& manager) {
  ShownDevice shown;
  const unsigned long window = host.nativeWindow();
  manager.sizeOf(window, &shown.width, &shown.height);
  const auto at = [&](pf::Point p) {
    const pf::Point in = host.windowPointOf(p);
    return manager.pixelAt(window, static_cast<int>(in.x), static_cast<int>(in.y));
  };
  shown.top = at({160, 40});
  shown.bottom = at({160, 450});
  shown.aboveEdge = manager.pixelAt(window, shown.width / 2, 1);
  shown.belowEdge = manager.pixelAt(window, shown.width / 2, shown.height - 2);
  return shown;
}

// A quarter turn asks the window manager for the turned shape, which a busy manager grants late (one
// working through a typing program's key bindings, seconds later). Until it does, the window shows
// the device turned and whole inside the window still upright; a turn back meanwhile brings the window
// back at the size it had; once granted, the turned picture fills the turned window. Fault caught: the
// turned frame drawn for the size asked for and copied into the window still upright, cut at its edge
// over the bottom of the upright picture: the screen half turned, its bottom bar upright.
TEST_F(WindowHostTest, ATurnTheWindowManagerGrantsLateShowsTheWholeDeviceMeanwhile) {
  OwnDisplay display;
  if (!display.started()) return pf_test::noDisplay("needs Xvfb for a display of the case's own");
  auto window = whiteWindow();
  auto top = std::make_shared<pf::View>(Rect(0, 0, 320, 60));
  top->setBackgroundColor(Color::red());
  window->addSubview(top);
  auto bottom = std::make_shared<pf::View>(Rect(0, 420, 320, 60));
  bottom->setBackgroundColor(Color::blue());
  window->addSubview(bottom);
  window->makeKeyAndVisible();

  pf::WindowHost host;
  if (!opened(host)) return;
  if (!host.nativeWindow() || !hasXdotool()) return pf_test::noDisplay("needs X11 and xdotool");
  pf_test::HeldWindowManager manager;
  ASSERT_TRUE(manager.holds()) << "no other window manager runs on the case's own display";
  const unsigned long native = host.nativeWindow();
  constexpr long kRed = 0xff0000, kBlue = 0x0000ff, kBlack = 0;
  ShownDevice upright, held, back, turned;
  int frames = 0;
  const auto frameAfter = [&] { return host.framesShown() > frames; };
  const auto mark = [&] { frames = host.framesShown(); };
  const auto key = [&](const char* keys) { runX("xdotool key" + onWindow(host) + keys); };
  const auto idle = [&] { return steadyFor([&] { return host.framesShown(); }); };
  WindowHostTestSteps steps({
      {[&] { return host.framesShown() > 0; },
       [&] {
         upright = shownDevice(host, manager);
         mark();
         key("ctrl+Right");
       }},
      {[&, quiet = idle()]() mutable {
         return host.turns() == 1 && manager.sizesAsked(native) == 1 && frameAfter() && quiet();
       },
       [&] {
         held = shownDevice(host, manager);
         mark();
         key("ctrl+Left");
       }},
      {[&] { return host.turns() == 0 && frameAfter(); },
       [&] {
         mark();
         manager.grantAll();
       }},
      {[&, quiet = idle()]() mutable { return frameAfter() && quiet(); },
       [&] {
         back = shownDevice(host, manager);
         mark();
         key("ctrl+Right");
       }},
      {[&] { return host.turns() == 1 && manager.sizesAsked(native) >= 1; }, [&] { manager.grantAll(); }},
      {[&, quiet = idle()]() mutable {
         int width = 0, height = 0;
         return manager.sizeOf(native, &width, &height) && width > height && frameAfter() && quiet();
       },
       [&] {
         turned = shownDevice(host, manager);
         host.quit();
       }},
  });
  auto guard = boundTheRun(host, "the held turn's steps did not all run");
  host.run();
  guard->invalidate();

  ASSERT_EQ(steps.done(), 6u);
  EXPECT_EQ(held.width, upright.width) << "the manager held the turned shape";
  EXPECT_EQ(held.top, kRed) << "the turned device's top shows inside the window still upright";
  EXPECT_EQ(held.bottom, kBlue) << "the turned device's bottom shows inside the window still upright";
  EXPECT_EQ(held.aboveEdge, kBlack) << "nothing of the upright picture is left above the turned one";
  EXPECT_EQ(held.belowEdge, kBlack) << "nothing of the upright picture is left below the turned one";
  EXPECT_EQ(back.width, upright.width) << "turned back while held, the window keeps its size";
  EXPECT_EQ(back.height, upright.height);
  EXPECT_EQ(back.top, kRed);
  EXPECT_EQ(back.bottom, kBlue);
  EXPECT_EQ(turned.width, upright.height) << "granted, the window has the turned shape";
  EXPECT_EQ(turned.height, upright.width);
  EXPECT_EQ(turned.top, kRed);
  EXPECT_EQ(turned.bottom, kBlue);
}

// A controller whose view has a band of the colour along its bottom.
std::shared_ptr<pf::ViewController> bandedController(const Color& colour) {
  auto controller = std::make_shared<pf::ViewController>();
  auto view = controller->view();
  view->setBackgroundColor(Color::white());
  auto band = std::make_shared<pf::View>(Rect(0, view->bounds().height() - 60, view->bounds().width(), 60));
  band->setAutoresizingMask(pf::View::kFlexibleTopMargin | pf::View::kFlexibleWidth);
  band->setBackgroundColor(colour);
  view->addSubview(band);
  return controller;
}

// Turns that come as a screen is pushed and popped (a detail screen opened and left), while the window
// manager holds each turn's new shape: every frame shown meanwhile has the whole device inside the
// window there is, and once the manager grants the turns the screen on top shows whole and upright.
// Fault caught: a frame of the asked shape cut to the window still of the other, the sliding screen
// half turned over the bottom of the last frame.
TEST_F(WindowHostTest, TurnsDuringAPushAndAPopShowTheWholeDeviceInEveryFrame) {
  OwnDisplay display;
  if (!display.started()) return pf_test::noDisplay("needs Xvfb for a display of the case's own");
  auto root = bandedController(Color::green());
  auto navigation = std::make_shared<pf::NavigationController>(root);
  auto window = whiteWindow();
  window->setRootViewController(navigation);
  window->makeKeyAndVisible();
  auto detail = bandedController(Color::blue());

  pf::WindowHost host;
  if (!opened(host)) return;
  if (!host.nativeWindow() || !hasXdotool()) return pf_test::noDisplay("needs X11 and xdotool");
  pf_test::HeldWindowManager manager;
  ASSERT_TRUE(manager.holds()) << "no other window manager runs on the case's own display";
  const unsigned long native = host.nativeWindow();
  constexpr long kGreen = 0x00ff00, kBlue = 0x0000ff, kBlack = 0;
  // The window's edges beside the turned device, looked at while the screens slide.
  std::vector<long> edgesWhileSliding;
  int framesWhileSliding = 0;
  // Only frames drawn after the turn was seen: the one shown before it is upright, and whole.
  int framesAtTurn = -1;
  const auto sliding = [&] {
    if (host.turns() != 1) return;
    if (framesAtTurn < 0) framesAtTurn = host.framesShown();
    if (!pf::Animator::shared().isAnimating() || host.framesShown() <= framesAtTurn) return;
    const ShownDevice shown = shownDevice(host, manager);
    edgesWhileSliding.push_back(shown.aboveEdge);
    edgesWhileSliding.push_back(shown.belowEdge);
    ++framesWhileSliding;
  };
  // The slide over and the window idle, each step with a watch of its own.
  const auto settled = [&] {
    return std::function<bool()>([&, quiet = steadyFor([&] { return host.framesShown(); })]() mutable {
      sliding();
      return !pf::Animator::shared().isAnimating() && quiet();
    });
  };
  ShownDevice pushed, popped;
  WindowHostTestSteps steps({
      {[&] { return host.framesShown() > 0; },
       [&] {
         runX("xdotool key" + onWindow(host) + "ctrl+Right");
         navigation->pushViewController(detail, true);
       }},
      {[&, over = settled()] { return over() && host.turns() == 1 && manager.sizesAsked(native) == 1; },
       [&] {
         pushed = shownDevice(host, manager);
         navigation->popViewControllerAnimated(true);
       }},
      {settled(), [&] { runX("xdotool key" + onWindow(host) + "ctrl+Left"); }},
      {[&] { return host.turns() == 0 && manager.sizesAsked(native) == 2; }, [&] { manager.grantAll(); }},
      {settled(),
       [&] {
         popped = shownDevice(host, manager);
         host.quit();
       }},
  });
  auto guard = boundTheRun(host, "the turns' steps did not all run");
  host.run();
  guard->invalidate();

  ASSERT_EQ(steps.done(), 5u);
  EXPECT_EQ(pushed.bottom, kBlue) << "the pushed screen shows whole, turned, in the window still upright";
  EXPECT_EQ(pushed.aboveEdge, kBlack);
  EXPECT_EQ(pushed.belowEdge, kBlack);
  for (long edge : edgesWhileSliding) EXPECT_EQ(edge, kBlack) << "a frame of the slide cut to the window";
  EXPECT_EQ(popped.bottom, kGreen) << "back on the first screen, upright";
  EXPECT_GT(popped.height, popped.width);
  RecordProperty("framesLookedAtWhileSliding", framesWhileSliding);
}

// A wheel turned by hand pauses between notches; the notches of one turn are one drag, so a turn on
// past the top of a list refreshes it once, as one pull does, even when the refresh ends at once (a
// server on the same machine). Fault caught: the wheel's finger lifting in each pause, so each notch
// is a drag of its own (then no notch pulls far enough, or each few start a refresh again).
TEST_F(WindowHostTest, OneTurnOfTheWheelPastTheTopRefreshesOnce) {
  auto window = whiteWindow();
  auto list = std::make_shared<pf::TableView>(Rect(0, 20, 320, 460));
  list->setAlwaysBounceVertical(true);
  auto refresh = std::make_shared<pf::RefreshControl>();
  list->setRefreshControl(refresh);
  int refreshes = 0;
  refresh->addAction(
      [&](pf::Control&, unsigned) {
        ++refreshes;
        loop->performAfter(0.05, [refresh] { refresh->endRefreshing(); });
      },
      pf::Control::kValueChanged);
  window->addSubview(list);
  window->makeKeyAndVisible();

  pf::WindowHost host;
  if (!opened(host)) return;
  if (!host.nativeWindow() || !hasXdotool()) return pf_test::noDisplay("needs X11 and xdotool");
  const auto resting = [&] { return !list->isDragging() && !list->isDecelerating() && !refresh->isRefreshing(); };
  // Ten notches a fifth of a second apart, as a hand turns the wheel: each queued for the window as
  // the X server would, by the main loop's clock, so a busy loop delays the notches and the wheel's
  // rest alike.
  int notchesLeft = 10;
  std::shared_ptr<pf::Timer> notches;
  const auto notch = [&](pf::Timer& timer) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 1;
    event.wheel.preciseY = 1;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
    if (--notchesLeft == 0) timer.invalidate();
  };
  WindowHostTestSteps steps({
      {[&] { return host.framesShown() > 0; }, [&] { runX(wheelAt(host, {160, 200}, "")); }},
      {[&] { return SDL_GetMouseFocus() != nullptr; },
       [&] {
         notches = pf::Timer::make(0.2, true, notch);
         loop->addTimer(notches, pf::RunLoop::kCommonModes);
       }},
      {[&, idle = steadyFor([&] { return host.framesShown(); })]() mutable {
         return notchesLeft == 0 && resting() && list->contentOffset().y == 0 && idle();
       },
       [&] { host.quit(); }},
  });
  auto guard = boundTheRun(host, "the wheel steps did not all run");
  host.run();
  guard->invalidate();
  if (notches) notches->invalidate();

  EXPECT_EQ(steps.done(), 3u);
  EXPECT_EQ(refreshes, 1) << "one turn of the wheel past the top refreshes once";
}

// A wheel still turning when the host goes leaves nothing behind: its rest, which would lift the
// wheel's finger later, goes with the host. Fault caught: the rest firing into a host already gone
// (a use after free under AddressSanitizer).
TEST_F(WindowHostTest, AWheelStillTurningWhenTheHostGoesLeavesNothingBehind) {
  auto window = whiteWindow();
  auto list = std::make_shared<pf::TableView>(Rect(0, 20, 320, 460));
  list->setAlwaysBounceVertical(true);
  window->addSubview(list);
  window->makeKeyAndVisible();
  {
    pf::WindowHost host;
    if (!opened(host)) return;
    if (!host.nativeWindow() || !hasXdotool()) return pf_test::noDisplay("needs X11 and xdotool");
    WindowHostTestSteps steps({
        {[&] { return host.framesShown() > 0; }, [&] { runX(wheelAt(host, {160, 200}, "")); }},
        {[&] { return SDL_GetMouseFocus() != nullptr; },
         [&] {
           SDL_Event event{};
           event.type = SDL_MOUSEWHEEL;
           event.wheel.y = 1;
           event.wheel.preciseY = 1;
           event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
           SDL_PushEvent(&event);
         }},
        {[&] { return list->isDragging(); }, [&] { host.quit(); }},
    });
    auto guard = boundTheRun(host, "the wheel steps did not all run");
    host.run();
    guard->invalidate();
    ASSERT_EQ(steps.done(), 3u);
  }
  bool pastTheRest = false;
  loop->performAfter(1.0, [&] { pastTheRest = true; });
  EXPECT_TRUE(loop->runUntilTrue([&] { return pastTheRest; }, 60));
}

// Every size the window is given fits the screen's usable area, frame included, keeping its aspect:
// at the start, and when a sideways screen the learner enlarged goes and the device turns upright
// again (the sides swap, and the height would be the enlarged width). Fault caught: the window coming
// back taller than the screen, its bottom out of reach.
TEST_F(WindowHostTest, TheWindowFitsTheUsableAreaWhateverSizeItIsGiven) {
  auto window = whiteWindow();
  window->makeKeyAndVisible();

  pf::WindowHost host;
  if (!opened(host)) return;
  if (!host.nativeWindow() || !hasXdotool()) return pf_test::noDisplay("needs X11 and xdotool");
  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  const auto windowRect = [&] {
    Display* display = XOpenDisplay(nullptr);
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    ::Window child = 0;
    if (display) {
      XGetWindowAttributes(display, host.nativeWindow(), &attributes);
      XTranslateCoordinates(display, host.nativeWindow(), DefaultRootWindow(display), 0, 0, &x, &y, &child);
      XCloseDisplay(display);
    }
    return Rect(x, y, attributes.width, attributes.height);
  };
  const auto inside = [&](const Rect& r) {
    return r.minX() >= usable.x && r.minY() >= usable.y && r.maxX() <= usable.x + usable.w &&
           r.maxY() <= usable.y + usable.h;
  };
  // Enlarged while sideways: wider than the usable area is tall.
  const int enlargedWidth = usable.h * 124 / 100, enlargedHeight = usable.h * 83 / 100;
  Rect atStart, upright;
  int frames = 0;
  auto sideways = std::make_shared<pf::ViewController>();
  sideways->setWantsDeviceSideways(true);
  WindowHostTestSteps steps({
      {[&] { return host.framesShown() > 0; },
       [&] {
         atStart = windowRect();
         sideways->view()->setFrame(pf::Screen::mainScreen().bounds());
         window->addSubview(sideways->view());
       }},
      {[&] { return host.turns() == 3; },
       [&] {
         runX("xdotool windowsize " + std::to_string(host.nativeWindow()) + " " + std::to_string(enlargedWidth) +
              " " + std::to_string(enlargedHeight));
       }},
      // The picture follows the new size once the window has it.
      {[&] {
         const pf::Point a = host.windowPointOf({0, 0}), b = host.windowPointOf({320, 480});
         return std::abs(std::abs(b.y - a.y) - enlargedHeight) < 2 || std::abs(std::abs(b.x - a.x) - enlargedWidth) < 2;
       },
       [&] {
         frames = host.framesShown();
         sideways->view()->removeFromSuperview();
       }},
      {[&, idle = steadyFor([&] { return static_cast<int>(windowRect().height()); })]() mutable {
         return host.turns() == 0 && host.framesShown() > frames && idle();
       },
       [&] {
         upright = windowRect();
         host.quit();
       }},
  });
  auto guard = boundTheRun(host, "the window steps did not all run");
  host.run();
  guard->invalidate();

  EXPECT_EQ(steps.done(), 4u);
  EXPECT_TRUE(inside(atStart)) << "at the start";
  EXPECT_TRUE(inside(upright)) << "upright again after the enlarged sideways screen: " << upright.width() << "x"
                               << upright.height() << " in " << usable.w << "x" << usable.h;
  ASSERT_GT(upright.height(), 0);
  EXPECT_NEAR(upright.width() / upright.height(), static_cast<double>(enlargedHeight) / enlargedWidth, 0.01)
      << "the aspect kept";
}

std::string readX(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The clipboard as the window sees it (its own text once it owns it).
std::string copiedInWindow() {
  char* text = SDL_GetClipboardText();
  std::string copied = text ? text : "";
  SDL_free(text);
  return copied;
}

void pushComposition(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTEDITING;
  SDL_strlcpy(event.edit.text, text, sizeof event.edit.text);
  event.edit.start = static_cast<Sint32>(SDL_utf8strlen(text));
  SDL_PushEvent(&event);
}

void pushCommit(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  SDL_strlcpy(event.text.text, text, sizeof event.text.text);
  SDL_PushEvent(&event);
}

// Typing at a desktop: a click focuses the field, the clipboard is the X server's (pasted with
// Ctrl+V, copied with Ctrl+A and Ctrl+C), the arrows and Delete edit at the caret, and an input
// method's composition shows at the caret until it commits. The accessory bar is all that rises.
TEST_F(WindowHostTest, TypingPastingAndAnInputMethodThroughTheXServer) {
  auto window = whiteWindow();
  auto field = std::make_shared<pf::TextField>(Rect(20, 60, 280, 36));
  field->setBorderStyle(pf::TextField::BorderStyle::RoundedRect);
  field->setFont(pf::Font::systemFont(18));
  window->addSubview(field);
  window->makeKeyAndVisible();

  pf::WindowHost host;
  if (!opened(host)) return;
  if (!host.nativeWindow() || !hasXdotool() || std::system("command -v xsel >/dev/null 2>&1") != 0)
    return pf_test::noDisplay("needs X11, xdotool and xsel");
  const std::string key = "xdotool key" + onWindow(host);
  pf_test::TemporaryFolder folder;
  const std::string composing = folder.path() + "/composing.png";
  std::string copied;
  std::future<std::string> clipboard;
  std::string afterEdits;
  std::string keyboardFrame;
  // The input method listens only while a field edits.
  bool listeningBefore = true, listeningAfter = true;
  auto shown = pf::NotificationCenter::defaultCenter().addObserver(
      pf::Keyboard::kWillShowNotification, nullptr, [&](const pf::Notification& n) {
        if (const auto* frame = n.userInfo.at(pf::Keyboard::kFrameEndUserInfoKey).string())
          keyboardFrame = *frame;
      });
    // Reads the clipboard off the main thread (the window answers the X server's request for it there),
  // again until it reads the text or a generous bound passes.
  const auto readClipboardUntil = [](std::string wanted) {
    return std::async(std::launch::async, [wanted] {
      std::string text;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
      while (text != wanted && std::chrono::steady_clock::now() < until) {
        text = readX("xsel --clipboard --output 2>/dev/null");
        if (text != wanted) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      return text;
    });
  };
  std::future<std::string> offered;
  WindowHostTestSteps steps({
      {[&] { return host.framesShown() > 0; },
       [&] {
         // Another program owns the clipboard (for two minutes at most, should the test stop early).
         listeningBefore = SDL_IsTextInputActive();
         runX("printf '学习平台' | xsel --clipboard --input --selectionTimeout 120000");
         // The program that owns it answers from a process of its own, which may not own it yet.
         offered = readClipboardUntil("学习平台");
         clickThroughX(host, centreOf(*field));
       }},
      {[&] {
         return field->isEditing() && SDL_IsTextInputActive() &&
                offered.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
       },
       [&] { runX(key + "ctrl+v"); }},
      {[&] { return field->text() == "学习平台"; },
       // The caret two characters back, one removed after it.
       [&] { runX(key + "Left Left Delete"); }},
      {[&] { return field->text() == "学习台"; },
       [&] {
         afterEdits = field->text();
         runX(key + "ctrl+a ctrl+c");
       }},
      // The window owns the clipboard once the keys are handled; only then is the X server asked.
      {[&] { return copiedInWindow() == "学习台"; }, [&] { clipboard = readClipboardUntil("学习台"); }},
      {[&] { return clipboard.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
       [&] {
         copied = clipboard.get();
         runX(key + "End");
       }},
      {[&] { return field->selectedRange().length == 0; }, [&] { pushComposition("zhong'wen"); }},
      {[&] { return field->markedText() == "zhong'wen" && host.framesShown() > 0; },
       [&] {
         // One frame more, so the composition is on screen.
         loop->performAfter(0.3, [&] {
           host.saveScreenshot(composing);
           if (const char* keep = std::getenv("MARLUNE_SNAPSHOT_DIR"))
             host.saveScreenshot(std::string(keep) + "/window-composing.png");
           pushCommit("中文");
         });
       }},
      {[&] { return field->text() == "学习台中文" && field->markedText().empty(); },
       [&] { field->resignFirstResponder(); }},
      {[&, idle = steadyFor([&] { return host.framesShown(); })]() mutable { return !field->isEditing() && idle(); },
       [&] {
         listeningAfter = SDL_IsTextInputActive();
         host.quit();
       }},
  });
  auto guard = boundTheRun(host, "the typing steps did not all run", 120);
  host.run();
  guard->invalidate();

  EXPECT_EQ(steps.done(), 10u);
  EXPECT_FALSE(listeningBefore) << "no field edits yet";
  EXPECT_FALSE(listeningAfter) << "the field's editing ended";
  EXPECT_EQ(afterEdits, "学习台");
  EXPECT_EQ(copied, "学习台");
  EXPECT_EQ(field->text(), "学习台中文");
  EXPECT_EQ(keyboardFrame, "{{0, 480}, {320, 0}}") << "no keys rise for a field without an accessory bar";
  EXPECT_NE(pf::Image::withContentsOfFile(composing), nullptr);
}

// A keysym's name as xdotool takes it (Xlib's name of a Unicode keysym is allocated for good).
std::string keysymName(KeySym keysym) {
  if (keysym < 0x1000000) return XKeysymToString(keysym);
  char name[16];
  std::snprintf(name, sizeof name, "U%04lX", keysym - 0x1000000);
  return name;
}

// Text typed by a program that has no key for a character (a remote desktop, an on-screen keyboard,
// xdotool): it binds a spare key to the character, presses it and binds the key to the next one at
// once, while the window is still busy and reads the presses only after the last binding. Each
// character arrives once, in order, Chinese and Latin alike, beside keys the layout has, also 300 of
// them at once and into a password (which types from key events, not SDL's text). Faults caught: a
// press's character looked up against the binding of when the window read it, so every character is
// lost (the key unbound by then) or typed as the last one bound; the presses past a cap of them lost
// while the window was busy; a password typing the rebound character and SDL's as well.
TEST_F(WindowHostTest, TextTypedThroughARemappedKeyArrivesOnceInOrder) {
  auto window = whiteWindow();
  auto field = std::make_shared<pf::TextField>(Rect(20, 60, 280, 36));
  auto password = std::make_shared<pf::TextField>(Rect(20, 110, 280, 36));
  password->setSecureTextEntry(true);
  for (const auto& f : {field, password}) {
    f->setBorderStyle(pf::TextField::BorderStyle::RoundedRect);
    window->addSubview(f);
  }
  window->makeKeyAndVisible();

  pf::WindowHost host;
  if (!opened(host)) return;
  if (!host.nativeWindow() || !hasXdotool()) return pf_test::noDisplay("needs X11 and xdotool");
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const std::vector<KeyCode> spareKeys = pf_test::spareKeycodes(display, 1);
  if (spareKeys.empty()) return pf_test::noDisplay("no spare key to bind on the display");
  const KeyCode spare = spareKeys[0];
  // 300 presses while the window is busy: thirty characters ten times each.
  std::string many;
  for (const char* character : {"学", "习", "的", "记", "录", "何", "时", "同", "步", "课", "程", "离", "线", "考",
                                "试", "问", "答", "微", "博", "下", "载", "设", "置", "é", "ß", "ñ", "ü", "ø",
                                "æ", "å"}) {
    for (int i = 0; i < 10; ++i) many += character;
  }
  // Each ends on a key the layout has, which arrives after the keys before it.
  const struct {
    std::shared_ptr<pf::TextField> into;
    std::string text;
  } rows[] = {
      {field, "学习的记录何时同步."}, {field, "课a程éb习ßñ同习."}, {field, many + "."}, {password, "ééaßß学b."},
  };
  // Binds the spare key and waits until the window's watch of the bindings has read it. A binding
  // never read fails the case and ends its run: the typing holds the main loop, where the run's
  // bound cannot fire, and a wait for each of the row's bindings would outlast the program's limit.
  bool bindingsRead = true;
  const auto bind = [&](KeySym keysym) {
    const int read = host.keyBindingsRead();
    XChangeKeyboardMapping(display, spare, 1, &keysym, 1);
    XSync(display, False);
    if (host.waitForKeyBindingsRead(read, 30)) return true;
    ADD_FAILURE() << "the window never read the binding of keysym " << keysym;
    bindingsRead = false;
    host.quit();
    return false;
  };
  // Binds and presses each key while the window is held busy, so it reads every press late; a run of
  // one character is pressed on one binding.
  const auto typeWhileBusy = [&](const std::string& text) {
    std::string presses;
    KeySym bound = NoSymbol;
    for (size_t at = 0; at < text.size() && bindingsRead;) {
      const auto character = pf::utf8::decode(text, at);
      at += character.size;
      const char32_t c = character.codePoint;
      if (c == '.' || (c >= 'a' && c <= 'z')) {
        presses += c == '.' ? " period" : " " + std::string(1, static_cast<char>(c));
        continue;
      }
      // Latin-1 has keysyms of its own; other characters are Unicode keysyms.
      const KeySym keysym = c <= 0xFF ? c : 0x1000000 + c;
      if (keysym != bound) {
        if (!presses.empty()) runX("xdotool key" + presses);
        presses.clear();
        if (!bind(keysym)) return;
        bound = keysym;
      }
      presses += " " + keysymName(keysym);
    }
    if (!bindingsRead) return;
    // The last run goes while its binding holds: unbound, xdotool binds each press for a moment itself,
    // and a press read after that moment has no character.
    runX("xdotool key" + presses);
    bind(NoSymbol);
  };
  std::vector<std::string> received;
  const auto typeRow = [&](size_t i) {
    clickThroughX(host, centreOf(*rows[i].into));
    rows[i].into->setText(std::string());
  };
  std::vector<WindowHostTestSteps::Step> steps{{[&] { return host.framesShown() > 0; }, [&] { typeRow(0); }}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& into = rows[i].into;
    steps.push_back({[&, into] { return into->isEditing() && SDL_IsTextInputActive() != into->isSecureTextEntry(); },
                     [&, i] { typeWhileBusy(rows[i].text); }});
    steps.push_back({[&, into] { return !into->text().empty() && into->text().back() == '.'; },
                     [&, i, into] {
                       received.push_back(into->text());
                       if (i + 1 < std::size(rows)) {
                         typeRow(i + 1);
                       } else {
                         host.quit();
                       }
                     }});
  }
  WindowHostTestSteps run(std::move(steps));
  auto guard = boundTheRun(host, "the typed text did not all arrive", 120);
  host.run();
  guard->invalidate();
  XCloseDisplay(display);

  EXPECT_EQ(run.done(), 2 * std::size(rows) + 1);
  ASSERT_EQ(received.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(received[i], rows[i].text) << "row " << i;
  field->resignFirstResponder();
}

// An editing key a program binds to a spare key (a remote desktop's, or xmodmap's) edits as the
// layout's own does: BackSpace deletes, Left moves the caret, Return breaks the line. Fault caught: SDL
// knows no key for a key code that was unbound when it started and reads nothing from its press,
// while the watch of rebound keys leaves a key that types no character to SDL: the key lost, the
// text unchanged.
TEST_F(WindowHostTest, AnEditingKeyBoundToASpareKeyEditsThroughTheXServer) {
  OwnDisplay ownDisplay;
  if (!ownDisplay.started()) return pf_test::noDisplay("needs Xvfb for a display of the case's own");
  auto window = whiteWindow();
  auto field = std::make_shared<pf::TextField>(Rect(20, 60, 280, 36));
  auto lines = std::make_shared<pf::TextView>(Rect(20, 120, 280, 120));
  window->addSubview(field);
  window->addSubview(lines);
  window->makeKeyAndVisible();

  pf::WindowHost host;
  if (!opened(host)) return;
  if (!host.nativeWindow() || !hasXdotool()) return pf_test::noDisplay("needs X11 and xdotool");
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const std::vector<KeyCode> spareKeys = pf_test::spareKeycodes(display, 1);
  ASSERT_FALSE(spareKeys.empty()) << "the case's own display has spare keys";
  const KeyCode spare = spareKeys[0];
  const struct {
    KeySym moved;
    bool inLines;
    std::string keys;
    std::string expected;
  } rows[] = {
      {XStringToKeysym("BackSpace"), false, "BackSpace", "ab"},
      {XStringToKeysym("Left"), false, "Left x", "abxc"},
      {XStringToKeysym("Return"), true, "Return", "abc\n"},
  };
  const auto textOf = [&](size_t i) { return rows[i].inLines ? lines->text() : field->text(); };
  // The keysym leaves the layout's keys for the spare one only, so xdotool presses the spare key;
  // each change waits until the window's watch of the bindings has read it.
  const auto moveToSpare = [&](KeySym keysym) {
    for (KeyCode code; (code = XKeysymToKeycode(display, keysym)) != 0;) {
      KeySym none = NoSymbol;
      const int read = host.keyBindingsRead();
      XChangeKeyboardMapping(display, code, 1, &none, 1);
      XSync(display, False);
      ASSERT_TRUE(host.waitForKeyBindingsRead(read, 30));
    }
    const int read = host.keyBindingsRead();
    XChangeKeyboardMapping(display, spare, 1, &keysym, 1);
    XSync(display, False);
    ASSERT_TRUE(host.waitForKeyBindingsRead(read, 30));
  };
  std::vector<std::string> received;
  const auto startRow = [&](size_t i) {
    clickThroughX(host, centreOf(rows[i].inLines ? static_cast<pf::View&>(*lines) : *field));
  };
  std::vector<WindowHostTestSteps::Step> steps{
      {[&] { return host.framesShown() > 0; }, [&] { startRow(0); }}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    steps.push_back({[&, i] { return rows[i].inLines ? lines->isFirstResponder() : field->isEditing(); },
                     [&, i] {
                       if (rows[i].inLines)
                         lines->setText("abc");
                       else
                         field->setText("abc");
                       moveToSpare(rows[i].moved);
                       runX("xdotool key " + rows[i].keys);
                     }});
    // The text as it is once the window has been idle a while: a lost key changes nothing.
    steps.push_back({[&, i, idle = steadyFor([&, i] {
                              return static_cast<int>(std::hash<std::string>()(textOf(i)) & 0xffffff) +
                                     host.framesShown();
                            })]() mutable { return textOf(i) == rows[i].expected || idle(); },
                     [&, i] {
                       received.push_back(textOf(i));
                       if (i + 1 < std::size(rows)) {
                         startRow(i + 1);
                       } else {
                         host.quit();
                       }
                     }});
  }
  WindowHostTestSteps run(std::move(steps));
  auto guard = boundTheRun(host, "the editing keys' steps did not all run");
  host.run();
  guard->invalidate();
  XCloseDisplay(display);

  EXPECT_EQ(run.done(), 2 * std::size(rows) + 1);
  ASSERT_EQ(received.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(received[i], rows[i].expected) << rows[i].keys;
  field->resignFirstResponder();
  lines->resignFirstResponder();
}

// The child's role: the window on a display of its own, which dies while the main thread is held
// busy until the watch of rebound keys has met the dead connection. What it writes to its error
// output goes to a file in the folder the parent names.
TEST_F(WindowHostTest, DyingDisplayChild) {
  const char* folder = std::getenv("MARLUNE_DYING_DISPLAY_FOLDER");
  if (!folder) GTEST_SKIP() << "run by ADisplayThatDiesEndsTheProgramOnceFromTheMainThread";
  if (!std::freopen((std::string(folder) + "/stderr").c_str(), "w", stderr)) FAIL() << "no error output";
  setvbuf(stderr, nullptr, _IONBF, 0);
  static const pthread_t mainThread = pthread_self();
  std::atexit([] {
    std::fputs(pthread_equal(pthread_self(), mainThread) ? "ended on the main thread\n" : "ended on another thread\n",
               stderr);
  });
  pf_test::PrivateDisplay server;
  ASSERT_FALSE(server.name().empty());
  setenv("DISPLAY", server.name().c_str(), 1);
  auto window = whiteWindow();
  window->makeKeyAndVisible();
  pf::WindowHost host;
  std::string error;
  ASSERT_TRUE(host.open("Marlune test", &error)) << error;
  ASSERT_TRUE(host.watchingReboundKeys());
  WindowHostTestSteps steps({
      {[&] { return host.framesShown() > 0; },
       [&] {
         server.end();
         // A look every 50 ms: nothing posts to this thread while it is held.
         for (int looks = 0; host.watchingReboundKeys() && looks < 1200; ++looks)
           std::this_thread::sleep_for(std::chrono::milliseconds(50));
       }},
  });
  auto guard = boundTheRun(host, "the program outlived its display");
  host.run();
  guard->invalidate();
  std::fputs("the window's run returned\n", stderr);
}

// The child's role: a window opened in a process whose page engine has not started yet.
TEST_F(WindowHostTest, EngineStartChild) {
  if (!std::getenv("MARLUNE_ENGINE_START_CHILD")) GTEST_SKIP() << "run by TheWindowShowsBeforeThePageEngineStarts";
  auto window = whiteWindow();
  window->makeKeyAndVisible();
  pf::WindowHost host;
  if (!opened(host)) return;
  EXPECT_FALSE(pf::WebEngine::isRunning()) << "the window's opening waited for the page engine";
  WindowHostTestSteps steps({{[] { return pf::WebEngine::isRunning(); }, [&] { host.quit(); }}});
  auto guard = boundTheRun(host, "the page engine never started", 120);
  host.run();
  guard->invalidate();
  EXPECT_GE(host.framesShown(), 1);
}

// The window shows without waiting for the page engine, which starts just after. Fault caught: the
// window's opening held for the engine's start, 1-4 s on a loaded machine.
TEST(WindowHostEngineTest, TheWindowShowsBeforeThePageEngineStarts) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The engine's libraries keep what they made for the life of the process.
  pf_test::ChildProcess child("WindowHostTest.EngineStartChild",
                              {{"MARLUNE_ENGINE_START_CHILD", "1"},
                               {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}});
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.waitExit(180), 0) << "the child's case failed: its output is above";
}

// Each case's window connects the moment the last case's window has left the display. Fault caught: a
// virtual display that reset when its last client left dropped a connection made meanwhile, and the
// case skipped as if there were no display.
TEST(WindowHostDisplayTest, TheDisplayTakesAConnectionTheMomentTheLastOneLeft) {
  for (int connection = 1; connection <= 300; ++connection) {
    Display* display = XOpenDisplay(nullptr);
    if (!display && connection == 1) return pf_test::noDisplay("no X display");
    ASSERT_NE(display, nullptr) << "connection " << connection << " dropped";
    XSync(display, False);
    XCloseDisplay(display);
  }
}

// A display that dies ends the program as Xlib ends it for the window's own connection: one report of
// the broken connection, exit status 1, from the main thread, also when the main thread is busy as
// the watch of rebound keys meets the dead connection first. Fault caught: Xlib's handler ending the
// program from the watching thread while the main thread still ran.
TEST(WindowHostDisplayTest, ADisplayThatDiesEndsTheProgramOnceFromTheMainThread) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return pf_test::noDisplay("needs Xvfb");
  pf_test::TemporaryFolder folder;
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The program ends inside Xlib, with what it holds still held: no leak check then.
  pf_test::ChildProcess child("WindowHostTest.DyingDisplayChild",
                              {{"MARLUNE_DYING_DISPLAY_FOLDER", folder.path()},
                               {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}});
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.waitExit(120), 1);
  std::string said;
  if (FILE* file = std::fopen(folder.file("stderr").c_str(), "r")) {
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) said.append(buffer, got);
    std::fclose(file);
  }
  size_t reports = 0;
  for (const char* report : {"X connection to", "XIO:"}) {
    for (size_t at = said.find(report); at != std::string::npos; at = said.find(report, at + 1)) ++reports;
  }
  EXPECT_EQ(reports, 1u) << said;
  EXPECT_NE(said.find("ended on the main thread"), std::string::npos) << said;
  EXPECT_EQ(said.find("run returned"), std::string::npos) << said;
}

// What a key types into a password, where no input method listens: the layout's character, Shift
// and Caps Lock heeded, nothing for keys held with Ctrl or keys that type nothing.
TEST(KeyTextTest, AKeyTypesItsCharacterAsShiftAndCapsLockSay) {
  struct Case {
    SDL_Keycode key;
    unsigned mods;
    std::string typed;
  };
  const std::vector<Case> cases{
      {SDLK_a, KMOD_NONE, "a"},        {SDLK_a, KMOD_LSHIFT, "A"},        {SDLK_a, KMOD_CAPS, "A"},
      {SDLK_a, KMOD_RSHIFT | KMOD_CAPS, "a"}, {SDLK_1, KMOD_LSHIFT, "!"}, {SDLK_1, KMOD_CAPS, "1"},
      {SDLK_SLASH, KMOD_LSHIFT, "?"},  {SDLK_SPACE, KMOD_LSHIFT, " "},    {SDLK_a, KMOD_LCTRL, ""},
      {SDLK_v, KMOD_RCTRL, ""},        {SDLK_BACKSPACE, KMOD_NONE, ""},   {SDLK_RETURN, KMOD_NONE, ""},
      {SDLK_TAB, KMOD_NONE, ""},       {SDLK_LEFT, KMOD_NONE, ""},        {SDLK_KP_5, KMOD_NUM, "5"},
      {SDLK_KP_5, KMOD_NONE, ""},      {SDLK_KP_PLUS, KMOD_NONE, "+"},    {0xE4, KMOD_NONE, "\xC3\xA4"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pf::KeyText::typedBy(c.key, c.mods), c.typed) << SDL_GetKeyName(c.key) << " with " << c.mods;
}

void pushKey(SDL_Keycode code) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = code;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(code);
  SDL_PushEvent(&event);
}

// A password through the X server: the input method does not listen while it edits, the keys go in
// as typed (Shift and Caps Lock too), and neither a composition nor an input method's commit reaches
// it; Tab and Shift+Tab go between the user name and the password, and the input method listens
// again in the user name. Faults caught: a password field composed into (its text shown in clear,
// a candidate put in place of the keys), Shift or Caps Lock ignored, Tab not moving.
TEST_F(WindowHostTest, APasswordTakesKeysAsTypedAndNeverComposesThroughTheXServer) {
  auto window = whiteWindow();
  auto user = std::make_shared<pf::TextField>(Rect(20, 60, 280, 36));
  auto password = std::make_shared<pf::TextField>(Rect(20, 110, 280, 36));
  password->setSecureTextEntry(true);
  for (const auto& f : {password, user}) {
    f->setBorderStyle(pf::TextField::BorderStyle::RoundedRect);
    window->addSubview(f);
  }
  window->makeKeyAndVisible();

  pf::WindowHost host;
  if (!opened(host)) return;
  if (!host.nativeWindow() || !hasXdotool()) return pf_test::noDisplay("needs X11 and xdotool");
  const std::string key = "xdotool key" + onWindow(host);
  bool listeningInPassword = true, listeningInUser = false;
  WindowHostTestSteps steps({
      {[&] { return host.framesShown() > 0; }, [&] { clickThroughX(host, centreOf(*password)); }},
      {[&] { return password->isEditing() && !SDL_IsTextInputActive(); },
       [&] {
         listeningInPassword = SDL_IsTextInputActive();
         runX(key + "shift+l e a r n e r 1 2 3 shift+1");
       }},
      {[&] { return password->text() == "Learner123!"; },
       [&] {
         // What an input method would send, had it listened.
         pushComposition("mi");
         pushCommit("密码");
         runX(key + "Caps_Lock a b Caps_Lock");
       }},
      {[&] { return password->text().size() >= 13; }, [&] { runX(key + "shift+Tab"); }},
      {[&] { return user->isEditing() && SDL_IsTextInputActive(); },
       [&] {
         listeningInUser = SDL_IsTextInputActive();
         runX(key + "Tab");
       }},
      {[&] { return password->isEditing() && !SDL_IsTextInputActive(); }, [&] { host.quit(); }},
  });
  auto guard = boundTheRun(host, "the password steps did not all run");
  host.run();
  guard->invalidate();

  EXPECT_EQ(steps.done(), 6u);
  EXPECT_FALSE(listeningInPassword) << "no input method while a password edits";
  EXPECT_TRUE(listeningInUser) << "and it listens again in the user name";
  EXPECT_EQ(password->text(), "Learner123!AB") << "keys as typed, Shift and Caps Lock heeded, nothing composed";
  EXPECT_EQ(password->markedText(), "");
  EXPECT_EQ(user->text(), "");
}

// While an input method composes, Backspace, Delete and the arrows are its own and leave the
// committed text and the caret alone. SDL hands on a key the input method did not answer for in time
// (a busy one goes on to take it) and queues its news of the composition behind the keys read with
// it: such a key is dropped, while one pressed with nothing composing still edits. Faults caught:
// the keys editing committed text under a composition, and a key read ahead of the news that its
// input method composes.
TEST_F(WindowHostTest, KeysDuringACompositionLeaveTheCommittedTextAlone) {
  auto window = whiteWindow();
  auto field = std::make_shared<pf::TextField>(Rect(20, 60, 280, 36));
  field->setBorderStyle(pf::TextField::BorderStyle::RoundedRect);
  field->setText("学习");
  window->addSubview(field);
  auto other = std::make_shared<pf::TextField>(Rect(20, 120, 280, 36));
  other->setBorderStyle(pf::TextField::BorderStyle::RoundedRect);
  window->addSubview(other);
  window->makeKeyAndVisible();

  pf::WindowHost host;
  if (!opened(host)) return;
  if (!host.nativeWindow() || !hasXdotool()) return pf_test::noDisplay("needs X11 and xdotool");
  struct Seen {
    std::string text;
    size_t caret;
  };
  std::vector<Seen> seen;
  const auto note = [&] { seen.push_back({field->text(), field->selectedRange().location}); };
  const auto marked = [&](const char* text) { return [&, text] { return field->markedText() == text; }; };
  WindowHostTestSteps steps({
      {[&] { return host.framesShown() > 0; }, [&] { clickThroughX(host, {290, 78}); }},
      {[&] { return field->isEditing() && SDL_IsTextInputActive(); }, [&] { pushComposition("ni"); }},
      // Composing: the keys go by; the news after them says the composition is still on.
      {marked("ni"),
       [&] {
         note();
         for (SDL_Keycode k : {SDLK_BACKSPACE, SDLK_LEFT, SDLK_DELETE, SDLK_HOME, SDLK_BACKSPACE}) pushKey(k);
         pushComposition("nih");
       }},
      {marked("nih"),
       [&] {
         note();
         pushComposition("");
       }},
      // Nothing composes as far as the window knows, and a key comes ahead of the news that it does.
      {marked(""),
       [&] {
         pushKey(SDLK_BACKSPACE);
         pushKey(SDLK_LEFT);
         pushComposition("h");
       }},
      {marked("h"),
       [&] {
         note();
         pushCommit("好");
       }},
      // With nothing composing, the keys edit.
      {[&] { return field->markedText().empty() && field->text().find("好") != std::string::npos; },
       [&] {
         pushKey(SDLK_BACKSPACE);
         pushKey(SDLK_LEFT);
       }},
      {[&, idle = steadyFor([&] { return host.framesShown(); })]() mutable { return idle(); },
       [&] {
         note();
         pushComposition("zh");
       }},
      // A composition left for another field is abandoned: back in this one, Backspace edits.
      {marked("zh"), [&] { clickThroughX(host, centreOf(*other)); }},
      {[&] { return other->isEditing(); }, [&] { clickThroughX(host, {290, 78}); }},
      {[&] { return field->isEditing(); }, [&] { pushKey(SDLK_BACKSPACE); }},
      {[&, idle = steadyFor([&] { return host.framesShown(); })]() mutable { return idle(); },
       [&] {
         note();
         host.quit();
       }},
  });
  auto guard = boundTheRun(host, "the composition steps did not all run");
  host.run();
  guard->invalidate();

  EXPECT_EQ(steps.done(), 12u);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].text, "学习");
  EXPECT_EQ(seen[1].text, "学习") << "Backspace and Delete under a composition left the committed text";
  EXPECT_EQ(seen[1].caret, 2u) << "the arrows and Home under a composition left the caret";
  EXPECT_EQ(seen[2].text, "学习") << "a key read ahead of the news of a composition was the input method's";
  EXPECT_EQ(seen[2].caret, 2u);
  EXPECT_EQ(seen[3].text, "学习");
  EXPECT_EQ(seen[3].caret, 1u) << "with nothing composing, Backspace and Left edit";
  EXPECT_EQ(seen[4].text, "学") << "a composition left for another field does not hold its keys on return";
  EXPECT_EQ(field->markedText(), "");
}

// A text view being edited on a desktop: a drag with the mouse selects, and the wheel scrolls it and
// leaves the selection as it was. Faults caught: a mouse drag scrolling the view being edited, the
// wheel's finger taken for the pointer (selecting, or moving the caret, instead of scrolling).
TEST_F(WindowHostTest, AMouseDragSelectsInATextViewAndTheWheelScrollsItThroughTheXServer) {
  auto window = whiteWindow();
  auto view = std::make_shared<pf::TextView>(Rect(20, 60, 280, 120));
  view->setFont(pf::Font::systemFont(16));
  std::string text;
  for (int line = 1; line <= 20; ++line) text += "第" + std::to_string(line) + "行：学习进度与课程记录\n";
  view->setText(text);
  window->addSubview(view);
  window->makeKeyAndVisible();

  pf::WindowHost host;
  if (!opened(host)) return;
  if (!host.nativeWindow() || !hasXdotool()) return pf_test::noDisplay("needs X11 and xdotool");
  const auto moveTo = [&](pf::Point at) {
    const pf::Point in = host.windowPointOf(at);
    return " mousemove" + onWindow(host) + std::to_string(static_cast<int>(in.x)) + " " +
           std::to_string(static_cast<int>(in.y));
  };
  pf::utf16::Range dragged;
  double offsetAfterDrag = -1;
  WindowHostTestSteps steps({
      {[&] { return host.framesShown() > 0; }, [&] { clickThroughX(host, {60, 80}); }},
      {[&] { return view->isEditing(); },
       [&] {
         runX("xdotool" + moveTo({30, 80}) + " mousedown 1" + moveTo({80, 100}) + moveTo({140, 120}) +
              moveTo({200, 140}) + " mouseup 1");
       }},
      {[&] { return view->selectedRange().location + view->selectedRange().length > 30; },
       [&] {
         dragged = view->selectedRange();
         offsetAfterDrag = view->contentOffset().y;
         runX("xdotool" + moveTo({160, 120}) + " click 5 click 5 click 5");
       }},
      {[&] { return view->contentOffset().y > 30 && !view->isDecelerating() && !view->isDragging(); },
       [&] { host.quit(); }},
  });
  auto guard = boundTheRun(host, "the text view steps did not all run");
  host.run();
  guard->invalidate();

  EXPECT_EQ(steps.done(), 4u);
  EXPECT_GT(dragged.length, 30u) << "the drag selected across lines";
  EXPECT_EQ(offsetAfterDrag, 0) << "and did not scroll";
  EXPECT_GT(view->contentOffset().y, 30) << "the wheel scrolled the view being edited";
  EXPECT_EQ(view->selectedRange(), dragged) << "and left the selection";
  EXPECT_TRUE(view->isEditing());
}

}  // namespace

namespace {

// A screen that keeps the keys the window hands it.
class KeyTakingView : public pf::View {
 public:
  using pf::View::View;
  bool canBecomeFirstResponder() const override { return true; }
  bool pressKey(const pf::KeyStroke& press) override {
    if (press.key == pf::KeyStroke::Key::Other) return false;
    keys.push_back(press.key == pf::KeyStroke::Key::Character ? std::string(1, press.character)
                                                             : std::to_string(static_cast<int>(press.key)));
    return true;
  }
  std::vector<std::string> keys;
};

}  // namespace

// The player's keys through the X server: Space, the arrows, Escape and letters reach the first
// responder that takes no text, in order; Ctrl+arrows still turn the device and reach no one.
// Faults caught: keys dropped when no text field edits, a key mapped to another.
TEST_F(WindowHostTest, KeysNoTextFieldTakesGoToTheFirstResponderThroughTheXServer) {
  auto window = whiteWindow();
  auto screen = std::make_shared<KeyTakingView>(Rect(0, 0, 320, 480));
  window->addSubview(screen);
  window->makeKeyAndVisible();
  ASSERT_TRUE(screen->becomeFirstResponder());

  pf::WindowHost host;
  if (!opened(host)) return;
  if (!host.nativeWindow() || !hasXdotool()) return pf_test::noDisplay("needs X11 and xdotool");
  const std::string key = "xdotool key" + onWindow(host);
  using Key = pf::KeyStroke::Key;
  const auto code = [](Key k) { return std::to_string(static_cast<int>(k)); };
  const std::vector<std::string> expected{code(Key::Space), code(Key::Left), code(Key::Right), code(Key::Up),
                                          code(Key::Down),  "m",            code(Key::Escape)};
  WindowHostTestSteps steps({
      {[&] { return host.framesShown() > 0; }, [&] { runX(key + "space Left Right Up Down m Escape"); }},
      {[&] { return screen->keys.size() >= expected.size(); }, [&] { host.quit(); }},
  });
  auto guard = boundTheRun(host, "the keys did not all arrive");
  host.run();
  guard->invalidate();
  EXPECT_EQ(screen->keys, expected);
  screen->resignFirstResponder();
}
