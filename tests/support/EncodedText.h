#pragma once
// UTF-8 text written in another encoding, as an editor would save it, through glibc's converter.

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace pf_test {

inline std::string encodedAs(const char* encoding, const std::string& text) {
  iconv_t converter = iconv_open(encoding, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "no converter to " << encoding;
    return {};
  }
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* at = out.data();
  std::size_t outLeft = out.size();
  if (iconv(converter, &in, &inLeft, &at, &outLeft) == static_cast<std::size_t>(-1))
    ADD_FAILURE() << text << " cannot be written in " << encoding;
  iconv_close(converter);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace pf_test
