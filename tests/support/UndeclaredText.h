#pragma once
// Text saved the ways people save it with no word of its encoding, and what a browser shows of it:
// the same bytes must read the same in a page and in a caption file. Each has no line break.

#include <string>
#include <vector>

#include "tests/support/EncodedText.h"

namespace pf_test {

struct UndeclaredText {
  const char* what;
  std::string bytes;
  std::string text;
};

inline std::vector<UndeclaredText> undeclaredTexts() {
  const std::string fffd = "\uFFFD";
  const std::string english = "The café’s crème brûlée — “naïve” façade, déjà vu, 5 € à la carte";
  return {
      {"Latin-1", encodedAs("ISO-8859-1", "Leçon, café, naïve, déjà vu, à bientôt"),
       "Leçon, café, naïve, déjà vu, à bientôt"},
      {"Windows-1252 quotes", encodedAs("CP1252", "Leçon, café, naïve, it’s, “hello”"),
       "Leçon, café, naïve, it’s, “hello”"},
      {"Windows-1252 with a high pair", encodedAs("CP1252", "Die Größe, ÀÉ, ça ne va pas, l’été"),
       "Die Größe, ÀÉ, ça ne va pas, l’été"},
      // Mostly UTF-8: the three stray bytes break alone.
      {"English UTF-8 with stray Latin-1 bytes", english + " r\xE9sum\xE9 caf\xE9",
       english + " r" + fffd + "sum" + fffd + " caf" + fffd},
      // Fewer UTF-8 letters than stray bytes: Western, UTF-8 pairs shown as their two bytes.
      // As many stray bytes as UTF-8 letters: still mostly UTF-8.
      {"as many stray Latin-1 bytes as UTF-8 letters", "The na\xC3\xAFve r\xE9sum\xE9 of Zo\xC3\xAB",
       "The naïve r" + fffd + "sum" + fffd + " of Zoë"},
      {"a stray UTF-8 letter among Latin-1", "caf\xC3\xA9 and r\xE9sum\xE9, \xE0 bient\xF4t",
       "cafÃ© and résumé, à bientôt"},
      {"GBK", encodedAs("GBK", "中文讲义：第一章 课程简介"), "中文讲义：第一章 课程简介"},
      {"GB18030's four-byte characters", encodedAs("GB18030", "汉字𠮷与€，𠀀𠀁"), "汉字𠮷与€，𠀀𠀁"},
      {"GBK mixed with ASCII", encodedAs("GBK", "第一章 Introduction to SQL：课程简介 and notes, 2024 版"),
       "第一章 Introduction to SQL：课程简介 and notes, 2024 版"},
      {"UTF-8 Chinese with a stray byte", "第一讲概述\xA9课后练习", "第一讲概述" + fffd + "课后练习"},
      {"UTF-8 Chinese", "中文页：第一讲", "中文页：第一讲"},
      {"GBK with a byte GBK never uses", encodedAs("GBK", "课程") + "\xFF" + encodedAs("GBK", "简介"),
       "课程" + fffd + "简介"},
      // About one character in five beyond GB2312, whose second byte is often an ASCII letter.
      {"Traditional saved as GBK", encodedAs("GBK", "課程簡介與學習目標"), "課程簡介與學習目標"},
      {"a Traditional title saved as GBK", encodedAs("GBK", "資訊安全培訓：密碼與帳號管理"),
       "資訊安全培訓：密碼與帳號管理"},
      {"a Traditional cue saved as GBK", encodedAs("GBK", "請同學們在下週一之前完成作業。"),
       "請同學們在下週一之前完成作業。"},
      {"an English outline naming its teachers in GBK",
       encodedAs("GBK", "Course outline: Introduction to Networks. Teachers: 王珺, 李玥; assistants 喆堃赟."),
       "Course outline: Introduction to Networks. Teachers: 王珺, 李玥; assistants 喆堃赟."},
      // Traditional credits saved as GBK that the detector calls EUC-JP, in which they break.
      {"credits the detector takes for EUC-JP",
       encodedAs("GBK", "由 Li、Wang、Zhang、Chen、Liu、Yang、Zhao 和 Huang 等人編寫。"),
       "由 Li、Wang、Zhang、Chen、Liu、Yang、Zhao 和 Huang 等人編寫。"},
      // The detector names GBK; Chinese written against a Latin word on both sides ("编程入门" between
      // "Python" and "and") is what the rules for undetected text take for Western letters.
      {"GBK the detector names, Chinese touching Latin words",
       encodedAs("GBK", "本课程介绍Python编程入门and进阶的基本方法与数据结构。"),
       "本课程介绍Python编程入门and进阶的基本方法与数据结构。"},
      {"mostly English with a little GBK", encodedAs("GBK", "Chapter 2 — 课后练习 (answers on page 12)"),
       "Chapter 2 — 课后练习 (answers on page 12)"},
      // Too short for a detector to tell (it calls these Western or Greek): GBK, as a Chinese client reads.
      {"one GBK character", encodedAs("GBK", "课"), "课"},
      {"English and two GBK characters", encodedAs("GBK", "Unit 3: SQL 查询"), "Unit 3: SQL 查询"},
      {"Big5", encodedAs("BIG5", "繁體中文講義：第一章 課程說明，本課程將介紹雲端運算的基本概念。"),
       "繁體中文講義：第一章 課程說明，本課程將介紹雲端運算的基本概念。"},
      {"Shift_JIS", encodedAs("SHIFT_JIS", "日本語の講義：第一章 はじめに。この講座では基本を学びます。"),
       "日本語の講義：第一章 はじめに。この講座では基本を学びます。"},
      {"EUC-JP", encodedAs("EUC-JP", "日本語の講義：第一章 はじめに。この講座では基本を学びます。"),
       "日本語の講義：第一章 はじめに。この講座では基本を学びます。"},
      {"EUC-KR", encodedAs("EUC-KR", "한국어 강의: 제1장 소개. 이 과정에서는 기본 개념을 배웁니다."),
       "한국어 강의: 제1장 소개. 이 과정에서는 기본 개념을 배웁니다."},
      {"KOI8-R", encodedAs("KOI8-R", "Лекция: глава первая, введение в предмет и цели курса."),
       "Лекция: глава первая, введение в предмет и цели курса."},
      {"Windows-1251", encodedAs("CP1251", "Лекция: глава первая, введение в предмет и цели курса."),
       "Лекция: глава первая, введение в предмет и цели курса."},
      {"Windows-1250", encodedAs("CP1250", "Přednáška: první kapitola, úvod do předmětu a cíle kurzu."),
       "Přednáška: první kapitola, úvod do předmětu a cíle kurzu."},
      // The detector names Latin-2, where "ą" is a letter too ("bieżšca").
      {"Polish among Czech in Windows-1250",
       encodedAs("CP1250", "Wymagana jest bieżąca rola użytkownika. Návrh databází a jejich normalizace. "
                           "Návrh databází a jejich normalizace. Návrh databází a jejich normalizace."),
       "Wymagana jest bieżąca rola użytkownika. Návrh databází a jejich normalizace. "
       "Návrh databází a jejich normalizace. Návrh databází a jejich normalizace."},
      {"Windows-1254", encodedAs("CP1254", "Ders notları: birinci bölüm, giriş ve öğrenme hedefleri."),
       "Ders notları: birinci bölüm, giriş ve öğrenme hedefleri."},
      // Short Western text whose accented letters stand side by side, as GBK would pair them.
      {"short German", encodedAs("CP1252", "Größe: süß, Füße"), "Größe: süß, Füße"},
      {"short Portuguese", encodedAs("CP1252", "Introdução à Formação"), "Introdução à Formação"},
      // Western words that read as GBK without a break, and that a detector takes for Baltic.
      {"Western words GBK reads", encodedAs("CP1252", "Coração, élève, blåbær"), "Coração, élève, blåbær"},
      {"a few accented letters", encodedAs("CP1252", "Voilà, là où"), "Voilà, là où"},
      // Each read as GBK without a break and with a common character (ÀÉ), each turned away by one rule
      // alone: a stretch whose second bytes are all letters ("él", "èv"), and one inside a Latin word
      // ("çã" in "Ação").
      {"a word that GBK pairs with its letters", encodedAs("CP1252", "élève ÀÉ"), "élève ÀÉ"},
      {"a word that GBK reads inside", encodedAs("CP1252", "Ação ÀÉ"), "Ação ÀÉ"},
      // Czech in Latin-2 that GBK reads without a break as two rare characters, none of the common ones
      // any Chinese text has: too short to tell, so Western, as a browser shows it.
      {"a short Latin-2 word", "\xEC\xB9\xE8\xF8", "ì¹èø"},
      // Two letters GBK reads as one common character: the detector knows them for Russian.
      {"a short Windows-1251 word", encodedAs("CP1251", "Да"), "Да"},
      // Common Hangul that GBK reads as common Han characters, and the detector names nothing.
      {"a short EUC-KR greeting", encodedAs("EUC-KR", "안녕하세요"), "안녕하세요"},
      // The detector calls these Western; GBK reads the Big5 with kana among the characters.
      {"a short Big5 title", encodedAs("BIG5", "課程介紹"), "課程介紹"},
      {"two Traditional characters saved as GBK", encodedAs("GBK", "學習"), "學習"},
  };
}

}  // namespace pf_test
