#include "platform/web/EncodingDetector.h"

#include <uchardet/uchardet.h>

#include <memory>
#include <new>

namespace pf {

namespace {

struct EncodingDetectorDelete {
  void operator()(uchardet* detector) const { uchardet_delete(detector); }
};

}  // namespace

std::string EncodingDetector::guess(std::string_view bytes) {
  const std::unique_ptr<uchardet, EncodingDetectorDelete> detector(uchardet_new());
  if (!detector) throw std::bad_alloc();
  // A failure here is the detector's memory running out: it answers from what it has read.
  uchardet_handle_data(detector.get(), bytes.data(), bytes.size());
  uchardet_data_end(detector.get());
  const char* name = uchardet_get_charset(detector.get());
  return name ? name : "";
}

}  // namespace pf
