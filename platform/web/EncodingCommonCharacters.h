#pragma once
// How much of a text is made of the characters a language uses most: what tells Korean saved as EUC-KR
// from Chinese saved as GBK when the detector cannot (the same bytes read as common Hangul in one and as
// Han characters in the other, seldom common ones). Any thread.

#include <cstddef>
#include <string_view>

namespace pf {

class EncodingCommonCharacters {
 public:
  struct Share {
    // Characters of the language's kind in the text, and of those, the ones it uses most.
    std::size_t all = 0;
    std::size_t common = 0;
  };

  // Of the text's Han characters (UTF-8), those most used in Simplified or Traditional Chinese.
  static Share chinese(std::string_view text);
  // Of its Hangul syllables, those most used in Korean.
  static Share korean(std::string_view text);
};

}  // namespace pf
