#pragma once
// A finger and a patient eye on the main thread's screens: taps a view or a table's row where it
// shows, waits for an event, for a list's loads to end, for pictures to arrive, or for the main queue
// to run.
//
// Under the virtual clock a fixed wait is no wait for a server or another thread: while work is under
// way the clock stands still and runUntil gives up after as many quiet real seconds, however little of
// the answer has come. So what follows an answer waits for it with waitFor; settle only lets the
// virtual clock run, for animations and timers of the screen itself.

#include <chrono>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app/Namespace.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "ui/webimage/WebImageDownloader.h"

namespace app {

class JourneyDriver {
 public:
  // The bound of a wait for an event: only a failure reaches it.
  static constexpr double kPatience = 30;

  // Runs the main loop until done() holds or the bound passed; answers done().
  static bool waitFor(const std::function<bool()>& done, double seconds = kPatience) {
    return pf::RunLoop::main()->runUntilTrue(done, seconds);
  }
  // Lets the virtual clock run on, so animations end and timers due by then fire. Work under way
  // elsewhere holds the clock, and a run until a time gives up after as many quiet real seconds: the
  // run is begun again until the clock has got there, for at most kPatience real seconds, however
  // slowly a loaded machine does that work. Answers whether the clock got there; a clock that never
  // got there fails the case: a step that settles while work it holds back is in flight (a request the
  // stand-in keeps waiting) waited out the whole bound, unseen, in every run.
  static bool settle(double seconds = 1) { return settleUntil(pf::Clock::now() + seconds); }
  static bool settleUntil(double time) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
    while (pf::Clock::now() < time && std::chrono::steady_clock::now() < giveUp) pf::RunLoop::main()->runUntil(time);
    if (pf::Clock::now() >= time) return true;
    ADD_FAILURE() << "the virtual clock stood still for " << kPatience
                  << " s: work under way elsewhere held it; wait for that work's end with waitFor";
    return false;
  }

  // Taps the middle of the view where it shows in its window.
  static void tap(const pf::View& view) {
    const pf::Rect frame = view.convertRectToView(view.bounds(), nullptr);
    pf::HeadlessHost(view.window()).tap({frame.midX(), frame.midY()});
  }
  // Scrolls the row into sight, lets the table lay it out, and taps its middle.
  static void tapRow(pf::TableView& table, long row,
                     pf::TableView::ScrollPosition position = pf::TableView::ScrollPosition::Middle) {
    const pf::IndexPath path = pf::IndexPath::forRow(row, 0);
    table.scrollToRowAtIndexPath(path, position, false);
    settle(0.1);
    const pf::Rect rect = table.convertRectToView(table.rectForRowAtIndexPath(path), nullptr);
    pf::HeadlessHost(table.window()).tap({rect.midX(), rect.midY()});
  }

  // Lets a load the list starts on showing begin, waits until its refresh and its load of more rows
  // have ended, then lets the rows settle for `rest` seconds; answers whether the loads ended.
  template <typename List>
  static bool waitForList(const List& list, double rest = 1) {
    settle(0.2);
    const bool ended = waitFor([&] { return !list.isRefreshing() && !list.isLoadingMore(); });
    settle(rest);
    return ended;
  }

  // Waits until no picture is being fetched and no work is under way anywhere.
  static bool waitForPictures(double seconds = kPatience) {
    auto pictures = WebImageDownloader::sharedDownloader()->downloadQueue();
    return waitFor([&] { return pictures->operationCount() == 0 && pf::RunLoop::pendingWorkCount() == 0; }, seconds);
  }

  // Runs what was queued on the main queue so far; answers whether it ran.
  static bool drainMainQueue() {
    auto drained = std::make_shared<bool>(false);
    pf::DispatchQueue::main()->async([drained] { *drained = true; });
    return waitFor([&] { return *drained; });
  }
};

}  // namespace app
