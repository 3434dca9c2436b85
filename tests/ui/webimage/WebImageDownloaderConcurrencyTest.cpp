// Requesters racing the end of fetches from several threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "tests/ui/webimage/WebImageDownloaderTest.h"

namespace ui {

// Requesters join, cancel and arrive just as fetches end, from several threads: every requester that
// was not cancelled hears exactly one final completion, none hears two, and no list is left behind.
// (A cancel racing the fetch's end may still meet the completion already on its way: the views check
// on the main thread that a result is still wanted.)
TEST_F(WebImageDownloaderTest, ConcurrencyRequestersRacingTheEndOfFetches) {
  server.route("/race.png", devserver::answers::text(200, png));
  constexpr int kThreads = 4;
  constexpr int kRounds = 40;
  struct Requester {
    std::atomic<int> completions{0};
    std::atomic<bool> cancelled{false};
  };
  std::vector<std::shared_ptr<Requester>> requesters;
  std::mutex requestersMutex;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        auto requester = std::make_shared<Requester>();
        {
          std::lock_guard lock(requestersMutex);
          requesters.push_back(requester);
        }
        auto handle = downloader->downloadImageWithURL(
            parsedUrl("/race.png"), 0, nullptr,
            [requester](auto, std::optional<pf::Data>, pf::ErrorPtr, bool finished) {
              if (finished) ++requester->completions;
            });
        if ((round + t) % 3 == 0) {
          handle->cancel();
          requester->cancelled = true;
        }
        if (round % 5 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const auto allHeard = [&] {
    return std::all_of(requesters.begin(), requesters.end(),
                       [](const auto& r) { return r->cancelled || r->completions == 1; });
  };
  EXPECT_TRUE(runMainUntil(allHeard, 10));
  ASSERT_TRUE(settled());
  for (const auto& requester : requesters) EXPECT_LE(requester->completions.load(), 1);
  EXPECT_EQ(downloader->requesterCountForURL(parsedUrl("/race.png")), 0u);
}

}  // namespace ui
