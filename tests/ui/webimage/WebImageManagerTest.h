/*
 * Each manager test gets a fresh image cache named "test", attached to a fresh manager. Both are
 * created after the shared set-up has pointed the sandbox at an empty temporary home. load records
 * each completion's image, error, cache type as an int and finished flag. flushDisk blocks on the
 * cache's io queue until queued disk work has run.
 */
#pragma once
// A manager with a cache of its own, loading from the loopback server.

#include <memory>
#include <string>
#include <thread>

#include "tests/ui/webimage/WebImageTestSupport.h"
#include "ui/webimage/WebImageManager.h"

namespace ui {

class WebImageManagerTest : public WebImageTest {
 protected:
  void SetUp() override {
    WebImageTest::SetUp();
    cache = ImageCache::create("test");
    manager = WebImageManager::create();
    manager->setImageCache(cache);
  }
  std::shared_ptr<WebImageCombinedOperation> load(const std::string& path, webimagetest::Calls& calls,
                                                  int options = 0) {
    return manager->downloadWithURL(
        parsedUrl(path), options, nullptr,
        [&calls](auto image, pf::ErrorPtr error, ImageCacheType type, bool finished) {
          calls.add(webimagetest::Call{image, error, static_cast<int>(type), finished, {}});
        });
  }
  void flushDisk() {
    cache->ioQueue()->sync([] {});
  }
  // Set when the fixture is constructed, on the thread that runs the test body, so tests can
  // compare each recorded completion thread against it.
  std::thread::id mainThread = std::this_thread::get_id();

  std::shared_ptr<ImageCache> cache;
  std::shared_ptr<WebImageManager> manager;
  const std::string red = webimagetest::pngText(20, 10, pf::Color::fromRgba(1, 0, 0));
  const std::string blue = webimagetest::pngText(20, 10, pf::Color::fromRgba(0, 0, 1));
};

}  // namespace ui
