/*
 * Each downloader test gets a fresh downloader and a red 20x10 PNG to serve. fetch starts a
 * download of a loopback path and records every completion into a Calls list, keeping the image,
 * the error and the finished flag. The data argument is dropped, and the cache type is stored as
 * 0.
 */
#pragma once
// A downloader of its own, fetching from the loopback server.

#include <memory>
#include <optional>
#include <string>

#include "tests/ui/webimage/WebImageTestSupport.h"
#include "ui/webimage/WebImageDownloader.h"

namespace ui {

class WebImageDownloaderTest : public WebImageTest {
 protected:
  WebImageDownloader::CompletedBlock recordInto(webimagetest::Calls& calls) {
    // The list is captured by reference, so it must outlive any completion still to come for the
    // returned handle.
    return [&calls](auto image, std::optional<pf::Data>, pf::ErrorPtr error, bool finished) {
      calls.add(webimagetest::Call{image, error, 0, finished, {}});
    };
  }
  std::shared_ptr<WebImageDownloader::Handle> fetch(const std::string& path, webimagetest::Calls& calls,
                                                    int options = 0) {
    return downloader->downloadImageWithURL(parsedUrl(path), options, nullptr, recordInto(calls));
  }

  std::shared_ptr<WebImageDownloader> downloader = WebImageDownloader::create();
  const std::string png = webimagetest::pngText(20, 10, pf::Color::fromRgba(1, 0, 0));
};

}  // namespace ui
