#include "installer/services/ShellOps.h"

#include "installer/services/TextHelpers.h"
#include "installer/services/VersionText.h"

namespace installer {

using platform::UnicodeString;

ShellOps::ShellOps(ShellHost& host) : m_host(host) { ReadSpecialFolders(); }

void ShellOps::ReadSpecialFolders() {
  windowsDir = platform::Utf16ToUtf8(ExcludeTrailingPathDelimiter(m_host.WindowsFolder()));
  systemDir = platform::Utf16ToUtf8(ExcludeTrailingPathDelimiter(m_host.SystemFolder()));
  const UnicodeString temp = m_host.TempFolder();
  tempPath = temp.empty() ? UnicodeString() : IncludeTrailingPathDelimiter(temp);
}

ShellOps::AnsiString ShellOps::ReadVersionString(const AnsiString& fileName, const AnsiString& valueName) const {
  // Only FileVersion is kept in the machine layer's reading of a version resource.
  if (valueName != "FileVersion") return {};
  const auto text = m_host.FileVersion(platform::Utf8ToUtf16Lenient(fileName));
  return text ? Trim(platform::Utf16ToUtf8(*text)) : AnsiString();
}

UnicodeString ShellOps::ReadFileVersion(const UnicodeString& fileName) const {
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

int ShellOps::RunAndWait(const UnicodeString& program, const std::vector<UnicodeString>& arguments) {
  if (!m_host.FileExists(program)) return -1;
  const auto exitCode = m_host.RunAndWait(program, arguments, [this] { m_host.ProcessMessages(); });
  return exitCode ? *exitCode : -3;
}

bool ShellOps::FindProcessByExe(const AnsiString& exeName, bool) const {
  const UnicodeString wanted = Trim(platform::Utf8ToUtf16Lenient(exeName));
  if (wanted.empty()) return false;
  for (const RunningProcess& process : m_host.Processes()) {
    // Under Wine the executable link names the loader, argv[0] the program; a
    // process whose link cannot be read is still known by its other names. The
    // kernel cuts the command name to 15 bytes.
    const UnicodeString comm = Trim(process.commandName);
    if (platform::SameText(Trim(process.exeName), wanted) || platform::SameText(Trim(process.argv0Name), wanted) ||
        platform::SameText(comm, wanted) ||
        (comm.size() == 15 && wanted.size() > 15 && platform::SameText(comm, std::u16string_view(wanted).substr(0, 15))))
      return true;
  }
  return false;
}

}  // namespace installer
