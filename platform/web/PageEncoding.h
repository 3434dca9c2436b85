#pragma once
// The encoding a page or a style sheet is written in, found the way browsers find it, and its bytes
// converted to UTF-8 for the parser: lectures exported by office tools come in GBK, Big5, Shift_JIS,
// Latin-1 or UTF-16 as often as in UTF-8. Labels are the ones browsers know; an unknown label counts
// as none. Conversion is glibc's iconv (UTF-8 is checked by our own reader, Windows-1255 and -1258 a
// byte a character by iconv's table of each byte, as browsers read them); a byte sequence the
// encoding does not allow becomes U+FFFD and the text after it is kept. Any thread.

#include <string>
#include <string_view>

namespace pf {

class PageEncoding {
 public:
  static constexpr char kUtf8[] = "UTF-8";

  struct Decoded {
    std::string text;
    // The encoding read, as named to iconv.
    std::string encoding;
  };

  // A page: a byte-order mark first, then the charset of the answer's Content-Type, then a <meta
  // charset> or <meta http-equiv="Content-Type"> in its first 1024 bytes; else as decodeUndeclared() reads it.
  static Decoded decodePage(std::string_view bytes, std::string_view contentType);
  // A style sheet: a byte-order mark, the answer's charset, an @charset rule at its start, else the
  // encoding of the page that links it.
  static std::string decodeStyleSheet(std::string_view bytes, std::string_view contentType,
                                      const std::string& pageEncoding);

  // Text that names no encoding: ISO-2022-JP by its escapes; UTF-8 where it reads as UTF-8 but for a
  // stray byte here and there (unless an East Asian encoding reads it with more of its language's
  // common characters, or the detector names one of another script that reads as words); else what
  // the detector names (an East Asian encoding it names for the text without a stray byte or a cut last
  // character, where those leave it none), as browsers read that label (the Windows encoding of an ISO
  // one's letters where bytes it reads as controls appear, KOI8-U where Ukrainian letters do), a broken
  // character shown as U+FFFD where it is. Its single-byte answer yields where its reading is not
  // shaped as words: to an East Asian reading of the text's language, to the rules below on a short
  // text, else to a reading of another script shaped as words. Where it names none (or Western, its
  // answer when no language stood out): Korean, Japanese, GBK or Big5 where the text reads as that
  // language, as a Chinese client reads; else Windows-1252, or the first single-byte encoding of
  // another script whose reading is shaped as words where Western puts symbols inside words.
  static Decoded decodeUndeclared(std::string_view bytes);
  // The encoding browsers read for the detector's answer on the bytes (UTF-8 for any Unicode one); ""
  // where it gives none, or names one no browser reads.
  static std::string detected(std::string_view bytes);
  // The encoding a label names (case and surrounding blanks ignored); "" when none is known.
  static std::string named(std::string_view label);
  // The label of a "charset=" parameter, as in a Content-Type or a <meta> content; "" when none.
  static std::string charsetParameter(std::string_view text);
  // The bytes, written in the encoding (as named() gives it), as UTF-8.
  static std::string toUtf8(std::string_view bytes, const std::string& encoding);
};

}  // namespace pf
