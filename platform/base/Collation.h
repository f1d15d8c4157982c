#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Environment.h"
#include "platform/base/UnicodeText.h"

struct UCollator;

namespace platform {

// The locale-aware comparison of user texts (string lists, their sorting and
// searching), by the collation of one locale. Names of the system (classes,
// properties, identifiers) do not come here: they fold A-Z only.
class TCollator {
 public:
  // A locale such as "pl_PL" or "pl"; empty for the root collation. A locale
  // without a collation of its own uses its parent's, down to the root.
  explicit TCollator(const std::string& locale);
  ~TCollator();
  TCollator(const TCollator&) = delete;
  TCollator& operator=(const TCollator&) = delete;

  // Negative, zero or positive. Without case, letters that differ in case
  // only are equal (accents still count); with case, equal means the same
  // code units, and texts that collate alike are ordered by code unit.
  int Compare(std::u16string_view a, std::u16string_view b, bool caseSensitive) const;

 private:
  struct TClose {
    void operator()(UCollator* collator) const;
  };
  std::unique_ptr<UCollator, TClose> m_withoutCase;  // secondary strength
  std::unique_ptr<UCollator, TClose> m_withCase;     // tertiary strength
};

// The collation locale of the user's environment: LC_ALL, else LC_COLLATE,
// else LANG, the first that is set and not empty, without its code set and
// modifier ("pl_PL.UTF-8" gives "pl_PL"); empty (the root) for none, "C" and
// "POSIX".
std::string CollationLocale(const Environment& environment);

// The collator of the user's environment as the program found it at start
// (Environment::AtStartUp), made on first use.
const TCollator& UserCollator();
// UserCollator().Compare.
int CompareUserText(std::u16string_view a, std::u16string_view b, bool caseSensitive);

// Full Unicode upper-casing, the same in every locale ("straße" gives "STRASSE").
UnicodeString UnicodeUpperCase(std::u16string_view text);
// Full Unicode case folding, for matching texts without regard to case
// ("Żaba" and "ŻABA" give "żaba", "Straße" gives "strasse").
UnicodeString FoldCase(std::u16string_view text);
// One-to-one case mapping of each character ("ß" stays "ß"), so the text keeps
// its length and every offset into it stays valid; lone surrogates stay too.
UnicodeString SimpleUpperCase(std::u16string_view text);
UnicodeString SimpleLowerCase(std::u16string_view text);

}  // namespace platform
