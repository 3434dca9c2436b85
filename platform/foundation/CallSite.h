#pragma once
// Where a piece of work was handed to a loop or a queue: the file and line of the call, taken as a
// default argument so the caller writes nothing (clang 14 has no std::source_location). Costs two
// words; the text is made only when someone reads it.

#include <string>

namespace pf {

struct CallSite {
  const char* file = nullptr;
  int line = 0;

  static constexpr CallSite here(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return {file, line};
  }
  // "File.cpp:12" (the file's name without its folders); "" when unknown.
  std::string text() const;
};

}  // namespace pf
