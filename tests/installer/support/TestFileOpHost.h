#pragma once

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "installer/services/FileOpHost.h"
#include "installer/services/MyFileOp.h"
#include "installer/services/ShellOps.h"
#include "tests/support/TestPrefix.h"

namespace installer::testing {

// The file operations on a small test prefix: drives from its dosdevices,
// resources and drive sizes put in by the test, a message pump the test can hook.
class TestFileOpHost : public FileOpHost, public ShellHost {
 public:
  using UnicodeString = platform::UnicodeString;

  explicit TestFileOpHost(testing_support::TestPrefix prefix)
      : m_prefix(std::move(prefix)), m_drives(m_prefix.Drives()) {}

  testing_support::TestPrefix& Prefix() { return m_prefix; }
  void ReloadDrives() { m_drives = m_prefix.Drives(); }

  std::map<std::string, std::vector<uint8_t>> resources;
  std::map<std::filesystem::path, DriveSpace> driveSpace;
  std::map<char, int> driveTypes;
  std::function<void()> onMessages;
  // The unpacker asks it from the archive library's threads too.
  mutable std::atomic<bool> stopRequested { false };
  // Asked with each stop query when set, so that a stop comes at a moment the
  // test chooses; true sets stopRequested.
  std::function<bool()> stopWhen;
  // Called when the run, having seen its stop, removes its quick working files.
  std::function<void()> onQuickRelease;
  int messagesProcessed { 0 };
  platform::TStringList diagnosticLog;
  UnicodeString tempPath { u"C:\\temp\\" };
  // No system library unless a test puts one here.
  std::vector<std::filesystem::path> systemArchiveLibraries;

  void AddResource(std::string name, std::string_view bytes) { resources[name] = { bytes.begin(), bytes.end() }; }
  // A UTF-16LE INI file with a byte-order mark, as the maker's tools write them.
  static std::string Utf16Ini(std::string_view utf8) {
    const UnicodeString text = platform::Utf8ToUtf16(utf8);
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
      bytes += char(c & 0xFF);
      bytes += char(c >> 8);
    }
    return bytes;
  }

  // FileOpHost
  const platform::DriveMap& Drives() const override { return m_drives; }
  std::span<const uint8_t> Resource(std::u16string_view name) const override {
    const auto found = resources.find(platform::Utf16ToUtf8(platform::AsciiUpperCase(name)));
    return found == resources.end() ? std::span<const uint8_t>() : std::span<const uint8_t>(found->second);
  }
  int DriveType(char16_t letter) const override {
    const auto found = driveTypes.find(char(letter));
    return found != driveTypes.end() ? found->second : FileOpHost::DriveType(letter);
  }
  std::optional<DriveSpace> QueryDriveSpace(const std::filesystem::path& hostFolder) const override {
    const auto found = driveSpace.find(hostFolder);
    return found == driveSpace.end() ? std::optional(DriveSpace { 20000000000, 15000000000 })
                                     : std::optional(found->second);
  }
  // FileOpHost and ShellHost alike.
  FolderForms TempFolder() const override { return Forms(tempPath); }
  void ProcessMessages() override {
    ++messagesProcessed;
    if (onMessages) onMessages();
  }
  platform::TStringList& DiagnosticLog() override { return diagnosticLog; }
  bool StopRequested() const override {
    if (!stopRequested.load() && stopWhen && stopWhen()) stopRequested.store(true);
    return stopRequested.load();
  }
  void RequestStop() override { stopRequested.store(true); }
  void ReleaseQuickWorkingFiles() override {
    if (onQuickRelease) onQuickRelease();
  }
  std::vector<std::filesystem::path> SystemArchiveLibraries() const override { return systemArchiveLibraries; }

  // ShellHost
  UnicodeString WindowsFolder() const override { return u"C:\\windows"; }
  FolderForms SystemFolder() const override { return Forms(u"C:\\windows\\system32"); }
  bool FileExists(std::u16string_view path) const override;
  std::optional<UnicodeString> FileVersion(std::u16string_view path) const override;
  std::optional<UnicodeString> FileVersion(const platform::HostPath& path) const override;
  std::optional<int> RunAndWait(std::u16string_view, const std::vector<UnicodeString>&,
                                const std::function<void()>&) override {
    return std::nullopt;
  }
  std::vector<platform::ProcessInfo> Processes() const override { return processes; }
  std::vector<platform::ProcessInfo> processes;

 private:
  FolderForms Forms(const UnicodeString& windows) const {
    return { windows, windows.empty() ? std::nullopt : m_drives.ToHost(windows) };
  }

  testing_support::TestPrefix m_prefix;
  platform::DriveMap m_drives;
};

// A MyFileOp on a test host, logging on.
struct FileOpOnPrefix {
  TestFileOpHost host;
  MyFileOp fileOp;
  explicit FileOpOnPrefix(testing_support::TestPrefix prefix, SharedProgressBlocks* blocks = nullptr)
      : host(std::move(prefix)), fileOp(true, host, blocks, std::make_unique<ShellOps>(host)) {}
  std::filesystem::path Host(std::u16string_view windowsPath) {
    return fileOp.OnHost(ParsedWindowsPath(windowsPath))->Path();
  }
};

}  // namespace installer::testing
