// marlune-page-encoding [--page | --caption | --detector-page | --detector-caption] FILE...
// Reads each file as the web view reads a page from disk, with no answer's Content-Type (--page, the
// default), or as the player reads a caption file (--caption); or, to compare with, in the encoding a
// browser uses for the detector's answer alone, Windows-1252 where it gives none. Writes one JSON line
// per file: its name, the encoding read (none for a caption file read as the player does) and the text
// as UTF-8: the page's markup, or the caption file's cues, a line each.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/media/Captions.h"
#include "platform/web/PageEncoding.h"

namespace {

// As the web view's bound on a page's bytes.
constexpr std::size_t kPageEncodingMaxBytes = 8u << 20;

std::string pageEncodingCueLines(const pf::Captions& captions) {
  std::string text;
  for (const auto& cue : captions.cues()) text += cue.text + "\n";
  return text;
}

// The encoding and text of one file read the way the mode names.
std::pair<std::string, std::string> pageEncodingRead(const std::string& mode, const std::string& bytes) {
  if (mode == "--caption") return {"", pageEncodingCueLines(pf::Captions::read(bytes))};
  if (mode == "--detector-page" || mode == "--detector-caption") {
    std::string encoding = pf::PageEncoding::detected(bytes);
    if (encoding.empty()) encoding = pf::PageEncoding::named("windows-1252");
    std::string text = pf::PageEncoding::toUtf8(bytes, encoding);
    if (mode == "--detector-caption") text = pageEncodingCueLines(pf::Captions::parse(text));
    return {encoding, text};
  }
  auto decoded = pf::PageEncoding::decodePage(bytes, "");
  return {decoded.encoding, std::move(decoded.text)};
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = "--page";
  int first = 1;
  if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) mode = argv[first++];
  if (first >= argc || (mode != "--page" && mode != "--caption" && mode != "--detector-page" &&
                        mode != "--detector-caption")) {
    std::fprintf(stderr, "usage: %s [--page | --caption | --detector-page | --detector-caption] FILE...\n",
                 argv[0]);
    return 2;
  }
  int failed = 0;
  for (int i = first; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
      failed = 1;
      continue;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(std::min(bytes.size(), kPageEncodingMaxBytes));
    const auto [encoding, text] = pageEncodingRead(mode, bytes);
    const nlohmann::json line = {{"file", argv[i]}, {"encoding", encoding}, {"text", text}};
    std::puts(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  }
  return failed;
}
