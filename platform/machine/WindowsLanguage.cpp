/*
 * Maps POSIX locale names to Windows language identifiers. SplitLocale breaks a name into
 * language, country and modifier, and LangIdFromLocale scans kLocales once. During the scan it
 * keeps the first row of the language and the first modifier-less row of the country, as fallbacks
 * for when no row matches all three parts. UserDefaultLangId feeds it the first locale variable
 * the environment holds.
 */
#include "platform/machine/WindowsLanguage.h"

#include <string>

#include "platform/base/UnicodeText.h"

namespace platform {
namespace {

// A row with an empty modifier is the plain entry for its language and country; a row with a
// modifier matches only a locale that carries that modifier.
struct LocaleRow {
  const char* language;
  const char* country;  // empty: the row is matched by a modifier only
  const char* modifier;
  uint16_t langId;
};

// The first row of each language is its default. Polish, English, Czech, German,
// Russian, Hungarian, Spanish and Slovak are the installer's own languages;
// the rest are those the installer recognises and those nearby.
constexpr LocaleRow kLocales[] = {
  { "pl", "PL", "", 0x0415 },      { "en", "US", "", 0x0409 }, { "en", "GB", "", 0x0809 },
  { "en", "AU", "", 0x0C09 },      { "en", "CA", "", 0x1009 }, { "en", "NZ", "", 0x1409 },
  { "en", "IE", "", 0x1809 },      { "en", "ZA", "", 0x1C09 }, { "en", "JM", "", 0x2009 },
  { "en", "BZ", "", 0x2809 },      { "en", "TT", "", 0x2C09 }, { "en", "ZW", "", 0x3009 },
  { "en", "PH", "", 0x3409 },      { "en", "IN", "", 0x4009 }, { "en", "MY", "", 0x4409 },
  { "en", "SG", "", 0x4809 },      { "cs", "CZ", "", 0x0405 }, { "de", "DE", "", 0x0407 },
  { "de", "CH", "", 0x0807 },      { "de", "AT", "", 0x0C07 }, { "de", "LU", "", 0x1007 },
  { "de", "LI", "", 0x1407 },      { "bs", "BA", "", 0x141A }, { "ru", "RU", "", 0x0419 },
  { "ru", "MD", "", 0x0819 },      { "hr", "HR", "", 0x041A }, { "hr", "BA", "", 0x101A },
  { "hu", "HU", "", 0x040E },      { "it", "IT", "", 0x0410 }, { "it", "CH", "", 0x0810 },
  { "es", "ES", "", 0x0C0A },      { "es", "MX", "", 0x080A }, { "es", "GT", "", 0x100A },
  { "es", "CR", "", 0x140A },      { "es", "PA", "", 0x180A }, { "es", "DO", "", 0x1C0A },
  { "es", "VE", "", 0x200A },      { "es", "CO", "", 0x240A }, { "es", "PE", "", 0x280A },
  { "es", "AR", "", 0x2C0A },      { "es", "EC", "", 0x300A }, { "es", "CL", "", 0x340A },
  { "es", "UY", "", 0x380A },      { "es", "PY", "", 0x3C0A }, { "es", "BO", "", 0x400A },
  { "es", "SV", "", 0x440A },      { "es", "HN", "", 0x480A }, { "es", "NI", "", 0x4C0A },
  { "es", "PR", "", 0x500A },      { "es", "US", "", 0x540A }, { "sr", "RS", "", 0x281A },
  { "sr", "RS", "latin", 0x241A }, { "sr", "BA", "", 0x1C1A }, { "sr", "BA", "latin", 0x181A },
  { "fr", "FR", "", 0x040C },      { "fr", "BE", "", 0x080C }, { "fr", "CA", "", 0x0C0C },
  { "fr", "CH", "", 0x100C },      { "fr", "LU", "", 0x140C }, { "fr", "MC", "", 0x180C },
  { "bg", "BG", "", 0x0402 },      { "ro", "RO", "", 0x0418 }, { "sk", "SK", "", 0x041B },
  { "pt", "BR", "", 0x0416 },      { "pt", "PT", "", 0x0816 }, { "sv", "SE", "", 0x041D },
  { "sv", "FI", "", 0x081D },      { "lt", "LT", "", 0x0427 }, { "uk", "UA", "", 0x0422 },
  { "fi", "FI", "", 0x040B },      { "nl", "NL", "", 0x0413 }, { "nl", "BE", "", 0x0813 },
  { "da", "DK", "", 0x0406 },      { "nb", "NO", "", 0x0414 }, { "nn", "NO", "", 0x0814 },
  { "el", "GR", "", 0x0408 },      { "tr", "TR", "", 0x041F }, { "sl", "SI", "", 0x0424 },
  { "et", "EE", "", 0x0425 },      { "lv", "LV", "", 0x0426 }, { "ja", "JP", "", 0x0411 },
  { "ko", "KR", "", 0x0412 },      { "zh", "CN", "", 0x0804 }, { "zh", "TW", "", 0x0404 },
};

struct LocaleParts {
  std::string language;
  std::string country;
  std::string modifier;
};

// "ll_CC.charset@modifier": each part after the language is optional.
LocaleParts SplitLocale(std::string_view locale) {
  // The modifier is cut off first and the charset second, so "sr_RS.UTF-8@latin" gives "sr", "RS"
  // and "latin", while "de" alone gives only a language.
  LocaleParts parts;
  const size_t at = locale.find('@');
  if (at != std::string_view::npos) parts.modifier = locale.substr(at + 1), locale = locale.substr(0, at);
  locale = locale.substr(0, locale.find('.'));
  const size_t underscore = locale.find('_');
  parts.language = locale.substr(0, underscore);
  if (underscore != std::string_view::npos) parts.country = locale.substr(underscore + 1);
  return parts;
}

}  // namespace

std::optional<uint16_t> LangIdFromLocale(std::string_view locale) {
  const LocaleParts parts = SplitLocale(locale);
  // Checked on the language part alone, so "C.UTF-8" and "POSIX" both give 0x0409.
  if (parts.language == "C" || parts.language == "POSIX") return 0x0409;
  const LocaleRow* byLanguage = nullptr;
  const LocaleRow* byCountry = nullptr;
  for (const LocaleRow& row : kLocales) {
    if (!SameText(row.language, parts.language)) continue;
    if (byLanguage == nullptr) byLanguage = &row;
    if (!SameText(row.country, parts.country)) continue;
    // A row matching all three parts returns at once: "sr_RS@latin" gives 0x241A, and "de_CH"
    // gives 0x0807.
    if (SameText(row.modifier, parts.modifier)) return row.langId;
    // Only a modifier-less row becomes the country fallback. "sr_RS@cyrillic" finds no exact row
    // and gives 0x281A, not the latin 0x241A.
    if (byCountry == nullptr && row.modifier[0] == '\0') byCountry = &row;
  }
  if (byCountry) return byCountry->langId;
  // An unknown country falls back to the language's first row, so "en_XX" gives 0x0409.
  if (byLanguage) return byLanguage->langId;
  return std::nullopt;
}

uint16_t UserDefaultLangId(const Environment& environment) {
  for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
    // The first variable that is set decides, even when its locale is unknown. An LC_ALL naming an
    // unknown language gives 0x0409, and LANG is never looked at.
    if (auto locale = environment.Get(variable)) return LangIdFromLocale(*locale).value_or(0x0409);
  }
  return 0x0409;
}

}  // namespace platform
