#pragma once

#include <memory>
#include <vector>

#include "platform/base/Environment.h"
#include "scene/core/TComponent.h"
#include "scene/core/TvgWideStringList.h"

namespace scene {

// A form's translation tables: the base texts and one table per language,
// stored in the form ("ResourcesBin") or in a file beside the program. It
// activates the selected language when loaded and whenever Lang changes.
class TvgLang : public TComponent {
 public:
  explicit TvgLang(TComponent* owner);
  ~TvgLang() override;

  const UnicodeString& GetLang() const { return m_lang; }
  // "en", the language of the base texts, resets; another name activates its table.
  void SetLang(const UnicodeString& lang);
  bool GetAutoSelect() const { return m_autoSelect; }
  void SetAutoSelect(bool value) { m_autoSelect = value; }
  const UnicodeString& GetFileName() const { return m_fileName; }
  void SetFileName(const UnicodeString& value) { m_fileName = value; }
  bool GetStoreInForm() const { return m_storeInForm; }
  void SetStoreInForm(bool value) { m_storeInForm = value; }

  TvgWideStringList& BaseTexts() { return m_baseTexts; }
  // Language names (compared without case), each with its table as the object.
  TvgWideStringList& Resources() { return m_resources; }
  // Adds an empty table unless the language is there already.
  void AddLang(const UnicodeString& name);
  // The language's table, or nullptr.
  TvgWideStringList* GetLangStr(const UnicodeString& name) const;

  // Appends the file's languages. A missing file reads nothing; a corrupt one
  // throws EReadError and changes nothing.
  void LoadFromFile(const std::filesystem::path& hostPath);
  // Throws what creating or writing the file throws.
  void SaveToFile(const std::filesystem::path& hostPath) const;
  // The same bytes as the file holds; LoadFromStream reads all bytes left.
  void LoadFromStream(platform::TStream& stream);
  void SaveToStream(platform::TStream& stream) const;

  void DefineProperties(TFiler& filer) override;
  void Loaded() override;

 private:
  TvgWideStringList* AppendLang(const UnicodeString& name);

  UnicodeString m_lang;
  bool m_autoSelect { true };
  UnicodeString m_fileName;
  bool m_storeInForm { true };
  TvgWideStringList m_baseTexts;
  TvgWideStringList m_resources;
  std::vector<std::unique_ptr<TvgWideStringList>> m_tables;  // the objects of m_resources
};

// The first two letters, in lower case, of the user's language ("de" for a
// German locale; "en" for the C locale).
UnicodeString UserLanguageAbbreviation(const platform::Environment& environment);
// The user's language of the process, from its environment as the program
// found it at start (Environment::AtStartUp).
const UnicodeString& UserLanguage();

// Declares and registers TvgLang (toolkit start-up).
void RegisterLangClasses();

}  // namespace scene
