/*
 * Draws the key window and a status bar into one full-window bitmap on a main-loop timer, at most
 * once per frame interval, then copies it into the SDL window's surface. schedule arms a single
 * pending timer. draw runs the before and after hooks around the rendering and schedules itself
 * again while the animator is animating. The bitmap is kept between frames until dropFrame.
 */
#include "platform/host/window/FrameDrawer.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/host/window/WindowGeometry.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/layers/Animator.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/layers/LayerRenderer.h"
#include "platform/ui/views/Window.h"

namespace pf {

namespace {

constexpr double kFrameInterval = 1.0 / 60;

}  // namespace

FrameDrawer::FrameDrawer(const WindowGeometry& geometry, Hooks hooks)
    : geometry_(geometry), hooks_(std::move(hooks)) {}

FrameDrawer::~FrameDrawer() = default;

void FrameDrawer::schedule(bool force) {
  // One pending timer at a time; while a frame is being drawn, only a forced request arms another.
  if (scheduled_ || (drawing_ && !force)) return;
  scheduled_ = true;
  // With the last frame at 10.000 s and now 10.005 s, the wait is about 0.0117 s; the first frame,
  // or a late one, waits nothing.
  const double wait = lastFrameAt_ < 0 ? 0 : std::max(0.0, lastFrameAt_ + kFrameInterval - Clock::now());
  timer_ = RunLoop::main()->performAfter(
      wait, [this] { draw(); }, RunLoop::kCommonModes);
}

void FrameDrawer::stop() {
  if (timer_) timer_->invalidate();
  // Clearing the flag lets the next schedule arm a fresh timer rather than return.
  scheduled_ = false;
}

void FrameDrawer::dropFrame() {
  // draw makes a bitmap only when none is held, so a new pixel size takes effect only after this.
  frame_.reset();
}

void FrameDrawer::draw() {
  scheduled_ = false;
  drawing_ = true;
  hooks_.beforeDraw();
  const int width = geometry_.pixelWidth(), height = geometry_.pixelHeight();
  const double scale = geometry_.scale();
  if (!frame_) frame_ = Bitmap::create(width, height);
  {
    GraphicsContext context(frame_, scale);
    context.setFillColor(Color::black());
    // Cleared in points over the whole bitmap, before placeDevice and the clip to the screen's
    // bounds apply.
    context.fillRect({{0, 0}, {width / scale, height / scale}});
    geometry_.placeDevice(context);
    context.clip(Screen::mainScreen().bounds());
    if (auto key = Application::sharedApplication().keyWindow(); key && !key->isHidden()) {
      key->layoutIfNeeded();
      LayerRenderer::render(*key->layer(), context);
    }
    drawStatusBar(context);
  }
  present();
  ++frames_;
  lastFrameAt_ = Clock::now();
  drawing_ = false;
  Application::sharedApplication().takeChromeChanged();
  hooks_.afterDraw();
  if (Animator::shared().isAnimating()) schedule();
}

void FrameDrawer::drawStatusBar(GraphicsContext& context) {
  auto& application = Application::sharedApplication();
  if (application.isStatusBarHidden()) return;
  const Rect bar = application.statusBarFrame();
  // The Default style gets a light grey bar with a dark grey dot, and any other style a black bar
  // with a light grey dot; the dot is 8 points wide, centred on the bar's middle height.
  const bool light = application.statusBarStyle() == Application::StatusBarStyle::Default;
  context.setFillColor(light ? Color::fromWhite(0.92) : Color::black());
  context.fillRect(bar);
  if (application.isNetworkActivityIndicatorVisible()) {
    context.setFillColor(light ? Color::darkGray() : Color::lightGray());
    context.fillEllipse(Rect(8, bar.midY() - 4, 8, 8));
  }
}

// Copies the frame into the window's own surface: plain memory, no GPU needed (Xvfb has none).
void FrameDrawer::present() {
  SDL_Window* window = geometry_.window();
  SDL_Surface* target = SDL_GetWindowSurface(window);
  // Wraps the frame's own pixel memory without copying; the blit converts it to the window's
  // format.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(frame_->data(), frame_->width(), frame_->height(), 32,
                                                           frame_->stride(), SDL_PIXELFORMAT_ARGB8888);
  if (target && source) {
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_UpdateWindowSurface(window);
  }
  if (source) SDL_FreeSurface(source);
}

bool FrameDrawer::saveScreenshot(const std::string& path) const {
  if (!frame_ || frames_ == 0) return false;
  auto png = Image::withBitmap(frame_, 1)->pngData();
  if (!png) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  return static_cast<bool>(out);
}

}  // namespace pf
