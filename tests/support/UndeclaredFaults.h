#pragma once
// Short real text saved with no word of its encoding that a page and a caption file once read wrong,
// a table for each way they did, and the text as written (U+FFFD where a character is broken). Each
// has no line break.

#include <string>
#include <vector>

#include "tests/support/EncodedText.h"
#include "tests/support/UndeclaredText.h"

namespace pf_test {

// The text in the encoding, its last character cut after its first byte.
inline std::string encodedCutShort(const char* encoding, const std::string& text, const std::string& last) {
  return encodedAs(encoding, text) + encodedAs(encoding, last).substr(0, 1);
}

// East Asian text with one broken character, a partly saved file's last one or a stray byte: one
// replacement character there, the rest as written.
inline std::vector<UndeclaredText> eastAsianWithABrokenCharacter() {
  const std::string fffd = "\uFFFD";
  const std::string japanese = "この講座では、データベースの基本的な設計と正規化について学びます";
  const std::string chinese = "本课程介绍数据库的基本设计方法，以及如何编写高效的查询语句";
  const std::string traditional = "本課程介紹資料庫的基本設計方法，以及如何撰寫有效率的查詢語句";
  const std::string korean = "이 강좌에서는 데이터베이스의 기본 설계와 정규화에 대해 배웁니다";
  const auto stray = [](const char* encoding, const std::string& before, const std::string& after) {
    return encodedAs(encoding, before) + "\xFF" + encodedAs(encoding, after);
  };
  return {
      {"Shift_JIS cut short", encodedCutShort("CP932", japanese, "。"), japanese + fffd},
      {"EUC-JP cut short", encodedCutShort("EUC-JP", japanese, "。"), japanese + fffd},
      {"GBK cut short", encodedCutShort("GBK", chinese, "。"), chinese + fffd},
      {"Big5 cut short", encodedCutShort("BIG5", traditional, "。"), traditional + fffd},
      {"EUC-KR cut short", encodedCutShort("EUC-KR", korean, "다"), korean + fffd},
      {"Shift_JIS with a stray byte", stray("CP932", "この講座では、", "データベースの基本を学びます。"),
       "この講座では、" + fffd + "データベースの基本を学びます。"},
      {"EUC-JP with a stray byte", stray("EUC-JP", "この講座では、", "データベースの基本を学びます。"),
       "この講座では、" + fffd + "データベースの基本を学びます。"},
      {"Big5 with a stray byte", stray("BIG5", "本課程介紹資料庫的", "基本設計方法。"),
       "本課程介紹資料庫的" + fffd + "基本設計方法。"},
      {"EUC-KR with a stray byte", stray("EUC-KR", "이 강좌에서는 데이터베이스의 ", "기본 설계를 배웁니다."),
       "이 강좌에서는 데이터베이스의 " + fffd + "기본 설계를 배웁니다."},
      // Its escapes and no byte beyond ASCII, back in ASCII at the end.
      {"ISO-2022-JP", encodedAs("ISO-2022-JP", japanese) + "\x1B(B", japanese},
  };
}

// Short Japanese and Korean with a stray byte: the detector drops an encoding at the first byte that
// encoding does not allow, so it names none for these, where it names theirs for the rest of the bytes;
// and ISO-2022-JP, whose one stray byte in a short text was more than its one in 64 bytes.
inline std::vector<UndeclaredText> shortEastAsianWithAStrayByte() {
  const std::string fffd = "\uFFFD";
  const auto stray = [](const char* encoding, const std::string& before, const std::string& after) {
    return encodedAs(encoding, before) + "\xFF" + encodedAs(encoding, after);
  };
  return {
      {"short Shift_JIS", stray("CP932", "認証トーク", "ン操作エラー"), "認証トーク" + fffd + "ン操作エラー"},
      {"short EUC-JP", stray("EUC-JP", "この署名を", "承認しますか？"), "この署名を" + fffd + "承認しますか？"},
      {"short EUC-KR", stray("EUC-KR", "포함된 ", "컴포넌트"), "포함된 " + fffd + "컴포넌트"},
      // Its escapes, and the stray byte between them.
      {"short ISO-2022-JP", stray("ISO-2022-JP", "メールが", "あります。") + "\x1B(B",
       "メールが" + fffd + "あります。"},
  };
}

// Short Japanese saved as Shift_JIS that the detector names nothing for: GBK reads every Shift_JIS pair,
// its kana as rare characters ("DNS偺愝掕"), where Shift_JIS reads them as kana.
inline std::vector<UndeclaredText> shortShiftJisTheDetectorLeaves() {
  return {
      {"a setting", encodedAs("CP932", "DNSの設定を破棄"), "DNSの設定を破棄"},
      {"a note in brackets", encodedAs("CP932", "(説明なし)"), "(説明なし)"},
  };
}

// Hebrew written with its points, a byte a character as browsers read it: glibc's converter joins a vav
// and its dagesh into one presentation form ("וּ" as U+FB35), and holds a text's last letter back for
// the points that may follow it.
inline std::vector<UndeclaredText> hebrewWithPoints() {
  return {
      {"a vav with a dagesh", encodedAs("CP1255", "המשתמשים מעוּדדים לשלם כסף אמיתי"),
       "המשתמשים מעוּדדים לשלם כסף אמיתי"},
      {"points, and a letter last", encodedAs("CP1255", "הֶגְוֵן כהה"), "הֶגְוֵן כהה"},
  };
}

// Ukrainian saved as KOI8-U, whose і, ї, є and ґ KOI8-R reads as box drawing.
inline std::vector<UndeclaredText> ukrainianInKoi8U() {
  const std::vector<std::string> texts = {
      "Увійти до системи, щоб переглянути курси та завдання.",
      "Оберіть файл для завантаження і натисніть кнопку.",
      "Її відповідь збережено; ґрунтовні пояснення є у розділі.",
  };
  std::vector<UndeclaredText> out;
  for (const auto& text : texts) out.push_back({"KOI8-U", encodedAs("KOI8-U", text), text});
  return out;
}

// Central European saved as Latin-2, which the detector names, where Windows-1250 reads "š" as "ą" and
// "ž" as "ľ".
inline std::vector<UndeclaredText> latin2TheDetectorNames() {
  const std::vector<std::string> texts = {
      "Seznam všech používaných předmětů a jejich vyučujících.",
      "Soubor nelze uložit, protože disk je plný nebo chybí oprávnění.",
      "Popis svih korištenih datoteka i njihovih vlasnika: šifra, ključ, žig.",
  };
  std::vector<UndeclaredText> out;
  for (const auto& text : texts) out.push_back({"Latin-2", encodedAs("ISO-8859-2", text), text});
  return out;
}

// What the detector names right that was read otherwise: Bulgarian with a Latin "i" among its
// Cyrillic words, and short Chinese lines.
inline std::vector<UndeclaredText> answersTheRulesOverrode() {
  return {
      {"Bulgarian in ISO-8859-5 with a Latin i",
       encodedAs("ISO-8859-5", "... Готово ... Грешка! iд iч i Изтеглянето i инсталирането приключиха успешно."),
       "... Готово ... Грешка! iд iч i Изтеглянето i инсталирането приключиха успешно."},
      {"Bulgarian in ISO-8859-5", encodedAs("ISO-8859-5", "Файлът е запазен i може да бъде отворен отново."),
       "Файлът е запазен i може да бъде отворен отново."},
      {"a short GBK line", encodedAs("GBK", "正在下载软件包列表"), "正在下载软件包列表"},
      {"a short GBK line with a colon", encodedAs("GBK", "无法打开文件：权限不足"), "无法打开文件：权限不足"},
  };
}

// Short Turkish the detector names Latin-5 (Windows-1254 in browsers), and Baltic text whose „quotes“
// only Windows-1257 has.
inline std::vector<UndeclaredText> shortTurkishAndBaltic() {
  return {
      {"short Turkish", encodedAs("CP1254", "Bir doğru rol gerekiyor"), "Bir doğru rol gerekiyor"},
      {"a short Turkish heading", encodedAs("CP1254", "İSİM chage - kullanıcı"), "İSİM chage - kullanıcı"},
      {"Turkish", encodedAs("CP1254", "Şifrenizi girin ve oturum açmak için düğmeye basın."),
       "Şifrenizi girin ve oturum açmak için düğmeye basın."},
      {"Lithuanian with quotes", encodedAs("CP1257", "Spauskite „Įrašyti“, kad išsaugotumėte pakeitimus."),
       "Spauskite „Įrašyti“, kad išsaugotumėte pakeitimus."},
      {"Latvian with quotes", encodedAs("CP1257", "Nospiediet „Saglabāt“, lai saglabātu izmaiņas."),
       "Nospiediet „Saglabāt“, lai saglabātu izmaiņas."},
      {"short Lithuanian", encodedAs("CP1257", "Mišrūs virtualūs paketai"), "Mišrūs virtualūs paketai"},
  };
}

}  // namespace pf_test
