#pragma once

// Ordinary text for the memo benchmarks: lines of mixed length, about 60
// characters on average and seldom over 130, each numbered; one line in
// eight starts with a tab and one in eight has one between columns; one in
// ten is Polish, one in ten Cyrillic and one in ten Greek. Line i is the
// same whatever the lines around it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/UnicodeText.h"

namespace memo_bench_text {

// A number that looks random, from the line's index (splitmix64).
inline uint64_t Mixed(uint64_t i) {
  uint64_t z = i + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

inline constexpr std::u16string_view kEnglish[] = { u"the",     u"memo",     u"holds",  u"a",       u"long",
                                                    u"text",    u"of",       u"lines",  u"typed",   u"over",
                                                    u"and",     u"again",    u"with",   u"words",   u"numbers,",
                                                    u"install", u"database", u"folder", u"drawing", u"catalogue." };
inline constexpr std::u16string_view kPolish[] = { u"zażółć", u"gęślą",  u"jaźń",   u"łódź",   u"książka",
                                                   u"wiersz", u"pamięć", u"tekst,", u"źródło", u"ściągnij." };
inline constexpr std::u16string_view kCyrillic[] = { u"строка", u"текст", u"память",  u"длинный", u"файл",
                                                     u"папка",  u"база",  u"данных,", u"чертёж",  u"установка." };
inline constexpr std::u16string_view kGreek[] = { u"γραμμή",  u"κείμενο", u"μνήμη",      u"μακρύ",  u"αρχείο",
                                                  u"φάκελος", u"βάση",    u"δεδομένων,", u"σχέδιο", u"εγκατάσταση." };

// Text of other scripts, in lines of the same lengths, numbers and tabs:
// Chinese and Japanese, Vietnamese written with combining marks, Arabic, and
// ordinary lines of which one in three holds emoji (alone, with a skin tone,
// joined into a family, a flag, a heart with its emoji selector).
enum class Script { Ordinary, ChineseJapanese, CombiningMarks, Arabic, EmojiInAThird };
inline constexpr Script kScripts[] = { Script::Ordinary, Script::ChineseJapanese, Script::CombiningMarks,
                                       Script::Arabic, Script::EmojiInAThird };
inline const char* ScriptName(Script script) {
  switch (script) {
    case Script::Ordinary: return "ordinary";
    case Script::ChineseJapanese: return "Chinese and Japanese";
    case Script::CombiningMarks: return "combining marks";
    case Script::Arabic: return "Arabic";
    case Script::EmojiInAThird: return "emoji in a third of lines";
  }
  return "";
}

inline constexpr std::u16string_view kChineseJapanese[] = { u"数据库",     u"文件夹",   u"安装程序", u"目录",
                                                            u"图纸，",     u"カタログ", u"ファイル", u"データ",
                                                            u"フォルダー", u"設定。" };
inline constexpr std::u16string_view kVietnameseDecomposed[] = {
  u"tie\u0302\u0301ng", u"Vie\u0323\u0302t", u"ngu\u031Bo\u031B\u0300i", u"co\u031B\u0309", u"du\u031B\u0303",
  u"lie\u0323\u0302u,", u"tha\u0300nh",      u"pho\u0302\u0301",         u"ca\u0300i",      u"đa\u0323\u0306t."
};
inline constexpr std::u16string_view kArabic[] = { u"قاعدة",    u"البيانات", u"مجلد", u"ملف", u"تثبيت",
                                                   u"الكتالوج", u"رسم",      u"نص،",  u"سطر", u"ذاكرة." };
inline constexpr std::u16string_view kEmoji[] = { u"\U0001F600", u"\U0001F44D\U0001F3FD",
                                                  u"\U0001F468\u200D\U0001F469\u200D\U0001F467",
                                                  u"\U0001F1F5\U0001F1F1", u"\u2764\uFE0F" };

inline std::u16string OrdinaryLine(int i);

inline std::u16string ScriptLine(int i, Script script) {
  if (script == Script::Ordinary) return OrdinaryLine(i);
  if (script == Script::EmojiInAThird) {
    std::u16string line = OrdinaryLine(i);
    if (Mixed(uint64_t(i) ^ 0xE0E0) % 3 != 0) return line;
    const uint64_t r = Mixed(uint64_t(i) + 77);
    const size_t at = line.find(u' ', size_t(r % (line.size() + 1)));
    line.insert(at == std::u16string::npos ? line.size() : at,
                std::u16string(u" ") + std::u16string(kEmoji[r % std::size(kEmoji)]));
    return line;
  }
  const std::span<const std::u16string_view> words =
      script == Script::ChineseJapanese  ? std::span<const std::u16string_view>(kChineseJapanese)
      : script == Script::CombiningMarks ? std::span<const std::u16string_view>(kVietnameseDecomposed)
                                         : std::span<const std::u16string_view>(kArabic);
  // The ordinary line's length in units, its words of this script instead.
  const std::u16string ordinary = OrdinaryLine(i);
  const size_t tab = ordinary.find(u'\t');
  std::u16string line = tab == 0 ? u"\t" : u"";
  line += platform::FromAscii(std::to_string(i));
  const std::u16string_view separator = script == Script::ChineseJapanese ? u"" : u" ";
  uint64_t r = Mixed(uint64_t(i) * 3 + 1);
  // Ideographs are about twice as wide as letters: half as many.
  const size_t length = script == Script::ChineseJapanese ? ordinary.size() / 2 : ordinary.size();
  while (line.size() < length) {
    line += tab != std::u16string::npos && tab > 0 && line.size() >= tab && line.find(u'\t') == std::u16string::npos
                ? std::u16string_view(u"\t")
                : separator;
    line += words[size_t(Mixed(r++) % words.size())];
  }
  return line;
}

inline std::u16string OrdinaryLine(int i) {
  uint64_t r = Mixed(uint64_t(i));
  const auto take = [&r](uint64_t n) {
    const uint64_t v = r % n;
    r /= n;
    return v;
  };
  const uint64_t kind = take(10);
  const std::span<const std::u16string_view> words = kind == 0   ? std::span<const std::u16string_view>(kPolish)
                                                     : kind == 1 ? std::span<const std::u16string_view>(kCyrillic)
                                                     : kind == 2 ? std::span<const std::u16string_view>(kGreek)
                                                                 : std::span<const std::u16string_view>(kEnglish);
  const uint64_t tab = take(8);
  // Three parts added: most lines near the middle, few near either end.
  const size_t length = size_t(4 + take(37) + take(37) + take(37));
  std::u16string line = tab == 0 ? u"\t" : u"";
  line += platform::FromAscii(std::to_string(i));
  const size_t column = length / 3;
  while (line.size() < length) {
    line += tab == 1 && line.size() >= column && line.find(u'\t') == std::u16string::npos ? u"\t" : u" ";
    line += words[size_t(Mixed(r++) % words.size())];
  }
  return line;
}

}  // namespace memo_bench_text
