#pragma once
// Text saved the ways people save it with no word of its encoding, and what a browser shows of it:
// the same bytes must read the same in a page and in a caption file. Each has no line break.

#include <string>
#include <vector>

#include "tests/support/EncodedText.h"

namespace pf_test {

struct UndeclaredText {
  const char* what;
  std::string bytes;
  std::string text;
};

inline std::vector<UndeclaredText> undeclaredTexts() {
  const std::string fffd = "\uFFFD";
  const std::string english = "The café’s crème brûlée — “naïve” façade, déjà vu, 5 € à la carte";
  return {
      {"Latin-1", encodedAs("ISO-8859-1", "Leçon, café, naïve, déjà vu, à bientôt"),
       "Leçon, café, naïve, déjà vu, à bientôt"},
      {"Windows-1252 quotes", encodedAs("CP1252", "Leçon, café, naïve, it’s, “hello”"),
       "Leçon, café, naïve, it’s, “hello”"},
      {"Windows-1252 with a high pair", encodedAs("CP1252", "Die Größe, ÀÉ, ça ne va pas, l’été"),
       "Die Größe, ÀÉ, ça ne va pas, l’été"},
      // Mostly UTF-8: the three stray bytes break alone.
      {"English UTF-8 with stray Latin-1 bytes", english + " r\xE9sum\xE9 caf\xE9",
       english + " r" + fffd + "sum" + fffd + " caf" + fffd},
      // Fewer UTF-8 letters than stray bytes: Western, UTF-8 pairs shown as their two bytes.
      {"a stray UTF-8 letter among Latin-1", "caf\xC3\xA9 and r\xE9sum\xE9, \xE0 bient\xF4t",
       "cafÃ© and résumé, à bientôt"},
      {"GBK", encodedAs("GBK", "中文讲义：第一章 课程简介"), "中文讲义：第一章 课程简介"},
      {"GB18030's four-byte characters", encodedAs("GB18030", "汉字𠮷与€，𠀀𠀁"), "汉字𠮷与€，𠀀𠀁"},
      {"GBK mixed with ASCII", encodedAs("GBK", "第一章 Introduction to SQL：课程简介 and notes, 2024 版"),
       "第一章 Introduction to SQL：课程简介 and notes, 2024 版"},
      {"UTF-8 Chinese with a stray byte", "第一讲概述\xA9课后练习", "第一讲概述" + fffd + "课后练习"},
  };
}

}  // namespace pf_test
