#pragma once
// Requests run against the loopback server, with a request fed its answer a byte at a time on a virtual
// clock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <thread>

#include "core/http/RequestThread.h"
#include "platform/foundation/VirtualClock.h"
#include "tests/core/http/HttpEngineFixture.h"

namespace core {

class HttpRequestRunningTest : public HttpEngineFixture {
 protected:
  // Starts the request, waits for the server to have it, then moves the virtual clock 0.125 s a step,
  // each step handled by the request thread before the next. Every other step the server may send one
  // byte more of its `bytes`, which the request takes (`taken` says how many it has) before the clock
  // moves on. Answers the virtual seconds until the request ended, or `limit`.
  double runFedAByteAtATime(HttpRequest& request, pf::VirtualClock& clock, std::atomic<int>& allowed,
                            int bytes, double limit, const std::function<std::uint64_t()>& taken) {
    const std::size_t asked = server.requests().size();
    const double start = clock.monotonic();
    request.startAsynchronous();
    for (int i = 0; i < 3000 && server.requests().size() == asked; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.requests().size(), asked + 1);
    for (int step = 0; !request.complete && clock.monotonic() - start < limit; ++step) {
      if (step % 2 == 0 && allowed < bytes) {
        const auto expected = std::uint64_t(++allowed);
        for (int i = 0; i < 30000 && !request.complete && taken() < expected; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      clock.advance(0.125);
      std::promise<void> handled;
      RequestThread::runLoop()->post([&] { handled.set_value(); });
      handled.get_future().wait();
    }
    return clock.monotonic() - start;
  }
};

}  // namespace core
