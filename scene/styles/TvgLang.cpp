/*
 * Keeps translation tables by language name and applies the chosen one to the base texts.
 * m_resources is a case-insensitive list mapping each name to a table owned by m_tables. The
 * binary form holds the base text, a language count, then a name and table text for each language,
 * with every count a little-endian 32-bit value and every text UTF-16 units. That form is read
 * from a file or stream, or streamed with the form through DefineProperties. Loaded then reads
 * FileName, picks the user's language when AutoSelect is set, and applies the table of Lang.
 */
#include "scene/styles/TvgLang.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/base/Exceptions.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TFiler.h"
#include "scene/styles/LanguageTables.h"

namespace scene {

namespace {

// The parsed bytes of a language file, kept apart until all of it has read well.
struct TLangData {
  // The base texts as one text, split into lines by SetTextStr.
  WideString BaseText;
  std::vector<std::pair<WideString, WideString>> Languages;  // name, table text
};

// Reads the little-endian counts and UTF-16 texts of a language file, checking
// every count against the bytes that are left before it is used.
class TLangReader {
 public:
  explicit TLangReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

  TLangData Read() {
    TLangData data;
    data.BaseText = ReadText();
    const int32_t languages = ReadCount();
    // Each language takes at least its two counts.
    if (uint64_t(languages) > Left() / 8) Fail("more languages than the data can hold");
    // The count is already bounded by the bytes left over eight, so this reservation cannot exceed
    // what the data can hold.
    data.Languages.reserve(size_t(languages));
    for (int32_t i = 0; i < languages; ++i) {
      WideString name = ReadText();
      WideString table = ReadText();
      data.Languages.emplace_back(std::move(name), std::move(table));
    }
    return data;
  }

 private:
  // Every advance of m_position is checked against Left() first, so this never wraps.
  size_t Left() const { return m_bytes.size() - m_position; }

  int32_t ReadCount() {
    if (Left() < 4) Fail("the data ends inside a count");
    const uint8_t* p = m_bytes.data() + m_position;
    m_position += 4;
    // Low byte first: bytes 01 00 00 00 give 1, and FF FF FF FF gives -1, which is refused below.
    const int32_t count = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    if (count < 0) Fail("a negative count");
    return count;
  }

  WideString ReadText() {
    const int32_t units = ReadCount();
    // Dividing Left() rather than doubling units avoids overflow; with 5 bytes left at most 2
    // units fit.
    if (uint64_t(units) > Left() / 2) Fail("a text runs past the end of the data");
    WideString text(size_t(units), u'\0');
    const uint8_t* p = m_bytes.data() + m_position;
    // Bytes 34 12 give the unit 0x1234.
    for (int32_t i = 0; i < units; ++i) text[size_t(i)] = char16_t(p[2 * i] | p[2 * i + 1] << 8);
    m_position += size_t(units) * 2;
    return text;
  }

  [[noreturn]] static void Fail(const char* what) {
    throw platform::EReadError(std::string("Corrupt language table: ") + what);
  }

  std::span<const uint8_t> m_bytes;
  size_t m_position { 0 };
};

void WriteCount(platform::TStream& stream, size_t count) {
  // A count above the int32 maximum would be read back as negative and refused, so writing stops
  // here instead.
  if (count > size_t(std::numeric_limits<int32_t>::max())) throw platform::EWriteError("Language table too large");
  const uint32_t value = uint32_t(count);
  const uint8_t bytes[4] = { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24) };
  stream.WriteBuffer(bytes, 4);
}

void WriteText(platform::TStream& stream, std::u16string_view text) {
  WriteCount(stream, text.size());
  std::vector<uint8_t> bytes(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = uint8_t(text[i]);
    bytes[2 * i + 1] = uint8_t(text[i] >> 8);
  }
  stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

// The program's file name without its folder ("prog.exe").
std::string ProgramFileName() {
  std::error_code error;
  // Relies on the Linux /proc file system; any failure gives an empty name, and Loaded then skips
  // the file.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.filename().string();
}

}  // namespace

TvgLang::TvgLang(TComponent* owner) : TComponent(owner) { m_resources.SetCaseSensitive(false); }

TvgLang::~TvgLang() = default;

void TvgLang::SetLang(const UnicodeString& lang) {
  m_lang = lang;
  // While loading only the name is kept; Loaded applies it once the other properties are in.
  if (IsLoading()) return;
  // "en" stands for the base texts themselves, which ResetLang restores.
  if (lang == u"en") ResetLang();
  else LoadLangFromStrings(GetLangStr(lang));
}

void TvgLang::AddLang(const UnicodeString& name) {
  if (m_resources.IndexOf(name) < 0) AppendLang(name);
}

TvgWideStringList* TvgLang::GetLangStr(const UnicodeString& name) const {
  const int index = m_resources.IndexOf(name);
  return index < 0 ? nullptr : static_cast<TvgWideStringList*>(m_resources.GetObject(index));
}

TvgWideStringList* TvgLang::AppendLang(const UnicodeString& name) {
  // m_tables owns each table; m_resources holds only a pointer to it beside the name, so a table
  // lives as long as this component.
  m_tables.push_back(NewTranslationTable());
  TvgWideStringList* table = m_tables.back().get();
  m_resources.AddObject(name, table);
  return table;
}

void TvgLang::LoadFromFile(const std::filesystem::path& hostPath) {
  std::error_code error;
  // A missing path or one that is not a regular file is ignored, leaving every table unchanged.
  if (!std::filesystem::is_regular_file(hostPath, error)) return;
  platform::TMemoryStream stream;
  stream.LoadFromFile(hostPath);
  LoadFromStream(stream);
}

void TvgLang::SaveToFile(const std::filesystem::path& hostPath) const {
  platform::TMemoryStream stream;
  SaveToStream(stream);
  stream.SaveToFile(hostPath);
}

void TvgLang::LoadFromStream(platform::TStream& stream) {
  const std::vector<uint8_t> bytes = stream.ReadBytes();
  // The whole stream is parsed before anything changes: a corrupt one throws EReadError and leaves
  // the base texts and tables as they were.
  TLangData data = TLangReader(bytes).Read();
  m_baseTexts.SetTextStr(data.BaseText);
  // Tables are appended to those already present; nothing is cleared first.
  for (auto& [name, text] : data.Languages) AppendLang(name)->SetTextStr(text);
}

void TvgLang::SaveToStream(platform::TStream& stream) const {
  WriteText(stream, m_baseTexts.GetTextStr());
  WriteCount(stream, size_t(m_resources.GetCount()));
  for (int i = 0; i < m_resources.GetCount(); ++i) {
    WriteText(stream, m_resources.Get(i));
    const auto* table = static_cast<const TvgWideStringList*>(m_resources.GetObject(i));
    WriteText(stream, table ? table->GetTextStr() : WideString());
  }
}

void TvgLang::DefineProperties(TFiler& filer) {
  TComponent::DefineProperties(filer);
  filer.DefineBinaryProperty(
      u"ResourcesBin", [this](platform::TStream& stream) { LoadFromStream(stream); },
      [this](platform::TStream& stream) { SaveToStream(stream); }, m_storeInForm && m_resources.GetCount() > 0);
}

void TvgLang::Loaded() {
  TComponent::Loaded();
  if (!m_fileName.empty()) {
    const std::string programName = ProgramFileName();
    // The file name is joined to the program's own name with no folder, so a program "prog" with
    // FileName ".lng" reads "prog.lng" relative to the current directory.
    if (!programName.empty()) LoadFromFile(programName + platform::Utf16ToUtf8(m_fileName));
  }
  // AutoSelect overrides any Lang read from the stream.
  if (m_autoSelect) m_lang = UserLanguage();
  if (!m_lang.empty()) LoadLangFromStrings(GetLangStr(m_lang));
}

UnicodeString UserLanguageAbbreviation(const platform::Environment& environment) {
  // The locale variables in the order the C library weighs them.
  for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
    const std::optional<std::string> value = environment.Get(name);
    if (!value) continue;
    const std::string_view locale(*value);
    // "C.UTF-8" gives "en", while "de_DE.UTF-8" passes to the next check and gives "de".
    if (locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return u"en";
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // "PT_br" gives "pt"; a value not starting with two letters, such as "1x", falls through to
    // the next variable.
    if (locale.size() >= 2 && isLetter(locale[0]) && isLetter(locale[1]))
      return platform::AsciiLowerCase(platform::FromAscii(locale.substr(0, 2)));
  }
  return u"en";
}

const UnicodeString& UserLanguage() {
  // Computed once from the start-up environment; later changes to the variables are not seen.
  static const UnicodeString language = UserLanguageAbbreviation(platform::Environment::AtStartUp());
  return language;
}

void RegisterLangClasses() {
  Classes()
      .Class<TvgLang, TComponent>(u"TvgLang")
      .Prop(u"Lang", &TvgLang::GetLang, &TvgLang::SetLang)
      .Prop(u"AutoSelect", &TvgLang::GetAutoSelect, &TvgLang::SetAutoSelect)
      .Default(true)
      .Prop(u"FileName", &TvgLang::GetFileName, &TvgLang::SetFileName)
      .Prop(u"StoreInForm", &TvgLang::GetStoreInForm, &TvgLang::SetStoreInForm)
      .Default(true);
  RegisterClasses<TvgLang>();
}

}  // namespace scene
