/*
 * Reads the machine's special folders at construction and keeps them in public fields in both ANSI
 * and Unicode forms. File versions come from the host's reading of the FileVersion value and are
 * trimmed, then split into numbers by the version helpers, with overloads for Windows names and
 * for host paths. Programs are started through the host with an argument vector while messages are
 * pumped, and a running program is found by matching names in the host's process list.
 */
#include "installer/services/ShellOps.h"

#include <algorithm>

#include "installer/services/TextHelpers.h"
#include "installer/services/VersionText.h"

namespace installer {

using platform::UnicodeString;

// The folders are read only here; a later change needs another ReadSpecialFolders call.
ShellOps::ShellOps(ShellHost& host) : m_host(host) { ReadSpecialFolders(); }

void ShellOps::ReadSpecialFolders() {
  windowsDir = platform::Utf16ToUtf8(ExcludeTrailingPathDelimiter(m_host.WindowsFolder()));
  systemFolder = m_host.SystemFolder();
  tempFolder = m_host.TempFolder();
  systemDir = platform::Utf16ToUtf8(ExcludeTrailingPathDelimiter(systemFolder.windows));
  // Empty when the host gave no Windows form; otherwise it ends in a delimiter.
  tempPath = tempFolder.windows.empty() ? UnicodeString() : IncludeTrailingPathDelimiter(tempFolder.windows);
}

// Any value name other than FileVersion yields empty text.
ShellOps::AnsiString ShellOps::ReadVersionString(const AnsiString& fileName, const AnsiString& valueName) const {
  // Only FileVersion is kept in the machine layer's reading of a version resource.
  if (valueName != "FileVersion") return {};
  const auto text = m_host.FileVersion(platform::Utf8ToUtf16Lenient(fileName));
  return text ? Trim(platform::Utf16ToUtf8(*text)) : AnsiString();
}

UnicodeString ShellOps::ReadFileVersion(const UnicodeString& fileName) const {
  // A missing file gives empty text before any version read.
  if (!m_host.FileExists(fileName)) return {};
  return platform::Utf8ToUtf16Lenient(ReadVersionString(platform::Utf16ToUtf8(fileName), "FileVersion"));
}

UnicodeString ShellOps::ReadVersionMajorMinor(const UnicodeString& fileName, int& major, int& minor) const {
  const UnicodeString version = ReadFileVersion(fileName);
  SplitVersionMajorMinor(version, major, minor);
  return version;
}

UnicodeString ShellOps::ReadVersion4(const UnicodeString& fileName, int& a, int& b, int& c, int& d) const {
  const UnicodeString version = ReadFileVersion(fileName);
  SplitVersion4(version, a, b, c, d);
  return version;
}

UnicodeString ShellOps::FileVersionOnHost(const platform::HostPath& file) const {
  const auto text = m_host.FileVersion(file);
  return text ? Trim(*text) : UnicodeString();
}

UnicodeString ShellOps::ReadVersionMajorMinor(const platform::HostPath& file, int& major, int& minor) const {
  const UnicodeString version = FileVersionOnHost(file);
  SplitVersionMajorMinor(version, major, minor);
  return version;
}

UnicodeString ShellOps::ReadVersion4(const platform::HostPath& file, int& a, int& b, int& c, int& d) const {
  const UnicodeString version = FileVersionOnHost(file);
  SplitVersion4(version, a, b, c, d);
  return version;
}

int ShellOps::RunAndWait(const UnicodeString& program, const std::vector<UnicodeString>& arguments) {
  // A missing program gives -1 without trying to run it.
  if (!m_host.FileExists(program)) return -1;
  // The host calls back during the wait so the window keeps handling messages.
  const auto exitCode = m_host.RunAndWait(program, arguments, [this] { m_host.ProcessMessages(); });
  // A nullopt from the host, a program that could not be run or waited for, becomes -3.
  return exitCode ? *exitCode : -3;
}

// Under Wine the executable link names the loader and argv[0] the program; a
// process whose link cannot be read is still known by its other names.
bool ShellOps::FindProcessByExe(const AnsiString& exeName, bool) const {
  // Blanks around the name are dropped; the second parameter is ignored.
  const AnsiString wanted = Trim(exeName);
  const std::vector<platform::ProcessInfo> processes = m_host.Processes();
  return std::any_of(processes.begin(), processes.end(),
                     [&](const platform::ProcessInfo& process) { return platform::ProcessHasName(process, wanted); });
}

}  // namespace installer
