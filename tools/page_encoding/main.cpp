// marlune-page-encoding PAGE...
// Reads each page file as the web view reads one from disk, with no answer's Content-Type, and writes
// one JSON line per page: its name, the encoding read and the text as UTF-8.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/web/PageEncoding.h"

namespace {

// As the web view's bound on a page's bytes.
constexpr std::size_t kPageEncodingMaxBytes = 8u << 20;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PAGE...\n", argv[0]);
    return 2;
  }
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
      failed = 1;
      continue;
    }
    bytes.resize(std::min(bytes.size(), kPageEncodingMaxBytes));
    const auto decoded = pf::PageEncoding::decodePage(bytes, "");
    const nlohmann::json line = {{"file", argv[i]}, {"encoding", decoded.encoding}, {"text", decoded.text}};
    std::puts(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  }
  return failed;
}
