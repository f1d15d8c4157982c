/*
 * An in-memory StartupEnvironment for unit tests. A test fills it before the code under test reads
 * it through the overrides. Folders, files, unreadable files, INI values and registry values go in
 * through chainable Add and Set methods. The executable name, arguments, resources, Windows
 * version and language id are plain public fields. Every path, INI section and INI key passes
 * through Key, so lookups ignore ASCII case and trailing backslashes. Resource names are
 * upper-cased and converted to UTF-8 before the lookup, so keys in resources must be written in
 * capitals. DebugOutput only appends to debugLines.
 */
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "installer/services/StartupEnvironment.h"
#include "platform/machine/MemoryRegistry.h"

namespace installer::testing {

// A machine held in memory: folders, files, INI values, a registry and
// resources, each put in by the test that needs it. Names compare without regard
// to ASCII case, as on Windows.
class FakeStartupEnvironment : public StartupEnvironment {
 public:
  using UnicodeString = platform::UnicodeString;
  using RegRoot = platform::RegRoot;
  using RegType = platform::RegType;

  // Public, so that tests can both seed values and read back what the code under test wrote.
  platform::MemoryRegistry registry;

  // Returned by ExeName unless a test replaces it.
  UnicodeString exeName { u"C:\\Setup\\DbInstall.exe" };
  std::vector<UnicodeString> arguments;
  // Keyed by the upper-case UTF-8 name that Resource looks up.
  std::map<std::string, std::vector<uint8_t>> resources;
  WindowsVersion version { 10, 0, 2, "" };
  uint16_t langId { 0x0409 };
  // Mutable because DebugOutput is a const override that still has to record each line.
  mutable std::vector<std::string> debugLines;

  // Machine contents.
  FakeStartupEnvironment& AddFolder(std::u16string_view path) {
    // Stored under its normalised key, so later lookups in any ASCII case still match.
    m_folders.insert(Key(path));
    return *this;
  }
  FakeStartupEnvironment& AddFile(std::u16string_view path, std::string bytes = {}) {
    // A second call for the same path replaces the earlier bytes.
    m_files[Key(path)] = std::move(bytes);
    return *this;
  }
  FakeStartupEnvironment& AddUnreadableFile(std::u16string_view path) {
    // Such a path exists for FileExists, but ReadFileBytes has no bytes for it, since it is kept
    // apart from m_files.
    m_unreadable.insert(Key(path));
    return *this;
  }
  FakeStartupEnvironment& SetIni(std::u16string_view path, std::u16string_view section, std::u16string_view key,
                                 std::u16string_view value) {
    // The three normalised parts are joined with | into one map key. Setting the same triple again
    // overwrites the value.
    m_ini[Key(path) + u"|" + Key(section) + u"|" + Key(key)] = UnicodeString(value);
    return *this;
  }
  FakeStartupEnvironment& AddKey(RegRoot root, std::u16string_view key) {
    registry.CreateKey(root, key);
    return *this;
  }
  FakeStartupEnvironment& SetText(RegRoot root, std::u16string_view key, std::u16string_view name,
                                  std::u16string_view text, RegType type = RegType::String) {
    // Text is stored as String unless the caller passes another registry type.
    registry.SetValue(root, key, name, platform::RegValue::String(text, type));
    return *this;
  }
  FakeStartupEnvironment& SetDWord(RegRoot root, std::u16string_view key, std::u16string_view name, uint32_t dword) {
    registry.SetValue(root, key, name, platform::RegValue::Dword(dword));
    return *this;
  }
  FakeStartupEnvironment& SetBinary(RegRoot root, std::u16string_view key, std::u16string_view name,
                                    std::vector<uint8_t> bytes) {
    registry.SetValue(root, key, name, platform::RegValue::Binary(std::move(bytes)));
    return *this;
  }
  FakeStartupEnvironment& SetRank(RegRoot root, std::u16string_view key, std::u16string_view folder, double rank) {
    // Stores the double's raw in-memory bytes as a binary value whose name is the folder, so a
    // reader must take the same 8 bytes back as a double.
    std::vector<uint8_t> bytes(sizeof rank);
    std::memcpy(bytes.data(), &rank, sizeof rank);
    return SetBinary(root, key, folder, std::move(bytes));
  }
  std::optional<UnicodeString> WrittenText(RegRoot root, std::u16string_view key, std::u16string_view name) const {
    const auto value = platform::ReadRegString(registry, root, key, name);
    // Gives nullopt whenever ReadRegString reports a failure, including a missing key or value.
    return value.Ok() ? std::optional(value.value) : std::nullopt;
  }

  // StartupEnvironment
  UnicodeString ExeName() const override { return exeName; }
  std::vector<UnicodeString> Arguments() const override { return arguments; }
  // Unreadable files count as existing, so code can tell a file it could not read from an absent
  // one.
  bool FileExists(std::u16string_view path) const override {
    return m_files.contains(Key(path)) || m_unreadable.contains(Key(path));
  }
  bool DirectoryExists(std::u16string_view path) const override { return m_folders.contains(Key(path)); }
  std::optional<std::vector<uint8_t>> ReadFileBytes(std::u16string_view path) const override {
    const auto found = m_files.find(Key(path));
    if (found == m_files.end()) return std::nullopt;
    // Returns a copy of the stored bytes; callers cannot change the map through it.
    return std::vector<uint8_t>(found->second.begin(), found->second.end());
  }
  std::optional<UnicodeString> ReadIniValue(std::u16string_view path, std::u16string_view section,
                                            std::u16string_view key) const override {
    const auto found = m_ini.find(Key(path) + u"|" + Key(section) + u"|" + Key(key));
    return found == m_ini.end() ? std::nullopt : std::optional(found->second);
  }
  std::span<const uint8_t> Resource(std::u16string_view name) const override {
    // Only the looked-up name is upper-cased, not the keys in resources.
    const auto found = resources.find(platform::Utf16ToUtf8(platform::AsciiUpperCase(name)));
    // A missing resource gives an empty span, not an error.
    return found == resources.end() ? std::span<const uint8_t>() : std::span<const uint8_t>(found->second);
  }
  platform::IRegistry& Registry() override { return registry; }
  WindowsVersion Version() const override { return version; }
  uint16_t UserDefaultLangId() const override { return langId; }
  void DebugOutput(std::string_view text) const override { debugLines.emplace_back(text); }

 private:
  // Upper-cases ASCII letters and drops trailing backslashes while the key is longer than 3
  // characters: u"c:\\setup\\" becomes u"C:\\SETUP", but u"C:\\" keeps its backslash.
  static UnicodeString Key(std::u16string_view text) {
    UnicodeString key = platform::AsciiUpperCase(text);
    while (key.size() > 3 && key.back() == u'\\') key.pop_back();
    // Removes at most one leading backslash, so u"\\\\srv" becomes u"\\SRV".
    if (!key.empty() && key.front() == u'\\') key.erase(0, 1);
    return key;
  }

  std::set<UnicodeString> m_folders;
  std::map<UnicodeString, std::string> m_files;
  // Kept apart from m_files, so these paths have no bytes.
  std::set<UnicodeString> m_unreadable;
  // Keyed by the joined path|section|key string built in SetIni.
  std::map<UnicodeString, UnicodeString> m_ini;
};

}  // namespace installer::testing
