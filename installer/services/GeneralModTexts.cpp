// UI text table and language choice of the configuration module.
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "installer/services/TextTable.h"

namespace installer {

using platform::UnicodeString;

UnicodeString TGeneralMod::TextById(int number) const {
  // A number outside the table gives empty text instead of failing.
  if (number < 0 || number >= texts.Count()) return {};
  return texts[number];
}

void TGeneralMod::ResetTexts() { ResetTextTable(texts); }

void TGeneralMod::LoadTexts(std::u16string_view code) {
  LoadTextSection(m_environment.Resource(u"TxtTransl"), code, texts);
}

// Every selection is cleared first, and an empty name accepts the first language whose texts load.
bool TGeneralMod::SelectLanguage(std::u16string_view name) {
  for (jezyki& language : languages) language.selected = false;
  const std::string wanted = platform::Utf16ToUtf8(platform::AsciiLowerCase(Trim(name)));
  for (jezyki& language : languages) {
    const std::string own =
        platform::Utf16ToUtf8(platform::AsciiLowerCase(platform::Utf8ToUtf16Lenient(Trim(language.name))));
    if (!wanted.empty() && own != wanted) continue;
    LoadTexts(platform::Utf8ToUtf16Lenient(language.code));
    // A language counts only when text 0 of its loaded section is nonblank; otherwise the search
    // goes on.
    if (!Trim(TextById(0)).empty()) {
      language.selected = true;
      break;
    }
  }
  // Texts are loaded again for the final choice, because the loop may have left a failed
  // language's texts in place; in mode 4 this is the Windows language.
  LoadTexts(CurrentLanguageCode());
  for (const jezyki& language : languages)
    if (language.selected) return true;
  return false;
}

UnicodeString TGeneralMod::CurrentLanguageCode() const {
  // Mode 4 uses the Windows language, else lang1; other modes use the selected language, else
  // lang0.
  if (programMode == 4) return osLanguageCode.empty() ? UnicodeString(u"lang1") : osLanguageCode;
  for (const jezyki& language : languages)
    if (language.selected) return platform::Utf8ToUtf16Lenient(language.code);
  return u"lang0";
}

}  // namespace installer
