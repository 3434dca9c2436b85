#pragma once
// The encoding a text that names none is most likely written in, by its bytes alone, through
// uchardet: the statistics of each language's letters and characters in each of its encodings. Short
// texts give it little to go on; it may answer any single-byte encoding for them. Any thread.

#include <string>
#include <string_view>

namespace pf {

class EncodingDetector {
 public:
  // The detector's name for the encoding (as "GB18030", "BIG5", "WINDOWS-1251", "UHC"); "" when it
  // cannot tell.
  static std::string guess(std::string_view bytes);
};

}  // namespace pf
