// Captions a server sends beside a video: WebVTT and SubRip read leniently, and a subtitle track's
// dialogue text. Whatever the bytes, the cues come out in time order, none ends before it starts, and
// each shows at its own start.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/media/Captions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  (void)pf::Captions::dialogueText(input);
  const pf::Captions captions = pf::Captions::parse(input);
  double last = 0;
  for (const auto& cue : captions.cues()) {
    if (cue.start < last || cue.end < cue.start || cue.text.empty()) {
      std::fprintf(stderr, "cue out of order, backwards or empty at %f\n", cue.start);
      std::abort();
    }
    last = cue.start;
    if (cue.end > cue.start && captions.textAt(cue.start).find(cue.text) == std::string::npos) {
      std::fprintf(stderr, "cue at %f does not show at its start\n", cue.start);
      std::abort();
    }
  }
  return 0;
}
