#include "platform/web/PageEncoding.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/Utf8.h"
#include "platform/web/PageText.h"
#include "tests/support/EncodedText.h"
#include "tests/support/UndeclaredFaults.h"
#include "tests/support/UndeclaredText.h"

namespace {

constexpr char kEncodingTestFffd[] = "\xEF\xBF\xBD";

std::string replacedAll(std::string text, const std::string& what, const std::string& with) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// The text as a browser shows it (PageText reads what the engine is handed).
std::string laidOutText(const std::string& html) {
  return pf::PageText::read(html).text;
}

// A page in each encoding, declared each way a page may declare it, reads as written; where two
// declarations disagree the byte-order mark wins, then the answer's header, then the page's <meta>.
// A page that says nothing is UTF-8, or GBK when its bytes are mostly not UTF-8. A bad byte sequence
// ("~" below) reads as replacement characters, as many as browsers count, and the rest stays.
TEST(PageEncodingTest, PagesReadInTheEncodingTheyDeclare) {
  const struct {
    const char* what;
    const char* writtenIn;  // iconv's name
    std::string text;
    std::string contentType;
    std::string head;
    std::string bom;
    std::string bad = {};  // the bytes put in place of "~"
    int replaced = 1;      // the replacement characters they read as
  } cases[] = {
      {"GB2312 by header", "GB2312", "简体中文讲义", "text/html; charset=gb2312", "", ""},
      {"GBK by meta charset", "GBK", "中文讲义：第一章", "", "<meta charset=\"gbk\">", ""},
      {"GBK by http-equiv", "GBK", "课程简介", "",
       "<meta http-equiv=Content-Type content='text/html; charset=GBK'>", ""},
      {"GB18030 by header", "GB18030", "汉字𠮷与€", "text/html;charset=\"GB18030\"", "", ""},
      {"Big5 by meta charset", "BIG5", "繁體中文講義", "", "<meta charset=big5>", ""},
      {"Big5 by http-equiv", "BIG5", "課程說明", "",
       "<META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; charset=Big5\">", ""},
      {"Shift_JIS by header", "SHIFT_JIS", "日本語の講義", "text/html; charset=Shift_JIS", "", ""},
      {"Shift_JIS by meta charset", "CP932", "第一章　はじめに", "", "<meta charset='shift_jis'>", ""},
      {"Latin-1 by header", "ISO-8859-1", "Café, déjà vu, naïve", "text/html; charset=ISO-8859-1", "", ""},
      {"Latin-1 read as browsers do, with the euro sign", "CP1252", "Œuvre à 5 €", "",
       "<meta http-equiv=content-type content='text/html;charset=latin1'>", ""},
      {"Windows-1254 by meta charset", "CP1254", "Ders notları", "", "<meta charset=windows-1254>", ""},
      {"Latin-5 read as Windows-1254", "CP1254", "Giriş", "text/html; charset=iso-8859-9", "", ""},
      {"Greek by header", "ISO-8859-7", "Μάθημα", "text/html; charset=iso-8859-7", "", ""},
      {"Windows-1255 with points by meta charset", "CP1255", "המשתמשים מעוּדדים", "",
       "<meta charset=windows-1255>", ""},
      {"Thai read as Windows-874", "CP874", "บทเรียน", "", "<meta charset=tis-620>", ""},
      {"DOS Cyrillic by meta charset", "IBM866", "Лекция", "", "<meta charset=ibm866>", ""},
      {"Mac Cyrillic by meta charset", "MAC-CYRILLIC", "Лекция", "", "<meta charset=x-mac-cyrillic>", ""},
      {"UTF-16LE by its mark", "UTF-16LE", "中文 Unicode 页", "", "", "\xFF\xFE"},
      {"UTF-16BE by its mark", "UTF-16BE", "中文 Unicode 页", "", "", "\xFE\xFF"},
      {"UTF-16 by header", "UTF-16LE", "无字节序标记", "text/html; charset=utf-16", "", ""},
      {"UTF-16BE by header", "UTF-16BE", "无字节序标记", "text/html; charset=utf-16be", "", ""},
      {"UTF-8 by its mark", "UTF-8", "中文页", "", "", "\xEF\xBB\xBF"},
      {"UTF-8 when nothing is said", "UTF-8", "中文页", "", "", ""},
      {"GBK when nothing is said", "GBK", "中文讲义：第一章 课程简介", "", "", ""},
      {"GB18030 when nothing is said", "GB18030", "汉字𠮷与€", "", "", ""},
      // Precedence and what is not a declaration.
      {"the mark before the header", "UTF-16LE", "标记优先", "text/html; charset=gbk", "", "\xFF\xFE"},
      {"the header before the meta", "GBK", "头部优先", "text/html; charset=gbk", "<meta charset=big5>", ""},
      {"an unknown header label leaves the meta", "GBK", "未知标签", "text/html; charset=x-bogus",
       "<meta charset=gbk>", ""},
      {"an unknown label reads UTF-8", "UTF-8", "未知编码", "", "<meta charset=x-bogus>", ""},
      {"a UTF-16 meta in ASCII markup reads UTF-8", "UTF-8", "八位", "", "<meta charset=utf-16>", ""},
      {"a charset in a content without http-equiv is not read", "UTF-8", "不是声明", "",
       "<meta content='text/html; charset=gbk'>", ""},
      {"nor in a named meta's content", "UTF-8", "也不是", "",
       "<meta name=keywords content='text/html; charset=big5'>", ""},
      {"a commented-out meta is not read", "GBK", "注释", "",
       "<!-- <meta charset=big5> --><meta charset=gbk>", ""},
      {"a quoted > does not end a tag", "BIG5", "引號", "",
       "<link title='a>b <meta charset=gbk>' rel=x><meta charset=big5>", ""},
      // Broken sequences.
      {"a byte GBK never uses", "GBK", "前~后", "text/html; charset=gbk", "", "", "\xFF"},
      {"a GBK lead byte before markup", "GBK", "前后~", "text/html; charset=gbk", "", "", "\x81"},
      {"an unassigned Shift_JIS byte", "CP932", "前~後", "text/html; charset=shift_jis", "", "", "\xA0"},
      {"a lone UTF-16 surrogate", "UTF-16LE", "前~后", "", "", "\xFF\xFE", std::string("\x00\xD8", 2)},
      {"broken UTF-8", "UTF-8", "前~后", "", "<meta charset=utf-8>", "", "\xE4\xB8"},
      {"a sequence above U+10FFFF after a UTF-8 mark", "UTF-8", "前~后", "", "", "\xEF\xBB\xBF",
       "\xF4\x90\x80\x80", 4},
      {"a five-byte form in declared UTF-8", "UTF-8", "前~后", "text/html; charset=utf-8", "", "",
       "\xF8\x88\x80\x80\x80", 5},
      // A stray byte that starts a GBK pair leaves a page that says nothing in UTF-8, though GBK
      // would read it without a break.
      {"a stray byte in UTF-8 that says nothing", "UTF-8", "第一讲概述~课后练习", "", "", "", "\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string html =
        "<html><head>" + c.head + "<title>t</title></head><body><p>" + c.text + "</p></body></html>";
    std::string bytes = c.bom + pf_test::encodedAs(c.writtenIn, html);
    if (!c.bad.empty()) bytes = replacedAll(bytes, pf_test::encodedAs(c.writtenIn, "~"), c.bad);
    const auto decoded = pf::PageEncoding::decodePage(bytes, c.contentType);
    EXPECT_TRUE(pf::utf8::isValid(decoded.text));
    std::string replacement;
    for (int i = 0; i < c.replaced; ++i) replacement += kEncodingTestFffd;
    EXPECT_EQ(laidOutText(decoded.text), replacedAll(c.text, "~", replacement));
  }
}

// A page that names no encoding shows what a browser shows: a Western page is not taken for GBK
// because GBK would swallow the ASCII letter after each accented one, nor a mostly UTF-8 page for
// Western because of a few stray bytes.
TEST(PageEncodingTest, UndeclaredPagesReadAsBrowsersReadThem) {
  for (const auto& c : pf_test::undeclaredTexts()) {
    const auto decoded = pf::PageEncoding::decodePage("<html><body><p>" + c.bytes + "</p></body></html>", "");
    EXPECT_EQ(laidOutText(decoded.text), c.text) << c.what;
  }
}

void expectUndeclaredPagesRead(const std::vector<pf_test::UndeclaredText>& texts) {
  for (const auto& c : texts) {
    const auto decoded = pf::PageEncoding::decodePage("<html><body><p>" + c.bytes + "</p></body></html>", "");
    EXPECT_EQ(laidOutText(decoded.text), c.text) << c.what << " (read as " << decoded.encoding << ")";
  }
}

// The detector names the encoding; a cut last character or a stray byte shows as one replacement
// character where it is, and the rest reads as written.
TEST(PageEncodingTest, EastAsianTextWithABrokenCharacterKeepsItsEncoding) {
  expectUndeclaredPagesRead(pf_test::eastAsianWithABrokenCharacter());
}

TEST(PageEncodingTest, AStrayByteLeavesTheDetectorsAnswer) {
  expectUndeclaredPagesRead(pf_test::shortEastAsianWithAStrayByte());
}

TEST(PageEncodingTest, ShortShiftJisReadsAsJapanese) {
  expectUndeclaredPagesRead(pf_test::shortShiftJisTheDetectorLeaves());
}

TEST(PageEncodingTest, HebrewPointsReadAByteACharacter) { expectUndeclaredPagesRead(pf_test::hebrewWithPoints()); }

TEST(PageEncodingTest, UkrainianReadsAsKoi8U) { expectUndeclaredPagesRead(pf_test::ukrainianInKoi8U()); }

TEST(PageEncodingTest, Latin2TheDetectorNamesStands) { expectUndeclaredPagesRead(pf_test::latin2TheDetectorNames()); }

TEST(PageEncodingTest, TheDetectorsRightAnswersStand) { expectUndeclaredPagesRead(pf_test::answersTheRulesOverrode()); }

TEST(PageEncodingTest, ShortTurkishAndBalticReadAsWindowsEncodings) {
  expectUndeclaredPagesRead(pf_test::shortTurkishAndBaltic());
}

// Only the first 1024 bytes are searched for a <meta>: one further down is too late, and the page
// reads as Western (where Latin-2's letters differ).
TEST(PageEncodingTest, AMetaPastThePrescanIsNotRead) {
  const std::string late =
      "<html><head><!--" + std::string(1100, ' ') + "--><meta charset=latin2></head><body><p>";
  const auto decoded = pf::PageEncoding::decodePage(pf_test::encodedAs("ISO-8859-2", late + "Łódź</p>"), "");
  EXPECT_EQ(decoded.encoding, "CP1252");
  EXPECT_EQ(laidOutText(decoded.text), "£ód¼");
  const auto early = pf::PageEncoding::decodePage(
      pf_test::encodedAs("ISO-8859-2", "<meta charset=latin2>" + late.substr(12) + "Łódź</p>"), "");
  EXPECT_EQ(laidOutText(early.text), "Łódź");
}

// A linked sheet is read in the encoding its mark, its answer's header or its @charset names, else
// in its page's: a selector in Chinese matches only when the sheet was read right.
TEST(PageEncodingTest, StyleSheetsReadInTheirEncoding) {
  const std::string rule = "p.中文 { margin-left: 30px }";
  const struct {
    const char* what;
    std::string bytes;
    std::string contentType;
    std::string pageEncoding;
  } cases[] = {
      {"UTF-16 by its mark", "\xFF\xFE" + pf_test::encodedAs("UTF-16LE", rule), "", "GB18030"},
      {"UTF-8 by its mark", "\xEF\xBB\xBF" + rule, "", "GB18030"},
      {"GBK by header", pf_test::encodedAs("GBK", rule), "text/css; charset=gbk", "UTF-8"},
      {"Big5 by @charset", pf_test::encodedAs("BIG5", "@charset \"big5\";\n" + rule), "", "UTF-8"},
      {"the header before @charset", pf_test::encodedAs("GBK", "@charset \"big5\";\n" + rule),
       "text/css; charset=gbk", "UTF-8"},
      {"GBK as its page", pf_test::encodedAs("GBK", rule), "", "GB18030"},
      {"UTF-8 as its page", rule, "", "UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string sheet = pf::PageEncoding::decodeStyleSheet(c.bytes, c.contentType, c.pageEncoding);
    EXPECT_NE(sheet.find(".中文"), std::string::npos) << sheet;
  }
}

}  // namespace
