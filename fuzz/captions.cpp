// Captions a server sends beside a video: WebVTT and SubRip read leniently from bytes in whatever
// encoding, and a subtitle track's dialogue text. Whatever the bytes, the cues come out in time order,
// none ends before it starts, each shows at its own start, and their text is valid UTF-8. One cue list,
// made of the input's text, saved in UTF-8, UTF-16LE and UTF-16BE (each with a byte-order mark and
// without) reads as the same cues. And cues of known sentences in one language, picked and prefixed with
// words by the input, saved in a legacy encoding of that language with no word of it (GBK, Big5, EUC-KR,
// Shift_JIS, EUC-JP, Windows-1251, KOI8-R, Windows-1250), read as the sentences written: each is long
// enough for any reader to tell its encoding, so the expectation is the text itself, not the reader's
// rules.

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Utf8.h"
#include "platform/media/Captions.h"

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

struct KnownText {
  const char* encoding;
  std::vector<std::string> sentences;
};

// Sentences as lectures and software say them, each long enough to tell its encoding by.
const std::vector<KnownText>& knownTexts() {
  static const std::vector<KnownText> texts = {
      {"GBK",
       {"本课程介绍云计算的基本概念和常用服务。", "请同学们在下周一之前完成课后练习。", "第一章 数据库设计：关系模型与规范化",
        "由 Li、Wang、Zhang、Chen、Liu、Yang、Zhao 和 Huang 等人編寫。", "课程简介：本讲介绍网络安全的基本原理。"}},
      {"BIG5",
       {"本課程將介紹雲端運算的基本概念。", "請同學們在下週一之前完成作業。", "第一章 資料庫設計：關聯模型與正規化",
        "課程說明：本講介紹網路安全的基本原理。"}},
      {"EUC-KR",
       {"이 과정에서는 기본 개념을 배웁니다.", "다음 주 월요일까지 과제를 제출하세요.", "제1장 데이터베이스 설계와 정규화"}},
      {"SHIFT_JIS",
       {"この講座では基本を学びます。", "来週の月曜日までに課題を提出してください。", "第一章 データベースの設計と正規化"}},
      {"EUC-JP",
       {"この講座では基本を学びます。", "来週の月曜日までに課題を提出してください。", "第一章 データベースの設計と正規化"}},
      {"CP1251",
       {"Лекция: глава первая, введение в предмет.", "Сдайте задание до следующего понедельника.",
        "Проектирование баз данных и нормализация."}},
      {"KOI8-R",
       {"Лекция: глава первая, введение в предмет.", "Сдайте задание до следующего понедельника.",
        "Проектирование баз данных и нормализация."}},
      {"CP1250",
       {"Přednáška: první kapitola, úvod do předmětu.", "Wymagana jest bieżąca rola użytkownika.",
        "Návrh databází a jejich normalizace."}},
  };
  return texts;
}

// The input read a byte at a time, zeros past its end.
class InputBytes {
 public:
  explicit InputBytes(std::string_view input) : input_(input) {}
  unsigned char next() { return at_ < input_.size() ? static_cast<unsigned char>(input_[at_++]) : 0; }
  // A word of the input's ASCII letters and digits, up to 8 of them; empty where none are next.
  std::string word() {
    std::string out;
    while (out.size() < 8 && at_ < input_.size() && std::isalnum(static_cast<unsigned char>(input_[at_])))
      out += input_[at_++];
    return out;
  }

 private:
  std::string_view input_;
  std::size_t at_ = 0;
};

// Cues of one language's known sentences, picked by the input, some after a word of it and a blank,
// saved in the language's legacy encoding with no declaration: each cue reads as written.
void checkKnownText(std::string_view input) {
  InputBytes in(input);
  const KnownText& known = knownTexts()[in.next() % knownTexts().size()];
  const int cues = 1 + in.next() % 6;
  std::string file;
  std::vector<pf::Captions::Cue> written;
  for (int cue = 0; cue < cues; ++cue) {
    std::string text = known.sentences[in.next() % known.sentences.size()];
    if (const std::string word = in.word(); !word.empty()) text = word + " " + text;
    char timing[64];
    std::snprintf(timing, sizeof timing, "%d\r\n00:00:%02d,000 --> 00:00:%02d,500\r\n", cue + 1, cue, cue);
    file += timing + text + "\r\n\r\n";
    written.push_back({static_cast<double>(cue), cue + 0.5, text});
  }
  const auto saved = converted(file, "UTF-8", known.encoding);
  if (!saved) std::abort();  // every known sentence has a form in its encoding
  const pf::Captions read = pf::Captions::read(*saved);
  checkCues(read, known.encoding);
  if (read.cues() != written) {
    std::fprintf(stderr, "cues saved in %s read as:\n", known.encoding);
    for (const auto& cue : read.cues()) std::fprintf(stderr, "  %s\n", cue.text.c_str());
    std::fprintf(stderr, "not as written:\n");
    for (const auto& cue : written) std::fprintf(stderr, "  %s\n", cue.text.c_str());
    std::abort();
  }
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
  checkKnownText(input);
  return 0;
}
