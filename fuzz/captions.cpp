// Captions a server sends beside a video: WebVTT and SubRip read leniently from bytes in whatever
// encoding, and a subtitle track's dialogue text. Whatever the bytes, the cues come out in time order,
// none ends before it starts, each shows at its own start, and their text is valid UTF-8. And one cue
// list, made of the input's text, saved in UTF-8, UTF-16LE and UTF-16BE (each with a byte-order mark
// and without) and GBK, reads as the same cues; GBK is asked of only where its bytes could be nothing
// else: they hold no UTF-8 character beyond ASCII (where they do, they may be UTF-8 as well), no
// character beyond GB2312 whose second byte is an ASCII letter and no Chinese inside a Latin word (how
// Western text reads: with few characters, "續" is "Àm" as well), no user-defined character, some of
// GB2312's common characters (a few other letters, Cyrillic "Л" say, read as Western just as well), and
// the detector takes them for no other East Asian encoding.

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Utf8.h"
#include "platform/media/Captions.h"
#include "platform/web/EncodingDetector.h"

namespace {

constexpr int kMostCues = 64;

// `decoded`: the cues were read through the encodings, so their text must be valid UTF-8.
void checkCues(const pf::Captions& captions, const char* read, bool decoded = true) {
  double last = 0;
  for (const auto& cue : captions.cues()) {
    if (cue.start < last || cue.end < cue.start || cue.text.empty()) {
      std::fprintf(stderr, "%s: cue out of order, backwards or empty at %f\n", read, cue.start);
      std::abort();
    }
    last = cue.start;
    if (cue.end > cue.start && captions.textAt(cue.start).find(cue.text) == std::string::npos) {
      std::fprintf(stderr, "%s: cue at %f does not show at its start\n", read, cue.start);
      std::abort();
    }
    if (decoded && !pf::utf8::isValid(cue.text)) {
      std::fprintf(stderr, "%s: cue at %f holds broken UTF-8\n", read, cue.start);
      std::abort();
    }
  }
}

// The input's text as valid UTF-8 (a broken sequence as U+FFFD), its blank lines parting cues, saved
// as a SubRip file: the file starts with its first timing, so nothing the input holds comes before it.
std::string subRipOf(std::string_view input) {
  std::string text;
  for (std::size_t at = 0; at < input.size();) {
    const auto c = pf::utf8::decode(input, at);
    pf::utf8::append(text, c.codePoint);
    at += c.size;
  }
  std::string file;
  std::size_t at = 0;
  for (int cue = 0; cue < kMostCues && at <= text.size(); ++cue) {
    const std::size_t end = std::min(text.find("\n\n", at), text.size());
    char timing[64];
    std::snprintf(timing, sizeof timing, "%d\r\n00:%02d:%02d,000 --> 00:%02d:%02d,500\r\n", cue + 1, cue / 60,
                  cue % 60, cue / 60, cue % 60);
    file += timing + text.substr(at, end - at) + "\r\n\r\n";
    at = end + 2;
  }
  return file;
}

struct IconvClose {
  void operator()(void* converter) const { iconv_close(static_cast<iconv_t>(converter)); }
};

// Text in one encoding converted to another; nullopt where the converter refuses it.
std::optional<std::string> converted(const std::string& text, const char* from, const char* to) {
  const iconv_t opened = iconv_open(to, from);
  if (opened == reinterpret_cast<iconv_t>(-1)) std::abort();
  const std::unique_ptr<void, IconvClose> converter(opened);
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());  // iconv reads it only
  std::size_t inLeft = text.size();
  char* at = out.data();
  std::size_t outLeft = out.size();
  if (iconv(opened, &in, &inLeft, &at, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

bool holdsWideUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto c = pf::utf8::decode(bytes, at);
    if (c.size > 1) return true;
    at += c.size;
  }
  return false;
}

// A two-byte character of GBK whose second byte is an ASCII letter (GB18030's four-byte characters
// have digits there).
bool holdsLetterTrail(std::string_view gbk) {
  const auto high = [](unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; };
  for (std::size_t at = 0; at + 1 < gbk.size(); ++at) {
    const auto byte = static_cast<unsigned char>(gbk[at]);
    if (!high(byte)) continue;
    const auto second = static_cast<unsigned char>(gbk[at + 1]);
    if (second >= 0x40 && second <= 0x7E) return true;
    at += second >= '0' && second <= '9' ? 3 : 1;
  }
  return false;
}

// A character of GB2312's common rows (0xB0-0xD7), stepping over GB18030's four-byte characters.
bool holdsCommonHanzi(std::string_view gbk) {
  for (std::size_t at = 0; at + 1 < gbk.size();) {
    const auto lead = static_cast<unsigned char>(gbk[at]);
    const auto second = static_cast<unsigned char>(gbk[at + 1]);
    if (lead < 0x81) {
      ++at;
      continue;
    }
    if (lead >= 0xB0 && lead <= 0xD7 && second >= 0xA1) return true;
    at += second >= '0' && second <= '9' ? 4 : 2;
  }
  return false;
}

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Characters beyond ASCII with an ASCII letter on either side ("Ação"), or a user-defined one.
bool holdsLatinLookalike(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    for (; at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80;) {
      const auto c = pf::utf8::decode(text, at);
      if (c.codePoint >= 0xE000 && c.codePoint <= 0xF8FF) return true;
      at += c.size;
    }
    if (start > 0 && isAsciiLetter(text[start - 1]) && at < text.size() && isAsciiLetter(text[at]))
      return true;
  }
  return false;
}

bool detectedAsOtherEastAsian(const std::string& bytes) {
  const std::string guess = pf::EncodingDetector::guess(bytes);
  for (const char* other : {"BIG5", "SHIFT_JIS", "EUC-JP", "EUC-KR", "UHC"})
    if (guess == other) return true;
  return false;
}

void checkSameCues(const pf::Captions& expected, const std::string& bytes, const char* savedAs) {
  const pf::Captions read = pf::Captions::read(bytes);
  checkCues(read, savedAs);
  if (read.cues() != expected.cues()) {
    std::fprintf(stderr, "saved in %s, the cues read %zu, not the %zu written\n", savedAs, read.cues().size(),
                 expected.cues().size());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  (void)pf::Captions::dialogueText(input);
  checkCues(pf::Captions::parse(input), "parsed", false);
  checkCues(pf::Captions::read(input), "read");

  const std::string file = subRipOf(input);
  const pf::Captions expected = pf::Captions::parse(file);
  checkSameCues(expected, file, "UTF-8");
  checkSameCues(expected, "\xEF\xBB\xBF" + file, "UTF-8 with a mark");
  const struct {
    const char* encoding;
    const char* mark;
  } wide[] = {{"UTF-16LE", "\xFF\xFE"}, {"UTF-16BE", "\xFE\xFF"}};
  for (const auto& w : wide) {
    const auto saved = converted(file, "UTF-8", w.encoding);
    if (!saved) std::abort();  // every scalar value has a UTF-16 form
    checkSameCues(expected, *saved, w.encoding);
    checkSameCues(expected, w.mark + *saved, (std::string(w.encoding) + " with a mark").c_str());
  }
  // (A few code points do not come back from GBK as they went in: those texts are left out.)
  const auto gbk = converted(file, "UTF-8", "GB18030");
  if (gbk && !holdsWideUtf8(*gbk) && !holdsLetterTrail(*gbk) && !holdsLatinLookalike(file) &&
      holdsCommonHanzi(*gbk) && !detectedAsOtherEastAsian(*gbk) &&
      converted(*gbk, "GB18030", "UTF-8") == file)
    checkSameCues(expected, *gbk, "GBK");
  return 0;
}
