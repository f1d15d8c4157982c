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
