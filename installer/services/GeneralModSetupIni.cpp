// The optional Setup.ini beside the installer.
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "platform/machine/IniFile.h"

namespace installer {

using platform::AnsiString;
using platform::TStringList;
using platform::UnicodeString;

namespace {

// UTF-8 or UTF-16 with a byte-order mark, else UTF-8 (the system code page);
// nullopt for bytes that do not decode.
std::optional<UnicodeString> DecodeText(const std::vector<uint8_t>& bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Either UTF-16 mark is accepted, but an odd byte count cannot be UTF-16, so it is rejected.
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
    return text.size() % 2 == 0 ? std::optional(platform::DecodeTextFile(bytes)) : std::nullopt;
  // A UTF-8 mark is stripped; text with no mark must also be valid UTF-8.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!platform::IsValidUtf8(text)) return std::nullopt;
  return platform::Utf8ToUtf16(text);
}

// A section runs from its header to the first later line holding "[" before "]";
// without a header the search starts at the first line. Nothing when no end follows.
std::vector<UnicodeString> SectionLines(const TStringList& lines, std::u16string_view header) {
  const int start = lines.IndexOf(header);
  for (int end = start + 1; end < lines.Count(); ++end) {
    const size_t open = lines[end].find(u'['), close = lines[end].find(u']');
    // A line ends the section only when it has '[' before ']', so a stray "]" or "][" does not end
    // it.
    if (open == UnicodeString::npos || close == UnicodeString::npos || open >= close) continue;
    std::vector<UnicodeString> section;
    for (int i = start + 1; i < end; ++i)
      if (!lines[i].empty()) section.push_back(lines[i]);
    return section;
  }
  return {};
}

std::vector<UnicodeString> SplitAtPercent(std::u16string_view line) {
  std::vector<UnicodeString> parts;
  size_t start = 0;
  // Every '%' splits, so "a%b%c" gives three parts and "a%%b" gives "a", "", "b"; the text after
  // the last '%' is always added, so a line without '%' gives one part.
  for (size_t at = line.find(u'%'); at != std::u16string_view::npos; at = line.find(u'%', start)) {
    parts.emplace_back(line.substr(start, at - start));
    start = at + 1;
  }
  parts.emplace_back(line.substr(start));
  return parts;
}

// Fields typed AnsiString receive UTF-8 text.
AnsiString Ansi(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

}  // namespace

bool TGeneralMod::ReadSetupIni() {
  languages.clear();
  cdsNumber = 0;
  const UnicodeString path = SetupIniPath();
  // False here and after a failed decode: the caller cannot tell a missing file from an unreadable
  // one.
  if (!m_environment.FileExists(path)) return false;
  // A file that cannot be read or decoded counts as absent.
  const auto bytes = m_environment.ReadFileBytes(path);
  const auto text = bytes ? DecodeText(*bytes) : std::nullopt;
  if (!text) {
    diagnosticLog.Add(u"Setup.ini cannot be read; it is ignored");
    return false;
  }
  TStringList lines;
  lines.SetText(*text);
  // An empty file yields one default language, lang0, already selected, with its folder under
  // exeFolder.
  if (lines.Empty()) {
    languages.push_back({ "POLSKI", "0", Ansi(exeFolder + u"wersje_jezykowe\\lang0"), "lang0", true });
    return true;
  }
  ReadSetupIniLines(lines);
  return true;
}

void TGeneralMod::ReadSetupIniLines(const TStringList& lines) {
  ReadLanguageLines(SectionLines(lines, u"[JEZYKI]"));
  for (const UnicodeString& line : SectionLines(lines, u"[ICAD]")) {
    const auto parts = SplitAtPercent(line);
    // The third part names a prototype folder under exeFolder, kept only when it exists and
    // otherwise left empty.
    if (parts.size() < 3) continue;
    const UnicodeString prototypes = exeFolder + u"prototypy\\" + parts[2];
    allowedPrograms.push_back(
        { Ansi(parts[0]), Ansi(parts[1]), m_environment.DirectoryExists(prototypes) ? Ansi(prototypes) : "" });
  }
  for (const UnicodeString& line : SectionLines(lines, u"[WERSJE]")) {
    const auto parts = SplitAtPercent(line);
    if (parts.size() < 2) continue;
    const UnicodeString key = platform::AsciiUpperCase(parts[0]);
    // The match is by substring on the uppercased key, so "CAD-BRIS-PRO" is stored under CAD-BRIS,
    // and a key holding several known words sets each of them.
    for (std::u16string_view known : { u"CAD-BRIS", u"RENDER", u"WYCENA", u"AGD" })
      if (key.find(known) != UnicodeString::npos) versionTexts[UnicodeString(known)] = parts[1];
  }
  // Each nonempty line overwrites the name, so the last line wins.
  for (const UnicodeString& line : SectionLines(lines, u"[NAME]")) setupName = line;
  for (const UnicodeString& line : SectionLines(lines, u"[WYCENA]")) {
    const auto parts = SplitAtPercent(line);
    // Only lines for the current platformName count, so DetectSystem must run first; the last
    // matching line wins, and a missing file clears both pricing fields.
    if (parts.size() < 3 || parts[0] != platformName) continue;
    const bool present = m_environment.FileExists(exeFolder + parts[1]);
    pricingFile = present ? exeFolder + parts[1] : UnicodeString();
    pricingText = present ? parts[2] : UnicodeString();
  }
  // The last line wins, and text that is not a number gives 0.
  for (const UnicodeString& line : SectionLines(lines, u"[CDSNUMBER]")) cdsNumber = StrToIntDef(line, 0);
}

// "name%file%code" lines; a FORCELANG line ends the list and keeps only the
// language whose code it names, when there is one.
void TGeneralMod::ReadLanguageLines(const std::vector<UnicodeString>& section) {
  for (const UnicodeString& line : section) {
    // Only languages listed above the FORCELANG line can be forced.
    if (line.find(u"FORCELANG") != UnicodeString::npos) return ForceLanguage(line);
    // Lines without '%' are ignored.
    if (line.find(u'%') != UnicodeString::npos) languages.push_back(LanguageOfLine(line));
  }
}

TGeneralMod::jezyki TGeneralMod::LanguageOfLine(std::u16string_view line) const {
  const size_t first = line.find(u'%');
  const size_t second = line.find(u'%', first + 1);
  const std::u16string_view name = line.substr(0, first);
  const std::u16string_view filePart =
      second == std::u16string_view::npos ? line.substr(first + 1) : line.substr(first + 1, second - first - 1);
  // With one '%', the file and the code are both the text after it, and an empty code falls back
  // to the name; e.g. "Polski%p.txt%lang0" gives file "p.txt" and code "lang0", while "English%en"
  // gives "en" for both.
  std::u16string_view code = second == std::u16string_view::npos ? line.substr(first + 1) : line.substr(second + 1);
  if (code.empty()) code = name;
  const UnicodeString file = exeFolder + UnicodeString(filePart);
  const UnicodeString folder = exeFolder + u"wersje_jezykowe\\" + UnicodeString(code);
  return { Ansi(name), m_environment.FileExists(file) ? AnsiString() : Ansi(file),
           m_environment.DirectoryExists(folder) ? Ansi(folder) : AnsiString(), Ansi(code), false };
}

void TGeneralMod::ForceLanguage(std::u16string_view line) {
  const size_t equals = line.find(u'=');
  // The code is the trimmed text after '='; a line without '=' gives an empty code.
  const AnsiString forced = Ansi(Trim(equals == std::u16string_view::npos ? u"" : line.substr(equals + 1)));
  for (const jezyki& language : languages) {
    if (language.code != forced) continue;
    jezyki chosen = language;
    chosen.selected = true;
    // All other languages are dropped and the kept one is marked selected; when no code matches,
    // the list stays as it was.
    languages = { chosen };
    return;
  }
}

bool TGeneralMod::ReadSetupIcadKeys() {
  // Defaults are set before any check, so they hold even when the file is absent.
  setupDir = u"Setup_icad";
  dot4Version = u"6.6";
  exePathSetting.clear();
  const UnicodeString path = SetupIniPath();
  // An unreadable file also gives false, so no key is read from it.
  if (!m_environment.FileExists(path) || !m_environment.ReadFileBytes(path)) return false;
  auto read = [&](std::u16string_view section, std::u16string_view key, const UnicodeString& fallback) {
    const auto value = m_environment.ReadIniValue(path, section, key);
    // Both a read value and the fallback are trimmed.
    return Trim(value ? *value : fallback);
  };
  setupDir = read(u"ICADINST", u"SETUPDIR", setupDir);
  dot4Version = read(u"ICADVERDEF", u"DOT4VER", dot4Version);
  const UnicodeString lineCode = read(u"INFOPROD", u"LINE", u"");
  exePathSetting = read(u"INFOPROD", u"EXEPATH", exePathSetting);
  // A missing or unknown LINE code gives 0.
  productLineSetting = ProductLineFromCode(lineCode);
  return true;
}

}  // namespace installer
