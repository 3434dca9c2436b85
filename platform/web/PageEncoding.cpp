#include "platform/web/PageEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Utf8.h"
#include "platform/web/EncodingCommonCharacters.h"
#include "platform/web/EncodingDetector.h"

namespace pf {

namespace {

struct EncodingLabel {
  std::string_view label;
  const char* encoding;
};

// Browsers' labels, by the iconv name of what browsers decode: GB2312 and GBK pages read as GB18030
// (its superset), Big5 as Big5-HKSCS, Shift_JIS as Windows-31J, EUC-KR as its superset Windows-949,
// Latin-1 and ASCII as Windows-1252, Latin-5 as Windows-1254, Thai as Windows-874, bare "UTF-16" as
// little-endian.
constexpr EncodingLabel kEncodingLabels[] = {
    {"unicode-1-1-utf-8", "UTF-8"}, {"unicode11utf8", "UTF-8"}, {"unicode20utf8", "UTF-8"},
    {"utf-8", "UTF-8"}, {"utf8", "UTF-8"}, {"x-unicode20utf8", "UTF-8"},
    {"chinese", "GB18030"}, {"csgb2312", "GB18030"}, {"csiso58gb231280", "GB18030"}, {"gb2312", "GB18030"},
    {"gb_2312", "GB18030"}, {"gb_2312-80", "GB18030"}, {"gbk", "GB18030"}, {"iso-ir-58", "GB18030"},
    {"x-gbk", "GB18030"}, {"gb18030", "GB18030"},
    {"big5", "BIG5-HKSCS"}, {"big5-hkscs", "BIG5-HKSCS"}, {"cn-big5", "BIG5-HKSCS"}, {"csbig5", "BIG5-HKSCS"},
    {"x-x-big5", "BIG5-HKSCS"},
    {"csshiftjis", "CP932"}, {"ms932", "CP932"}, {"ms_kanji", "CP932"}, {"shift-jis", "CP932"},
    {"shift_jis", "CP932"}, {"sjis", "CP932"}, {"windows-31j", "CP932"}, {"x-sjis", "CP932"},
    {"cseucpkdfmtjapanese", "EUC-JP"}, {"euc-jp", "EUC-JP"}, {"x-euc-jp", "EUC-JP"},
    {"csiso2022jp", "ISO-2022-JP"}, {"iso-2022-jp", "ISO-2022-JP"},
    {"cseuckr", "CP949"}, {"csksc56011987", "CP949"}, {"euc-kr", "CP949"}, {"iso-ir-149", "CP949"},
    {"korean", "CP949"}, {"ks_c_5601-1987", "CP949"}, {"ks_c_5601-1989", "CP949"}, {"ksc5601", "CP949"},
    {"ksc_5601", "CP949"}, {"windows-949", "CP949"},
    {"ansi_x3.4-1968", "CP1252"}, {"ascii", "CP1252"}, {"cp1252", "CP1252"}, {"cp819", "CP1252"},
    {"csisolatin1", "CP1252"}, {"ibm819", "CP1252"}, {"iso-8859-1", "CP1252"}, {"iso-ir-100", "CP1252"},
    {"iso8859-1", "CP1252"}, {"iso88591", "CP1252"}, {"iso_8859-1", "CP1252"}, {"iso_8859-1:1987", "CP1252"},
    {"l1", "CP1252"}, {"latin1", "CP1252"}, {"us-ascii", "CP1252"}, {"windows-1252", "CP1252"},
    {"x-cp1252", "CP1252"},
    {"csisolatin2", "ISO-8859-2"}, {"iso-8859-2", "ISO-8859-2"}, {"iso-ir-101", "ISO-8859-2"},
    {"iso8859-2", "ISO-8859-2"}, {"iso88592", "ISO-8859-2"}, {"iso_8859-2", "ISO-8859-2"},
    {"iso_8859-2:1987", "ISO-8859-2"}, {"l2", "ISO-8859-2"}, {"latin2", "ISO-8859-2"},
    {"csisolatin3", "ISO-8859-3"}, {"iso-8859-3", "ISO-8859-3"}, {"iso-ir-109", "ISO-8859-3"},
    {"iso8859-3", "ISO-8859-3"}, {"iso88593", "ISO-8859-3"}, {"iso_8859-3", "ISO-8859-3"},
    {"iso_8859-3:1988", "ISO-8859-3"}, {"l3", "ISO-8859-3"}, {"latin3", "ISO-8859-3"},
    {"csisolatin4", "ISO-8859-4"}, {"iso-8859-4", "ISO-8859-4"}, {"iso-ir-110", "ISO-8859-4"},
    {"iso8859-4", "ISO-8859-4"}, {"iso88594", "ISO-8859-4"}, {"iso_8859-4", "ISO-8859-4"},
    {"iso_8859-4:1988", "ISO-8859-4"}, {"l4", "ISO-8859-4"}, {"latin4", "ISO-8859-4"},
    {"csisolatincyrillic", "ISO-8859-5"}, {"cyrillic", "ISO-8859-5"}, {"iso-8859-5", "ISO-8859-5"},
    {"iso-ir-144", "ISO-8859-5"}, {"iso8859-5", "ISO-8859-5"}, {"iso88595", "ISO-8859-5"},
    {"iso_8859-5", "ISO-8859-5"}, {"iso_8859-5:1988", "ISO-8859-5"},
    {"arabic", "ISO-8859-6"}, {"asmo-708", "ISO-8859-6"}, {"csiso88596e", "ISO-8859-6"},
    {"csiso88596i", "ISO-8859-6"}, {"csisolatinarabic", "ISO-8859-6"}, {"ecma-114", "ISO-8859-6"},
    {"iso-8859-6", "ISO-8859-6"}, {"iso-8859-6-e", "ISO-8859-6"}, {"iso-8859-6-i", "ISO-8859-6"},
    {"iso-ir-127", "ISO-8859-6"}, {"iso8859-6", "ISO-8859-6"}, {"iso88596", "ISO-8859-6"},
    {"iso_8859-6", "ISO-8859-6"}, {"iso_8859-6:1987", "ISO-8859-6"},
    {"csisolatingreek", "ISO-8859-7"}, {"ecma-118", "ISO-8859-7"}, {"elot_928", "ISO-8859-7"},
    {"greek", "ISO-8859-7"}, {"greek8", "ISO-8859-7"}, {"iso-8859-7", "ISO-8859-7"},
    {"iso-ir-126", "ISO-8859-7"}, {"iso8859-7", "ISO-8859-7"}, {"iso88597", "ISO-8859-7"},
    {"iso_8859-7", "ISO-8859-7"},
    {"iso_8859-7:1987", "ISO-8859-7"}, {"sun_eu_greek", "ISO-8859-7"},
    {"csiso88598e", "ISO-8859-8"}, {"csisolatinhebrew", "ISO-8859-8"}, {"hebrew", "ISO-8859-8"},
    {"iso-8859-8", "ISO-8859-8"}, {"iso-8859-8-e", "ISO-8859-8"}, {"iso-ir-138", "ISO-8859-8"},
    {"iso8859-8", "ISO-8859-8"}, {"iso88598", "ISO-8859-8"}, {"iso_8859-8", "ISO-8859-8"},
    {"iso_8859-8:1988", "ISO-8859-8"}, {"visual", "ISO-8859-8"}, {"csiso88598i", "ISO-8859-8"},
    {"iso-8859-8-i", "ISO-8859-8"}, {"logical", "ISO-8859-8"},
    {"csisolatin6", "ISO-8859-10"}, {"iso-8859-10", "ISO-8859-10"}, {"iso-ir-157", "ISO-8859-10"},
    {"iso8859-10", "ISO-8859-10"}, {"iso885910", "ISO-8859-10"}, {"l6", "ISO-8859-10"},
    {"latin6", "ISO-8859-10"},
    {"iso-8859-13", "ISO-8859-13"}, {"iso8859-13", "ISO-8859-13"}, {"iso885913", "ISO-8859-13"},
    {"iso-8859-14", "ISO-8859-14"}, {"iso8859-14", "ISO-8859-14"}, {"iso885914", "ISO-8859-14"},
    {"csisolatin9", "ISO-8859-15"}, {"iso-8859-15", "ISO-8859-15"}, {"iso8859-15", "ISO-8859-15"},
    {"iso885915", "ISO-8859-15"}, {"iso_8859-15", "ISO-8859-15"}, {"l9", "ISO-8859-15"},
    {"iso-8859-16", "ISO-8859-16"},
    {"dos-874", "CP874"}, {"iso-8859-11", "CP874"}, {"iso8859-11", "CP874"}, {"iso885911", "CP874"},
    {"tis-620", "CP874"}, {"windows-874", "CP874"},
    {"cp1250", "CP1250"}, {"windows-1250", "CP1250"}, {"x-cp1250", "CP1250"},
    {"cp1251", "CP1251"}, {"windows-1251", "CP1251"}, {"x-cp1251", "CP1251"},
    {"cp1253", "CP1253"}, {"windows-1253", "CP1253"}, {"x-cp1253", "CP1253"},
    {"cp1254", "CP1254"}, {"csisolatin5", "CP1254"}, {"iso-8859-9", "CP1254"}, {"iso-ir-148", "CP1254"},
    {"iso8859-9", "CP1254"}, {"iso88599", "CP1254"}, {"iso_8859-9", "CP1254"}, {"iso_8859-9:1989", "CP1254"},
    {"l5", "CP1254"}, {"latin5", "CP1254"}, {"windows-1254", "CP1254"}, {"x-cp1254", "CP1254"},
    {"cp1255", "CP1255"}, {"windows-1255", "CP1255"}, {"x-cp1255", "CP1255"},
    {"cp1256", "CP1256"}, {"windows-1256", "CP1256"}, {"x-cp1256", "CP1256"},
    {"cp1257", "CP1257"}, {"windows-1257", "CP1257"}, {"x-cp1257", "CP1257"},
    {"cp1258", "CP1258"}, {"windows-1258", "CP1258"}, {"x-cp1258", "CP1258"},
    {"866", "IBM866"}, {"cp866", "IBM866"}, {"csibm866", "IBM866"}, {"ibm866", "IBM866"},
    {"cskoi8r", "KOI8-R"}, {"koi", "KOI8-R"}, {"koi8", "KOI8-R"}, {"koi8-r", "KOI8-R"}, {"koi8_r", "KOI8-R"},
    {"koi8-u", "KOI8-U"}, {"koi8-ru", "KOI8-U"},
    {"csmacintosh", "MACINTOSH"}, {"mac", "MACINTOSH"}, {"macintosh", "MACINTOSH"},
    {"x-mac-roman", "MACINTOSH"},
    {"x-mac-cyrillic", "MAC-CYRILLIC"}, {"x-mac-ukrainian", "MAC-CYRILLIC"},
    {"csunicode", "UTF-16LE"}, {"iso-10646-ucs-2", "UTF-16LE"}, {"ucs-2", "UTF-16LE"}, {"unicode", "UTF-16LE"},
    {"unicodefeff", "UTF-16LE"}, {"utf-16", "UTF-16LE"}, {"utf-16le", "UTF-16LE"},
    {"unicodefffe", "UTF-16BE"}, {"utf-16be", "UTF-16BE"},
};

// The detector's names that are no browser label, for the encodings browsers read.
constexpr EncodingLabel kDetectorNames[] = {{"uhc", "CP949"}, {"mac-cyrillic", "MAC-CYRILLIC"}};

// ISO encodings and the Windows ones that hold the same letters and more: text with bytes the ISO one
// reads as controls (0x80-0x9F) was written in the Windows one (its quotes, dashes and letters there),
// as browsers read ISO-8859-1 as Windows-1252.
constexpr EncodingLabel kWindowsSupersets[] = {
    {"ISO-8859-2", "CP1250"}, {"ISO-8859-13", "CP1257"}, {"ISO-8859-7", "CP1253"}, {"ISO-8859-8", "CP1255"},
    {"ISO-8859-15", "CP1252"}};

// KOI8-U's Ukrainian letters, which KOI8-R reads as box drawing.
constexpr unsigned char kKoi8UkrainianBytes[] = {0xA4, 0xA6, 0xA7, 0xAD, 0xB4, 0xB6, 0xB7, 0xBD};

// The single-byte encodings glibc converts as composing: it joins a letter and the marks after it into
// one character ("וּ" as the presentation form U+FB35) and holds each letter back until it sees what
// follows. Browsers read each byte as one character, as these are read here.
constexpr std::string_view kComposingEncodings[] = {"CP1255", "CP1258"};

// The encodings whose characters take two bytes and more, other than GB18030's.
constexpr std::string_view kEastAsianEncodings[] = {"BIG5-HKSCS", "CP932", "EUC-JP", "CP949"};

// Every single-byte encoding browsers read text of other scripts than Western in, for text the
// detector names none for: Cyrillic and Greek first, as Latin ones read their letters as accented
// Latin words where theirs read Latin text as words of two scripts; each script's most used first
// (KOI8-U reads KOI8-R's letters too).
constexpr const char* kSingleByteEncodings[] = {
    "CP1251", "KOI8-U", "ISO-8859-5", "IBM866", "MAC-CYRILLIC", "CP1253", "ISO-8859-7", "CP1250", "ISO-8859-2",
    "CP1257", "ISO-8859-13", "CP1254", "ISO-8859-15", "ISO-8859-4", "CP1255", "CP1256", "CP874"};

// Below this many bytes beyond ASCII, a few accented letters that Western reads as the letters its
// languages write most ("Voilà", "è") tell the detector too little to name another Latin encoding.
constexpr std::size_t kDetectorLeastEvidence = 6;
// French and Italian grave accents, which the Baltic and Central European encodings read as their own
// letters ("ą", "č", "ł").
constexpr char32_t kCommonWesternLetters[] = {0xE0, 0xE8, 0xF9};

// Punctuation beyond ASCII that text writes beside its letters (Spanish "¿Qué?", "1.ª").
constexpr char32_t kLetterPunctuation[] = {0xA0, 0xA1, 0xBF, 0xAA, 0xBA, 0xAB, 0xBB, 0xB0, 0xA7, 0xB7, 0x2013, 0x2014, 0x2018,
                                           0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2026, 0x20AC,
                                           0x2122, 0x2022, 0x0384, 0x0385, 0x0387, 0x2015, 0x060C,
                                           0x061B, 0x061F, 0x0640, 0x200E, 0x200F, 0x05BE, 0x05F3, 0x05F4};

// Where a page's <meta> is looked for, as browsers prescan.
constexpr std::size_t kEncodingPrescanBytes = 1024;

bool encodingIsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char encodingLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool encodingIsOneOf(const auto& value, const auto& list) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

bool encodingIsUtf16(const std::string& encoding) {
  return encoding.rfind("UTF-16", 0) == 0;
}

struct EncodingMark {
  const char* encoding;
  std::size_t size;
};

std::optional<EncodingMark> encodingByteOrderMark(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return EncodingMark{"UTF-8", 3};
  if (bytes.substr(0, 2) == "\xFE\xFF") return EncodingMark{"UTF-16BE", 2};
  if (bytes.substr(0, 2) == "\xFF\xFE") return EncodingMark{"UTF-16LE", 2};
  return std::nullopt;
}

// A text that holds ASCII where its declaration was read cannot be UTF-16.
std::string encodingDeclaredInText(std::string_view label) {
  const std::string encoding = PageEncoding::named(label);
  return encodingIsUtf16(encoding) ? PageEncoding::kUtf8 : encoding;
}

// The <meta> that names the page's encoding, read as browsers prescan the first bytes: comments and
// other tags are stepped over whole, so a quoted ">" or a commented-out <meta> is not taken.
class EncodingPrescan {
 public:
  explicit EncodingPrescan(std::string_view bytes) : bytes_(bytes.substr(0, kEncodingPrescanBytes)) {}

  std::string encoding() {
    while (at_ < bytes_.size()) {
      if (startsWith("<!--")) {
        const auto end = bytes_.find("-->", at_ + 2);
        if (end == std::string_view::npos) return {};
        at_ = end + 3;
      } else if (startsWithTag("<meta")) {
        at_ += 5;
        if (std::string found = metaEncoding(); !found.empty()) return found;
      } else if (startsWithTag("<") || startsWithTag("</")) {
        at_ = bytes_.find_first_of(" \t\n\r\f>", at_ + 1);
        if (at_ == std::string_view::npos) return {};
        std::string name, value;
        while (nextAttribute(name, value)) {
        }
      } else if (startsWith("<!") || startsWith("</") || startsWith("<?")) {
        at_ = bytes_.find('>', at_);
        if (at_ == std::string_view::npos) return {};
        ++at_;
      } else {
        ++at_;
      }
    }
    return {};
  }

 private:
  bool startsWith(std::string_view text) const {
    if (bytes_.size() - at_ < text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (encodingLowerAscii(bytes_[at_ + i]) != text[i]) return false;
    return true;
  }

  // "<meta" followed by a blank or "/"; "<" or "</" followed by a letter.
  bool startsWithTag(std::string_view open) const {
    if (!startsWith(open) || at_ + open.size() >= bytes_.size()) return false;
    const char next = bytes_[at_ + open.size()];
    if (open == "<meta") return encodingIsSpace(next) || next == '/';
    return (next | 0x20) >= 'a' && (next | 0x20) <= 'z';
  }

  std::string metaEncoding() {
    std::string name, value, charset;
    bool gotPragma = false, seenCharset = false, seenContent = false, seenHttpEquiv = false;
    std::optional<bool> needPragma;
    while (nextAttribute(name, value)) {
      if (name == "http-equiv" && !seenHttpEquiv) {
        seenHttpEquiv = true;
        gotPragma = value == "content-type";
      } else if (name == "content" && !seenContent) {
        seenContent = true;
        if (charset.empty()) {
          charset = encodingDeclaredInText(PageEncoding::charsetParameter(value));
          if (!charset.empty()) needPragma = true;
        }
      } else if (name == "charset" && !seenCharset) {
        seenCharset = true;
        charset = encodingDeclaredInText(value);
        needPragma = false;
      }
    }
    if (!needPragma || (*needPragma && !gotPragma)) return {};
    return charset;
  }

  // One attribute of the tag, its name and value in lower case; false at the tag's end.
  bool nextAttribute(std::string& name, std::string& value) {
    name.clear();
    value.clear();
    while (at_ < bytes_.size() && (encodingIsSpace(bytes_[at_]) || bytes_[at_] == '/')) ++at_;
    if (at_ >= bytes_.size()) return false;
    if (bytes_[at_] == '>') {
      ++at_;
      return false;
    }
    name += encodingLowerAscii(bytes_[at_++]);
    while (at_ < bytes_.size() && bytes_[at_] != '=' && bytes_[at_] != '/' && bytes_[at_] != '>' &&
           !encodingIsSpace(bytes_[at_]))
      name += encodingLowerAscii(bytes_[at_++]);
    skipSpaces();
    if (at_ >= bytes_.size() || bytes_[at_] != '=') return at_ < bytes_.size();
    ++at_;
    skipSpaces();
    if (at_ >= bytes_.size()) return false;
    const char quote = bytes_[at_];
    if (quote == '"' || quote == '\'') {
      const auto end = bytes_.find(quote, at_ + 1);
      if (end == std::string_view::npos) return false;
      for (std::size_t i = at_ + 1; i < end; ++i) value += encodingLowerAscii(bytes_[i]);
      at_ = end + 1;
      return true;
    }
    while (at_ < bytes_.size() && bytes_[at_] != '>' && !encodingIsSpace(bytes_[at_]))
      value += encodingLowerAscii(bytes_[at_++]);
    return at_ < bytes_.size();
  }

  void skipSpaces() {
    while (at_ < bytes_.size() && encodingIsSpace(bytes_[at_])) ++at_;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
};

// The label of a leading '@charset "label";' rule, written exactly so, as CSS asks.
std::string encodingOfCharsetRule(std::string_view sheet) {
  constexpr std::string_view rule = "@charset \"";
  if (sheet.substr(0, rule.size()) != rule) return {};
  const auto end = sheet.find("\";", rule.size());
  if (end == std::string_view::npos) return {};
  return encodingDeclaredInText(sheet.substr(rule.size(), end - rule.size()));
}

// What browsers read for a byte the iconv table leaves out; U+FFFD for any other broken sequence.
char32_t encodingSubstitute(const std::string& encoding, unsigned char byte) {
  // Windows-1252's five unassigned bytes are the C1 controls of the same number.
  if (encoding == "CP1252" && (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D))
    return byte;
  // GBK's single-byte euro sign.
  if (encoding == "GB18030" && byte == 0x80) return 0x20AC;
  return utf8::kReplacementCharacter;
}

// The bytes a broken UTF-8 sequence spans, as browsers count them: its lead and the continuation
// bytes that could still have completed it read as one character.
std::size_t encodingBrokenUtf8Size(std::string_view bytes) {
  const unsigned char lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  std::size_t size = 1;
  while (size < length && size < bytes.size()) {
    const unsigned char next = static_cast<unsigned char>(bytes[size]);
    if (next < low || next > high) break;
    low = 0x80;
    high = 0xBF;
    ++size;
  }
  return size;
}

struct EncodingIconvClose {
  void operator()(void* converter) const { iconv_close(static_cast<iconv_t>(converter)); }
};

// Text converted to UTF-8, how many broken sequences in it became U+FFFD, and (read as UTF-8) how
// many well-formed characters beyond ASCII it holds.
struct EncodingConverted {
  std::string text;
  std::size_t broken = 0;
  std::size_t wide = 0;
};

// UTF-8 checked by our own reader, which takes no sequence above U+10FFFF (iconv passes them on).
EncodingConverted encodingCheckedUtf8(std::string_view bytes) {
  EncodingConverted out;
  out.text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const utf8::Character c = utf8::decode(bytes, at);
    if (c.codePoint == utf8::kReplacementCharacter && c.size == 1) {
      utf8::append(out.text, utf8::kReplacementCharacter);
      ++out.broken;
      at += encodingBrokenUtf8Size(bytes.substr(at));
    } else {
      out.text.append(bytes.substr(at, c.size));
      out.wide += c.size > 1;
      at += c.size;
    }
  }
  return out;
}

// The bytes converted by iconv, a broken sequence read as one character and the rest converted on.
EncodingConverted encodingIconvConverted(std::string_view bytes, const std::string& encoding) {
  iconv_t opened = iconv_open("UTF-8", encoding.c_str());
  if (opened == reinterpret_cast<iconv_t>(-1)) return encodingCheckedUtf8(bytes);
  const std::unique_ptr<void, EncodingIconvClose> converter(opened);
  // A broken UTF-16 code unit is two bytes: skipping one would misread all that follows.
  const std::size_t unit = encodingIsUtf16(encoding) ? 2 : 1;
  EncodingConverted out;
  out.text.reserve(bytes.size() + bytes.size() / 2);
  char* in = const_cast<char*>(bytes.data());  // iconv reads it only
  std::size_t inLeft = bytes.size();
  char buffer[16384];
  for (bool flushed = false; !flushed;) {
    char* outAt = buffer;
    std::size_t outLeft = sizeof buffer;
    // With no input left, this call writes what the converter holds back (the character a
    // composing converter waits on, a stateful encoding's last shift).
    flushed = inLeft == 0;
    const std::size_t done = inLeft > 0 ? iconv(opened, &in, &inLeft, &outAt, &outLeft)
                                        : iconv(opened, nullptr, nullptr, &outAt, &outLeft);
    const int error = errno;
    out.text.append(buffer, static_cast<std::size_t>(outAt - buffer));
    if (done != static_cast<std::size_t>(-1)) continue;
    flushed = false;
    if (error == E2BIG) continue;
    // A sequence the encoding does not allow, or cut short at the end: it reads as one character
    // and the rest goes on from the next unit.
    const std::size_t skip = std::min(unit, inLeft);
    if (skip == 0) break;
    const char32_t substitute = encodingSubstitute(encoding, static_cast<unsigned char>(*in));
    out.broken += substitute == utf8::kReplacementCharacter;
    utf8::append(out.text, substitute);
    in += skip;
    inLeft -= skip;
    iconv(opened, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

// What a single-byte encoding reads each byte as: its character, or none where it leaves the byte
// undefined.
struct EncodingByteTable {
  explicit EncodingByteTable(const std::string& encoding) {
    for (int byte = 0; byte < 256; ++byte) {
      const char one = static_cast<char>(byte);
      EncodingConverted read = encodingIconvConverted(std::string_view(&one, 1), encoding);
      if (read.broken == 0) characters[byte] = std::move(read.text);
    }
  }
  std::string characters[256];
};

EncodingConverted encodingConverted(std::string_view bytes, const std::string& encoding) {
  if (encoding == PageEncoding::kUtf8) return encodingCheckedUtf8(bytes);
  if (!encodingIsOneOf(encoding, kComposingEncodings)) return encodingIconvConverted(bytes, encoding);
  static const EncodingByteTable hebrew("CP1255"), vietnamese("CP1258");
  const EncodingByteTable& table = encoding == "CP1255" ? hebrew : vietnamese;
  EncodingConverted out;
  out.text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const std::string& read = table.characters[static_cast<unsigned char>(c)];
    if (read.empty()) {
      utf8::append(out.text, utf8::kReplacementCharacter);
      ++out.broken;
    } else {
      out.text += read;
    }
  }
  return out;
}

// The encoding the detector names, as browsers read it; "" where it cannot tell, where it names one no
// browser reads, and where it names a Unicode one (those the text has been read as already).
std::string encodingDetected(std::string_view bytes) {
  const std::string encoding = PageEncoding::detected(bytes);
  return encoding == PageEncoding::kUtf8 ? "" : encoding;
}

bool encodingHasByteIn(std::string_view bytes, unsigned char low, unsigned char high) {
  return std::any_of(bytes.begin(), bytes.end(), [low, high](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= low && byte <= high;
  });
}

// The encoding browsers read for what the detector names: the Windows one where the text holds bytes
// its ISO one reads as controls, KOI8-U where it holds bytes of Ukrainian letters that KOI8-R reads as
// box drawing.
std::string encodingWidened(const std::string& detected, std::string_view bytes) {
  for (const auto& superset : kWindowsSupersets)
    if (superset.label == detected && encodingHasByteIn(bytes, 0x80, 0x9F)) return superset.encoding;
  if (detected == "KOI8-R" && std::any_of(bytes.begin(), bytes.end(), [](char c) {
        return std::find(std::begin(kKoi8UkrainianBytes), std::end(kKoi8UkrainianBytes),
                         static_cast<unsigned char>(c)) != std::end(kKoi8UkrainianBytes);
      }))
    return "KOI8-U";
  return detected;
}

// Bytes beyond ASCII that ISO-2022-JP text may hold by mistake: a stray byte or two, or one in 64 in a
// long text.
constexpr std::size_t kIso2022JpStrayBytes = 2;

// ISO-2022-JP: ASCII with escapes into JIS X 0208, but for a few stray bytes.
bool encodingIsIso2022Jp(std::string_view bytes) {
  if (bytes.find("\x1B$B") == std::string_view::npos && bytes.find("\x1B$@") == std::string_view::npos)
    return false;
  const auto beyond = static_cast<std::size_t>(
      std::count_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
  return beyond <= kIso2022JpStrayBytes || beyond * 64 < bytes.size();
}

// The bytes without what breaks every East Asian reading alike: bytes none of them uses (0xFF), and a
// character cut after its first byte at the end (an odd run of bytes beyond ASCII there). What the
// rules tell encodings apart by is left.
std::string encodingWithoutStrayBytes(std::string_view bytes) {
  std::string kept;
  kept.reserve(bytes.size());
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) != 0xFF) kept += c;
  std::size_t run = 0;
  while (run < kept.size() && static_cast<unsigned char>(kept[kept.size() - 1 - run]) >= 0x80) ++run;
  if (run % 2 == 1) kept.pop_back();
  return kept;
}

bool encodingIsEastAsian(const std::string& encoding) {
  return std::find(std::begin(kEastAsianEncodings), std::end(kEastAsianEncodings), encoding) !=
         std::end(kEastAsianEncodings);
}

// What the detector names; where that is no East Asian encoding, what it names for the bytes without
// what breaks every East Asian reading alike, when that is one. It drops an encoding at the first
// sequence the encoding does not allow, so a stray byte or a character cut at the end leaves it no
// answer (or a single-byte one) on a short text of an East Asian encoding it names for the rest.
std::string encodingDetectedPastFaults(std::string_view bytes) {
  const auto eastAsian = [](const std::string& encoding) {
    return encodingIsEastAsian(encoding) || encoding == PageEncoding::named("gbk");
  };
  std::string detected = encodingDetected(bytes);
  if (eastAsian(detected)) return detected;
  const std::string kept = encodingWithoutStrayBytes(bytes);
  if (kept.size() == bytes.size()) return detected;
  std::string past = encodingDetected(kept);
  return eastAsian(past) ? past : detected;
}

bool encodingIsPrivateUse(char32_t c) {
  return c >= 0xE000 && c <= 0xF8FF;
}

bool encodingIsGbkLead(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x81 && byte <= 0xFE;
}

bool encodingIsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool encodingIsAsciiLetter(char c) {
  const char lower = encodingLowerAscii(c);
  return lower >= 'a' && lower <= 'z';
}

// Western letters read as GBK make characters no Chinese text is made of: a stretch of them whose
// every second byte is ASCII ("é" before a letter: "élève"), or one inside a Latin word ("Ação").
// Chinese comes in stretches with characters of GB2312 among them, beside blanks, digits and
// punctuation or next to whole English words ("使用SQL查询"). In Big5 and in Korean, common characters
// have ASCII second bytes as well: `asciiSecondsTell` is false for them.
bool encodingGbkStretchesReadAsChinese(std::string_view bytes, bool asciiSecondsTell = true) {
  for (std::size_t at = 0; at < bytes.size();) {
    if (!encodingIsGbkLead(bytes[at])) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    bool asciiSeconds = true;
    while (at < bytes.size() && encodingIsGbkLead(bytes[at])) {
      const std::string_view next = bytes.substr(at + 1, 3);
      if (next.size() == 3 && encodingIsDigit(next[0]) && encodingIsGbkLead(next[1]) &&
          encodingIsDigit(next[2])) {
        asciiSeconds = false;
        at += 4;
      } else {
        asciiSeconds = asciiSeconds && !next.empty() && next[0] >= 0x40 && next[0] <= 0x7E;
        at += 2;
      }
    }
    at = std::min(at, bytes.size());
    // Full-width punctuation (GBK's and Big5's first rows) between Latin words is Chinese text's own.
    if (std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80 || (static_cast<unsigned char>(c) >= 0xA1 && static_cast<unsigned char>(c) <= 0xA3); }))
      continue;
    const bool afterLetter = start > 0 && encodingIsAsciiLetter(bytes[start - 1]);
    const bool beforeLetter =
        encodingIsAsciiLetter(bytes[at - 1]) || (at < bytes.size() && encodingIsAsciiLetter(bytes[at]));
    if ((asciiSecondsTell && asciiSeconds) || (afterLetter && beforeLetter)) return false;
  }
  return true;
}

// Any Chinese text has some of GB2312's 3755 common characters (its rows 0xB0-0xD7); a few Western
// letters that pair into rare ones ("ěščř" as 旃桫) have none.
bool encodingHasCommonHanzi(std::string_view bytes) {
  for (std::size_t at = 0; at + 1 < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const auto trail = static_cast<unsigned char>(bytes[at + 1]);
    if (lead < 0x81) {
      ++at;
    } else if (encodingIsDigit(bytes[at + 1])) {
      at += 4;
    } else {
      if (lead >= 0xB0 && lead <= 0xD7 && trail >= 0xA1 && trail <= 0xFE) return true;
      at += 2;
    }
  }
  return false;
}

bool encodingIsKana(char32_t c) {
  return c >= 0x3041 && c <= 0x30FF;
}

// Bounded by the text's size.
bool encodingHoldsKana(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Character c = utf8::decode(text, at);
    if (encodingIsKana(c.codePoint)) return true;
    at += c.size;
  }
  return false;
}

bool encodingIsHan(char32_t c) {
  return c >= 0x4E00 && c <= 0x9FFF;
}

// Kana, Greek and Cyrillic letters and box drawing: GBK's and Big5's rows of them take the lead bytes of
// the other's most common characters ("是有著" in Big5 reads "琌Τ帝" as GBK).
bool encodingIsForeignLetter(char32_t c) {
  return encodingIsKana(c) || (c >= 0x370 && c <= 0x4FF) || (c >= 0x2500 && c <= 0x257F);
}

// Kana anywhere, or a foreign letter beside a Han character. Bounded by the text's size.
bool encodingHoldsForeignLetters(std::string_view text) {
  char32_t before = 0;
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Character c = utf8::decode(text, at);
    at += c.size;
    if (encodingIsKana(c.codePoint)) return true;
    if ((encodingIsForeignLetter(c.codePoint) && encodingIsHan(before)) ||
        (encodingIsHan(c.codePoint) && encodingIsForeignLetter(before)))
      return true;
    before = c.codePoint;
  }
  return false;
}

// Bounded by the text's size.
bool encodingHoldsPrivateUse(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Character c = utf8::decode(text, at);
    if (encodingIsPrivateUse(c.codePoint)) return true;
    at += c.size;
  }
  return false;
}

// Japanese saved as Shift_JIS: a reading without a break, with kana, and with none of the half-width
// katakana and user-defined characters that the common characters of GBK, Big5 and Korean make in it
// (their lead bytes are Shift_JIS's rows of those). GBK reads every Shift_JIS pair, its kana as rare
// characters. Bounded by the reading's size.
bool encodingReadsAsShiftJis(const EncodingConverted& read) {
  if (read.broken > 0) return false;
  bool kana = false;
  for (std::size_t at = 0; at < read.text.size();) {
    const utf8::Character c = utf8::decode(read.text, at);
    at += c.size;
    if ((c.codePoint >= 0xFF61 && c.codePoint <= 0xFF9F) || encodingIsPrivateUse(c.codePoint)) return false;
    kana = kana || encodingIsKana(c.codePoint);
  }
  return kana;
}

// The text (UTF-8) written in Big5, leaving out what Big5 cannot write; bounded by the text's size.
std::string encodingAsBig5(std::string_view text) {
  iconv_t opened = iconv_open("BIG5", "UTF-8");
  if (opened == reinterpret_cast<iconv_t>(-1)) return {};
  const std::unique_ptr<void, EncodingIconvClose> converter(opened);
  std::string out;
  char* in = const_cast<char*>(text.data());  // iconv reads it only
  std::size_t inLeft = text.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* outAt = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t done = iconv(opened, &in, &inLeft, &outAt, &outLeft);
    const int error = errno;
    out.append(buffer, static_cast<std::size_t>(outAt - buffer));
    if (done != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    const std::size_t skip = std::min(inLeft, utf8::decode(std::string_view(in, inLeft), 0).size);
    if (skip == 0) break;
    in += skip;
    inLeft -= skip;
  }
  return out;
}

// Traditional characters saved as GBK lie mostly beyond GB2312; Big5's first level holds the 5401
// common ones (0xA440-0xC67E).
bool encodingHasCommonTraditional(std::string_view text) {
  const std::string big5 = encodingAsBig5(text);
  for (std::size_t at = 0; at + 1 < big5.size();) {
    const auto lead = static_cast<unsigned char>(big5[at]);
    const auto trail = static_cast<unsigned char>(big5[at + 1]);
    if (lead < 0x81) {
      ++at;
      continue;
    }
    if (lead >= 0xA4 && (lead < 0xC6 || (lead == 0xC6 && trail <= 0x7E))) return true;
    at += 2;
  }
  return false;
}

// Big5 text is made of its first level's 5401 common characters and its punctuation (0xA140-0xC67E)
// with few others; Western letters read as Big5 make mostly characters of the second level. At least
// three in four. Bounded by the text's size.
bool encodingReadsAsCommonBig5(std::string_view bytes) {
  std::size_t pairs = 0, common = 0;
  for (std::size_t at = 0; at + 1 < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const auto trail = static_cast<unsigned char>(bytes[at + 1]);
    if (lead < 0x81) {
      ++at;
      continue;
    }
    ++pairs;
    common += lead >= 0xA1 && (lead < 0xC6 || (lead == 0xC6 && trail <= 0x7E));
    at += 2;
  }
  return pairs > 0 && common * 4 >= pairs * 3;
}

// Text read as GBK that reads as Chinese: no broken sequence but at bytes GBK never uses (0xFF), none
// of the user-defined characters that Western letters side by side make ("üß"), no kana or foreign
// letters among the characters (which Big5's and EUC-JP's common characters make in GBK), some common characters of GB2312 or, for Traditional
// text, of Big5, and its stretches of characters shaped as Chinese.
bool encodingReadsAsGbk(std::string_view bytes, const EncodingConverted& gbk) {
  if (gbk.broken > static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\xFF'))) return false;
  if (encodingHoldsPrivateUse(gbk.text) || encodingHoldsForeignLetters(gbk.text)) return false;
  if (!encodingHasCommonHanzi(bytes) && !encodingHasCommonTraditional(gbk.text)) return false;
  return encodingGbkStretchesReadAsChinese(bytes);
}

std::size_t encodingBytesBeyondAscii(std::string_view bytes) {
  const auto beyond = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  return static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), beyond));
}

enum class EncodingLetterCase { None, Lower, Upper, Uncased };
enum class EncodingScript { None, Latin, Greek, Cyrillic, Hebrew, Arabic, Thai };

// The case of a Latin, Greek or Cyrillic letter; None for anything else.
EncodingLetterCase encodingLetterCase(char32_t c) {
  using Case = EncodingLetterCase;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return Case::Uncased;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return Case::Upper;
  if (c >= 0xDF && c <= 0xFF && c != 0xF7) return Case::Lower;
  // Latin Extended-A pairs its capitals and small letters, the capital first but in two runs.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c % 2 == 0 ? Case::Upper : Case::Lower;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? Case::Upper : Case::Lower;
  if (c >= 0x138 && c <= 0x24F) return Case::Uncased;
  if (c == 0x386 || (c >= 0x388 && c <= 0x38F && c != 0x38B && c != 0x38D) || (c >= 0x391 && c <= 0x3AB))
    return Case::Upper;
  if (c == 0x390 || (c >= 0x3AC && c <= 0x3CE)) return Case::Lower;
  if (c >= 0x400 && c <= 0x42F) return Case::Upper;
  if (c >= 0x430 && c <= 0x45F) return Case::Lower;
  if (c >= 0x460 && c <= 0x4FF) return Case::Uncased;
  // Hebrew, Arabic (with its marks) and Thai letters.
  if ((c >= 0x5B0 && c <= 0x5EA) || (c >= 0x610 && c <= 0x61A) || (c >= 0x620 && c <= 0x65F) ||
      (c >= 0x66E && c <= 0x6D3) || (c >= 0xE01 && c <= 0xE4E))
    return Case::Uncased;
  return Case::None;
}

EncodingScript encodingScriptOf(char32_t c) {
  if (encodingLetterCase(c) == EncodingLetterCase::None) return EncodingScript::None;
  if (c < 0x370) return EncodingScript::Latin;
  if (c < 0x400) return EncodingScript::Greek;
  if (c < 0x500) return EncodingScript::Cyrillic;
  if (c < 0x600) return EncodingScript::Hebrew;
  return c < 0xE00 ? EncodingScript::Arabic : EncodingScript::Thai;
}

// A reading shaped as words are: no broken sequence, no symbol beyond ASCII touching a letter (a wrong
// encoding's reading puts "µ", "³" or "╣" among letters), no word of two scripts ("seсal": Spanish
// read as Cyrillic) and no capital after a small letter inside a word (KOI8-R and Windows-1251 read
// each other's words in the other case: "лЕКЦИЯ"). A long text may have a few such places of its own
// ("кБайт"): one in every 50 letters beyond ASCII. Bounded by the reading's size.
bool encodingReadsAsWords(const EncodingConverted& read) {
  if (read.broken > 0) return false;
  EncodingLetterCase before = EncodingLetterCase::None;
  EncodingScript scriptBefore = EncodingScript::None;
  bool symbolBefore = false;
  char32_t codePointBefore = 0;
  std::size_t letters = 0, misshapen = 0;
  for (std::size_t at = 0; at < read.text.size();) {
    const utf8::Character c = utf8::decode(read.text, at);
    at += c.size;
    const EncodingLetterCase letterCase = encodingLetterCase(c.codePoint);
    const EncodingScript script = encodingScriptOf(c.codePoint);
    const bool symbol = letterCase == EncodingLetterCase::None && c.codePoint >= 0x80 &&
                        !encodingIsOneOf(c.codePoint, kLetterPunctuation);
    if (letterCase != EncodingLetterCase::None) {
      letters += c.codePoint >= 0x80;
      // An ASCII letter's case counts beside a letter beyond ASCII ("cafĂ"), not within an ASCII name
      // ("GdkPixbuf").
      const bool caseCounts = c.codePoint >= 0x80 || codePointBefore >= 0x80;
      const auto caseOf = [caseCounts](char32_t letter, EncodingLetterCase known) {
        if (!caseCounts || letter >= 0x80) return known;
        if (letter >= 'a' && letter <= 'z') return EncodingLetterCase::Lower;
        return letter >= 'A' && letter <= 'Z' ? EncodingLetterCase::Upper : known;
      };
      misshapen += symbolBefore ||
                   (caseOf(codePointBefore, before) == EncodingLetterCase::Lower &&
                    caseOf(c.codePoint, letterCase) == EncodingLetterCase::Upper) ||
                   (scriptBefore != EncodingScript::None && scriptBefore != script);
    } else if (symbol && before != EncodingLetterCase::None) {
      ++misshapen;
    }
    before = letterCase;
    codePointBefore = c.codePoint;
    scriptBefore = script;
    symbolBefore = symbol;
  }
  return letters > 0 && misshapen * 50 <= letters && (misshapen == 0 || letters >= 50);
}

// Symbols beyond ASCII between two ASCII letters ("powiod³o", "bie¿¹ca": Central European read as
// Western). Bounded by the text's size.
bool encodingHasSymbolInWord(std::string_view text) {
  bool afterLetter = false;
  bool symbols = false;
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Character c = utf8::decode(text, at);
    at += c.size;
    if (encodingIsAsciiLetter(static_cast<char>(c.codePoint < 0x80 ? c.codePoint : 0))) {
      if (afterLetter && symbols) return true;
      afterLetter = true;
      symbols = false;
    } else if (afterLetter && c.codePoint >= 0x80 && encodingLetterCase(c.codePoint) == EncodingLetterCase::None &&
               !encodingIsOneOf(c.codePoint, kLetterPunctuation)) {
      symbols = true;
    } else {
      afterLetter = false;
      symbols = false;
    }
  }
  return false;
}

// The script most of a reading's letters beyond ASCII are in. Bounded by the reading's size.
EncodingScript encodingMainScript(std::string_view text) {
  std::size_t counts[7] = {};
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Character c = utf8::decode(text, at);
    at += c.size;
    if (c.codePoint >= 0x80) ++counts[static_cast<int>(encodingScriptOf(c.codePoint))];
  }
  const auto most = std::max_element(std::begin(counts) + 1, std::end(counts));
  return *most == 0 ? EncodingScript::None : static_cast<EncodingScript>(most - std::begin(counts));
}

// The reading of a single-byte encoding shaped as words, of those browsers have for other scripts than
// Western, most used first; none in the script `besides` (a reading in the script the detector found).
std::optional<PageEncoding::Decoded> encodingOtherScriptReading(std::string_view bytes,
                                                                EncodingScript besides = EncodingScript::None) {
  for (const char* encoding : kSingleByteEncodings) {
    EncodingConverted read = encodingConverted(bytes, encoding);
    if (encodingReadsAsWords(read) && (besides == EncodingScript::None || encodingMainScript(read.text) != besides))
      return PageEncoding::Decoded{std::move(read.text), encoding};
  }
  return std::nullopt;
}

// Letters beyond ASCII in a reading: a Western one without them has nothing to tell it by.
bool encodingHasLettersBeyondAscii(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Character c = utf8::decode(text, at);
    at += c.size;
    if (c.codePoint >= 0x80 && encodingLetterCase(c.codePoint) != EncodingLetterCase::None) return true;
  }
  return false;
}

bool encodingIsLatin(const std::string& encoding) {
  constexpr std::string_view latin[] = {"CP1250", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-10",
                                        "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16",
                                        "CP1254", "CP1257", "CP1258", "MACINTOSH"};
  return encodingIsOneOf(encoding, latin);
}

// A few accented letters, each one Western reads as a letter its languages write most: too little for
// the detector to tell another Latin encoding by ("Voilà" as Baltic "Voilą").
bool encodingReadsAsFewWesternLetters(std::string_view bytes, const EncodingConverted& western) {
  if (encodingBytesBeyondAscii(bytes) >= kDetectorLeastEvidence) return false;
  for (std::size_t at = 0; at < western.text.size();) {
    const utf8::Character c = utf8::decode(western.text, at);
    at += c.size;
    if (c.codePoint >= 0x80 && !encodingIsOneOf(c.codePoint, kCommonWesternLetters)) return false;
  }
  return true;
}

// A word with letters only Polish writes beside ones only Czech and Slovak write ("bieżšca": Polish in
// Windows-1250 read as Latin-2, whose "š" is Windows-1250's "ą"). Bounded by the text's size.
bool encodingMixesPolishAndCzech(std::string_view text) {
  constexpr char32_t polish[] = {0x104, 0x105, 0x118, 0x119, 0x141, 0x142, 0x143, 0x144, 0x15A, 0x15B, 0x179, 0x17A, 0x17B, 0x17C};
  constexpr char32_t czech[] = {0x160, 0x161, 0x10C, 0x10D, 0x158, 0x159, 0x11A, 0x11B, 0x16E, 0x16F, 0x17D,
                                0x17E, 0x13D, 0x13E, 0x164, 0x165, 0x10E, 0x10F, 0x147, 0x148};
  bool seenPolish = false, seenCzech = false;
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Character c = utf8::decode(text, at);
    at += c.size;
    if (encodingLetterCase(c.codePoint) == EncodingLetterCase::None) {
      seenPolish = seenCzech = false;
      continue;
    }
    seenPolish = seenPolish || encodingIsOneOf(c.codePoint, polish);
    seenCzech = seenCzech || encodingIsOneOf(c.codePoint, czech);
    if (seenPolish && seenCzech) return true;
  }
  return false;
}

// The reading of the single-byte encoding the detector names. It stands, but where it is not shaped as
// words (a short text the detector could name any encoding for): then an East Asian reading that reads
// as its language, the rules for undetected text where there are few bytes beyond ASCII to tell by,
// else another single-byte reading shaped as words. A few accented letters that Western reads as its
// most written ones leave the detector no answer on another Latin encoding.
std::optional<PageEncoding::Decoded> encodingSingleByteReading(std::string_view bytes, const std::string& detected,
                                                               bool eastAsianReads) {
  if (detected.empty() || detected == PageEncoding::named("windows-1252") || detected == PageEncoding::named("gbk") ||
      encodingIsEastAsian(detected))
    return std::nullopt;
  EncodingConverted read = encodingConverted(bytes, detected);
  if (encodingIsLatin(detected) && encodingBytesBeyondAscii(bytes) < kDetectorLeastEvidence &&
      (!encodingReadsAsWords(read) ||
       encodingReadsAsFewWesternLetters(bytes, encodingConverted(bytes, PageEncoding::named("windows-1252")))))
    return std::nullopt;
  if (detected == "ISO-8859-2" && encodingMixesPolishAndCzech(read.text)) {
    EncodingConverted windows = encodingConverted(bytes, "CP1250");
    if (!encodingMixesPolishAndCzech(windows.text)) return PageEncoding::Decoded{std::move(windows.text), "CP1250"};
  }
  if (!encodingReadsAsWords(read)) {
    if (eastAsianReads || encodingBytesBeyondAscii(bytes) < kDetectorLeastEvidence) return std::nullopt;
    // A reading of another script only: one of the same script differs from it in a few letters, which
    // the detector has weighed.
    if (auto other = encodingOtherScriptReading(bytes, encodingMainScript(read.text))) return other;
  }
  return PageEncoding::Decoded{std::move(read.text), detected};
}

// How much of a reading is made of its language's common characters, as a fraction of its characters
// of that kind; 0 where it has none.
double encodingCommonShare(const EncodingCommonCharacters::Share& share) {
  return share.all == 0 ? 0.0 : static_cast<double>(share.common) / static_cast<double>(share.all);
}

// Korean saved as EUC-KR: a reading of Hangul syllables, more of them common in Korean than the GBK
// reading's characters are in Chinese (the same bytes are Han characters of GB2312 there).
bool encodingReadsAsKorean(std::string_view bytes, const EncodingConverted& korean, const EncodingConverted& gbk) {
  if (korean.broken > 0 || encodingHoldsPrivateUse(korean.text) || !encodingGbkStretchesReadAsChinese(bytes, false))
    return false;
  const auto hangul = EncodingCommonCharacters::korean(korean.text);
  if (hangul.common == 0 || hangul.all * 2 < korean.wide) return false;
  return encodingCommonShare(hangul) > encodingCommonShare(EncodingCommonCharacters::chinese(gbk.text));
}

// What a Chinese client reads text in that the detector could not tell: Korean where it reads as
// Korean better than as Chinese, Shift_JIS where it reads with kana and none of what Chinese and Korean
// make in it, GBK where it reads as Chinese, else Japanese where it reads with kana, else Big5 where it
// reads as Chinese in Big5. Told by the bytes without what breaks every reading
// alike (a stray byte, a character cut at the end), and read from all of them.
std::optional<PageEncoding::Decoded> encodingEastAsianReading(std::string_view bytes) {
  const std::string kept = encodingWithoutStrayBytes(bytes);
  const auto decoded = [bytes](const std::string& encoding) {
    return PageEncoding::Decoded{PageEncoding::toUtf8(bytes, encoding), encoding};
  };
  const std::string gbk = PageEncoding::named("gbk");
  const EncodingConverted asGbk = encodingConverted(kept, gbk);
  const std::string euckr = PageEncoding::named("euc-kr");
  if (encodingReadsAsKorean(kept, encodingConverted(kept, euckr), asGbk)) return decoded(euckr);
  const std::string shiftJis = PageEncoding::named("shift_jis");
  if (encodingReadsAsShiftJis(encodingConverted(kept, shiftJis))) return decoded(shiftJis);
  if (encodingReadsAsGbk(kept, asGbk)) return decoded(gbk);
  for (const char* label : {"euc-jp", "shift_jis"}) {
    const std::string encoding = PageEncoding::named(label);
    EncodingConverted japanese = encodingConverted(kept, encoding);
    if (japanese.broken == 0 && encodingHoldsKana(japanese.text)) return decoded(encoding);
  }
  const std::string big5 = PageEncoding::named("big5");
  EncodingConverted asBig5 = encodingConverted(kept, big5);
  if (asBig5.broken == 0 && !encodingHoldsPrivateUse(asBig5.text) && !encodingHoldsForeignLetters(asBig5.text) &&
      encodingReadsAsCommonBig5(kept) && encodingGbkStretchesReadAsChinese(kept, false))
    return decoded(big5);
  return std::nullopt;
}

// The East Asian reading of the text: what the detector names, its broken characters shown as such
// (a page cut short, a stray byte), but where another East Asian reading breaks less (or it reads
// user-defined characters) (Korean, Japanese
// and Big5 pairs read as GBK too, and its GBK as theirs); else what a Chinese client reads it in.
std::optional<PageEncoding::Decoded> encodingEastAsianAnswer(std::string_view bytes, const std::string& detected) {
  if (!encodingIsEastAsian(detected) && detected != PageEncoding::named("gbk")) return encodingEastAsianReading(bytes);
  EncodingConverted read = encodingConverted(bytes, detected);
  // User-defined characters, which no text is written in, count as broken ones (Big5 read as GBK).
  const std::size_t broken = read.broken + (encodingHoldsPrivateUse(read.text) ? 1 : 0);
  if (broken > 0) {
    if (auto other = encodingEastAsianReading(bytes);
        other && other->encoding != detected && encodingConverted(bytes, other->encoding).broken < broken)
      return other;
  }
  return PageEncoding::Decoded{std::move(read.text), detected};
}

// The single-byte encoding the detector names is of another script than Latin and reads as words.
bool encodingReadsAsOtherScript(std::string_view bytes, const std::string& detected) {
  if (detected.empty() || encodingIsLatin(detected) || encodingIsEastAsian(detected) ||
      detected == PageEncoding::named("gbk") || detected == PageEncoding::named("windows-1252"))
    return false;
  const EncodingConverted read = encodingConverted(bytes, detected);
  const EncodingScript script = encodingMainScript(read.text);
  return script != EncodingScript::Latin && script != EncodingScript::None && encodingReadsAsWords(read);
}

// An East Asian reading better than UTF-8's with breaks: kana where UTF-8 reads none, or more of its
// language's common characters.
bool encodingReadsBetterThanUtf8(const PageEncoding::Decoded& eastAsian, const std::string& utf8Text) {
  if (eastAsian.encoding == "EUC-JP" || eastAsian.encoding == "CP932")
    return encodingHoldsKana(eastAsian.text) && !encodingHoldsKana(utf8Text);
  if (eastAsian.encoding == "CP949")
    return encodingCommonShare(EncodingCommonCharacters::korean(eastAsian.text)) >
           encodingCommonShare(EncodingCommonCharacters::korean(utf8Text));
  return encodingCommonShare(EncodingCommonCharacters::chinese(eastAsian.text)) >
         encodingCommonShare(EncodingCommonCharacters::chinese(utf8Text));
}

}  // namespace

std::string PageEncoding::named(std::string_view label) {
  const auto first = std::find_if_not(label.begin(), label.end(), encodingIsSpace);
  const auto last = std::find_if_not(label.rbegin(), label.rend(), encodingIsSpace).base();
  if (first >= last) return {};
  std::string lower(first, last);
  std::transform(lower.begin(), lower.end(), lower.begin(), encodingLowerAscii);
  for (const auto& known : kEncodingLabels)
    if (known.label == lower) return known.encoding;
  return {};
}

std::string PageEncoding::detected(std::string_view bytes) {
  std::string name = EncodingDetector::guess(bytes);
  std::transform(name.begin(), name.end(), name.begin(), encodingLowerAscii);
  for (const auto& known : kDetectorNames)
    if (known.label == name) return known.encoding;
  const std::string encoding = named(name);
  return encodingIsUtf16(encoding) ? kUtf8 : encoding;
}

std::string PageEncoding::charsetParameter(std::string_view text) {
  for (std::size_t at = 0; at + 7 <= text.size(); ++at) {
    bool match = true;
    for (std::size_t i = 0; i < 7 && match; ++i) match = encodingLowerAscii(text[at + i]) == "charset"[i];
    if (!match) continue;
    std::size_t pos = at + 7;
    while (pos < text.size() && encodingIsSpace(text[pos])) ++pos;
    if (pos >= text.size() || text[pos] != '=') continue;
    ++pos;
    while (pos < text.size() && encodingIsSpace(text[pos])) ++pos;
    if (pos >= text.size()) return {};
    const char quote = text[pos];
    if (quote == '"' || quote == '\'') {
      const auto end = text.find(quote, pos + 1);
      if (end == std::string_view::npos) return {};
      return std::string(text.substr(pos + 1, end - pos - 1));
    }
    const auto end = std::find_if(text.begin() + pos, text.end(), [](char c) { return c == ';' || encodingIsSpace(c); });
    return std::string(text.begin() + pos, end);
  }
  return {};
}

PageEncoding::Decoded PageEncoding::decodePage(std::string_view bytes, std::string_view contentType) {
  if (const auto mark = encodingByteOrderMark(bytes)) return {toUtf8(bytes.substr(mark->size), mark->encoding), mark->encoding};
  std::string encoding = named(charsetParameter(contentType));
  if (encoding.empty()) encoding = EncodingPrescan(bytes).encoding();
  if (encoding.empty()) return decodeUndeclared(bytes);
  return {toUtf8(bytes, encoding), encoding};
}

PageEncoding::Decoded PageEncoding::decodeUndeclared(std::string_view bytes) {
  if (encodingIsIso2022Jp(bytes)) return {toUtf8(bytes, "ISO-2022-JP"), "ISO-2022-JP"};
  if (utf8::isValid(bytes)) return {std::string(bytes), kUtf8};
  EncodingConverted utf8 = encodingCheckedUtf8(bytes);
  // UTF-8 with a stray byte here and there stays UTF-8.
  if (utf8.broken * 4 < utf8.wide) return {std::move(utf8.text), kUtf8};
  const std::string detected = encodingWidened(encodingDetectedPastFaults(bytes), bytes);
  std::optional<Decoded> eastAsian = encodingEastAsianAnswer(bytes, detected);
  // Breaking about as often as it reads, it is still UTF-8 unless an East Asian encoding reads it
  // better: UTF-8 reads some of their pairs as letters of other scripts.
  // So it is unless the detector names an encoding of another script than Latin whose reading is shaped
  // as words (Thai pairs read as UTF-8 too).
  if (utf8.broken <= utf8.wide && !(eastAsian && encodingReadsBetterThanUtf8(*eastAsian, utf8.text)) &&
      !encodingReadsAsOtherScript(bytes, detected))
    return {std::move(utf8.text), kUtf8};
  // The detector's answer stands.
  if (eastAsian && (encodingIsEastAsian(detected) || detected == named("gbk"))) return std::move(*eastAsian);
  if (auto read = encodingSingleByteReading(bytes, detected, eastAsian.has_value())) return std::move(*read);
  // Short texts and a few Chinese words among English leave the detector naming none, or Western (its
  // answer when no language stood out): a Chinese client reads them as Chinese where they read so.
  if (eastAsian) return std::move(*eastAsian);
  // Else Western, as browsers fall back, unless it puts symbols inside words ("powiod³o"), or, where the
  // text has enough to tell by, is not shaped as words where a reading of another script is ("Ï³ñëÿ").
  EncodingConverted western = encodingConverted(bytes, named("windows-1252"));
  if (encodingHasSymbolInWord(western.text) ||
      (encodingBytesBeyondAscii(bytes) >= kDetectorLeastEvidence && encodingHasLettersBeyondAscii(western.text) &&
       !encodingReadsAsWords(western))) {
    if (auto read = encodingOtherScriptReading(bytes)) return std::move(*read);
  }
  return {std::move(western.text), named("windows-1252")};
}

std::string PageEncoding::decodeStyleSheet(std::string_view bytes, std::string_view contentType,
                                           const std::string& pageEncoding) {
  if (const auto mark = encodingByteOrderMark(bytes)) return toUtf8(bytes.substr(mark->size), mark->encoding);
  std::string encoding = named(charsetParameter(contentType));
  if (encoding.empty()) encoding = encodingOfCharsetRule(bytes);
  if (encoding.empty()) encoding = pageEncoding.empty() ? kUtf8 : pageEncoding;
  return toUtf8(bytes, encoding);
}

std::string PageEncoding::toUtf8(std::string_view bytes, const std::string& encoding) {
  return encodingConverted(bytes, encoding).text;
}

}  // namespace pf
