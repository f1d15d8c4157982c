/*
 * Compares user texts with an ICU collator for the locale taken from the environment, and changes
 * the case of UTF-16 text. A TCollator opens two collators for one locale, one at secondary and
 * one at tertiary strength, and Compare picks one by caseSensitive. CollationLocale reduces
 * LC_ALL, LC_COLLATE or LANG to a bare locale name. UserCollator builds one collator from the
 * start-up environment on its first call, and CompareUserText goes through it. Whole-text case
 * functions retry ICU once with the length it asks for; simple mappings change characters in place
 * only where the unit count stays the same.
 */
#include "platform/base/Collation.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstdlib>
#include <limits>

#include "platform/base/Exceptions.h"

namespace platform {

namespace {

UCollator* OpenCollator(const std::string& locale, UCollationStrength strength) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open(locale.c_str(), &status);
  // If the second collator fails to open, the first, already built member is destroyed as the
  // exception leaves the constructor.
  if (U_FAILURE(status) || !collator)
    throw Exception("No collation for the locale \"" + locale + "\": " + u_errorName(status));
  ucol_setStrength(collator, strength);
  return collator;
}

int32_t LengthOf(std::u16string_view text) {
  // ICU takes int32_t lengths, so a longer view throws instead of being passed a wrong length.
  if (text.size() > size_t(std::numeric_limits<int32_t>::max())) throw EConvertError("Text too long to compare");
  return int32_t(text.size());
}

int Sign(UCollationResult result) { return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0; }

}  // namespace

void TCollator::TClose::operator()(UCollator* collator) const { ucol_close(collator); }

TCollator::TCollator(const std::string& locale)
    : m_withoutCase(OpenCollator(locale, UCOL_SECONDARY)), m_withCase(OpenCollator(locale, UCOL_TERTIARY)) {}

TCollator::~TCollator() = default;

int TCollator::Compare(std::u16string_view a, std::u16string_view b, bool caseSensitive) const {
  UCollator* collator = caseSensitive ? m_withCase.get() : m_withoutCase.get();
  const int order = Sign(ucol_strcoll(collator, a.data(), LengthOf(a), b.data(), LengthOf(b)));
  // Nonzero results and every case-insensitive result return as they are; only a tertiary tie goes
  // on to the code-unit order.
  if (order != 0 || !caseSensitive) return order;
  // Texts that collate alike but are not the same still need one order.
  const int units = a.compare(b);
  return units < 0 ? -1 : units > 0 ? 1 : 0;
}

std::string CollationLocale(const Environment& environment) {
  // Get reads an empty value as unset, so an empty LC_ALL falls through to LC_COLLATE; with none
  // of the three set, the locale is "".
  std::string locale =
      environment.Get("LC_ALL").value_or(environment.Get("LC_COLLATE").value_or(environment.Get("LANG").value_or("")));
  // With neither '.' nor '@' present, find_first_of gives npos and the whole name is kept:
  // "de_DE@euro" gives "de_DE".
  locale = locale.substr(0, locale.find_first_of(".@"));
  return locale == "C" || locale == "POSIX" ? std::string() : locale;
}

const TCollator& UserCollator() {
  // A function-local static: the locale comes from the start-up snapshot, and if the constructor
  // throws, the next call tries again.
  static const TCollator collator(CollationLocale(Environment::AtStartUp()));
  return collator;
}

int CompareUserText(std::u16string_view a, std::u16string_view b, bool caseSensitive) {
  return UserCollator().Compare(a, b, caseSensitive);
}

namespace {

// Runs one of ICU's whole-text case functions, growing the buffer once when
// the result is longer than the text.
template <class Convert>
UnicodeString ConvertWhole(std::u16string_view text, const char* what, Convert convert) {
  UnicodeString out(text.size(), u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = convert(out.data(), LengthOf(out), text.data(), LengthOf(text), &status);
    // On overflow ICU returns the length it needs. For example, "ß" starts with room 1, the first
    // call asks for 2, and the second call writes "SS".
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(size_t(length));
      continue;
    }
    if (U_FAILURE(status)) throw EConvertError(std::string("Cannot ") + what + " text: " + u_errorName(status));
    // This also shrinks the buffer when the result is shorter than the text.
    out.resize(size_t(length));
    return out;
  }
  throw EConvertError(std::string("Cannot ") + what + " text");
}

}  // namespace

UnicodeString UnicodeUpperCase(std::u16string_view text) {
  return ConvertWhole(text, "upper-case",
                      [](UChar* to, int32_t room, const UChar* from, int32_t length, UErrorCode* status) {
                        // The empty locale string selects the root rules, so the result does not
                        // depend on the user's locale.
                        return u_strToUpper(to, room, from, length, "", status);
                      });
}

UnicodeString FoldCase(std::u16string_view text) {
  return ConvertWhole(text, "fold the case of",
                      [](UChar* to, int32_t room, const UChar* from, int32_t length, UErrorCode* status) {
                        return u_strFoldCase(to, room, from, length, U_FOLD_CASE_DEFAULT, status);
                      });
}

namespace {

// A character whose mapping would take another number of units keeps its case.
UnicodeString MapEachCharacter(std::u16string_view text, UChar32 (*map)(UChar32)) {
  UnicodeString mapped(text);
  for (size_t i = 0; i < mapped.size();) {
    UChar32 c = 0;
    const size_t start = i;
    // U16_NEXT moves i past one code point, one or two units, and returns a lone surrogate as
    // itself.
    U16_NEXT(mapped.data(), i, mapped.size(), c);
    const UChar32 to = map(c);
    if (to == c || U16_LENGTH(to) != int(i - start) || U_IS_SURROGATE(c)) continue;
    size_t at = start;
    // The unit-count test above makes `to` fill exactly the units just read, since this write has
    // no bounds check.
    U16_APPEND_UNSAFE(mapped.data(), at, to);
  }
  return mapped;
}

}  // namespace

UnicodeString SimpleUpperCase(std::u16string_view text) { return MapEachCharacter(text, u_toupper); }

UnicodeString SimpleLowerCase(std::u16string_view text) { return MapEachCharacter(text, u_tolower); }

}  // namespace platform
