#include "installer/services/MachineStartupEnvironment.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "installer/services/TextHelpers.h"
#include "platform/machine/IniFile.h"

namespace installer {

using platform::UnicodeString;
namespace fs = std::filesystem;

namespace {

// Wine's prefix for host paths no drive reaches.
constexpr std::u16string_view kUnixPathPrefix = u"\\\\?\\unix";

// Wine's Windows form of a host path that no drive reaches: "\\?\unix\home\...".
std::optional<UnicodeString> UnixPathForm(const platform::HostPath& host) {
  const std::string text = host.Path().string();
  // Relative paths, text that is not UTF-8 and any path already holding a backslash are refused,
  // since after the swap below a backslash would read as a separator.
  if (!host.Path().is_absolute() || !platform::IsValidUtf8(text) || text.find('\\') != std::string::npos)
    return std::nullopt;
  UnicodeString form = UnicodeString(kUnixPathPrefix) + platform::Utf8ToUtf16(text);
  std::replace(form.begin(), form.end(), u'/', u'\\');
  return form;
}

bool IsFolder(const std::optional<platform::HostPath>& host) {
  std::error_code error;
  // False for nullopt and for any error while checking.
  return host && fs::is_directory(host->Path(), error);
}

}  // namespace

MachineStartupEnvironment::MachineStartupEnvironment(const platform::Environment& environment,
                                                     platform::Machine& machine, std::vector<UnicodeString> arguments)
    : m_machine(machine),
      m_drives(machine.Drives()),
      m_arguments(std::move(arguments)),
      m_debug(environment.Get("DBINSTALL_DEBUG").has_value()) {
  const auto host = machine.ExecutableHostPath();
  // Without a host path, ExeName and the folder stay empty and ResolvedOnHost uses only the
  // drives.
  if (!host) return;
  const auto windows = machine.ExecutablePath();
  // The drive-mapped form wins; the unix form is used only when no drive reaches the program.
  const auto form = windows ? windows : UnixPathForm(*host);
  if (!form) return;
  m_exeName = *form;
  // For "C:\Setup\setup.exe" this is "C:\Setup\", the trailing backslash that ResolvedOnHost's
  // prefix test relies on.
  m_exeFolder = IncludeTrailingPathDelimiter(ExtractFilePath(m_exeName));
  m_exeHostFolder = host->Parent();
  // ShownPath rewrites paths only when this is false.
  m_exeFolderHasDrive = windows.has_value();
}

std::optional<platform::HostPath> MachineStartupEnvironment::ResolvedOnHost(std::u16string_view path) const {
  if (!m_exeFolder.empty() && path.starts_with(m_exeFolder))
    return platform::DriveMap::ResolveBelow(m_exeHostFolder, path.substr(m_exeFolder.size()));
  return m_drives.ToHost(path);
}

std::optional<platform::HostPath> MachineStartupEnvironment::PathOnHost(std::u16string_view path) const {
  // Only this entry point trims blanks; FileExists, ReadFileBytes and the others take the text as
  // given.
  return ResolvedOnHost(Trim(path));
}

UnicodeString MachineStartupEnvironment::ShownPath(std::u16string_view path) const {
  // A path with a drive form, or outside the program's folder, is shown unchanged.
  if (m_exeFolderHasDrive || m_exeFolder.empty() || !path.starts_with(m_exeFolder)) return UnicodeString(path);
  UnicodeString below(path.substr(m_exeFolder.size()));
  std::replace(below.begin(), below.end(), u'\\', u'/');
  // Example: "data\a.ini" below host folder "/home/u" is shown as "/home/u/data/a.ini".
  return platform::Utf8ToUtf16Lenient(m_exeHostFolder.Path().string()) + u"/" + below;
}

bool MachineStartupEnvironment::FileExists(std::u16string_view path) const {
  const auto host = ResolvedOnHost(path);
  std::error_code error;
  return host && fs::is_regular_file(host->Path(), error);
}

bool MachineStartupEnvironment::DirectoryExists(std::u16string_view path) const {
  return IsFolder(ResolvedOnHost(path));
}

// A path taken apart names a drive, so it is found through the drives; they
// reach the program's own folder too where it lies on one.
std::optional<platform::HostPath> MachineStartupEnvironment::OnHost(const platform::WinPath& path) const {
  return m_drives.ToHost(path);
}

bool MachineStartupEnvironment::FolderExists(const platform::WinPath& path) const { return IsFolder(OnHost(path)); }

std::optional<std::vector<uint8_t>> MachineStartupEnvironment::ReadFileBytes(std::u16string_view path) const {
  const auto host = ResolvedOnHost(path);
  std::error_code error;
  // On error, file_size with an error_code yields the largest uintmax_t, so an unreadable size
  // also fails the kMaxFileSize limit.
  if (!host || !fs::is_regular_file(host->Path(), error) ||
      fs::file_size(host->Path(), error) > platform::TIniFile::kMaxFileSize)
    return std::nullopt;
  std::ifstream file(host->Path(), std::ios::binary);
  if (!file) return std::nullopt;
  // The whole file is read at once; only a stream fault, not end of file, is treated as failure.
  std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(file), {} };
  if (file.bad()) return std::nullopt;
  return bytes;
}

std::optional<UnicodeString> MachineStartupEnvironment::ReadIniValue(std::u16string_view path,
                                                                     std::u16string_view section,
                                                                     std::u16string_view key) const {
  const auto host = ResolvedOnHost(path);
  if (!host) return std::nullopt;
  // A missing section or key stays nullopt.
  return platform::TIniFile(host->Path()).Value(section, key);
}

std::span<const uint8_t> MachineStartupEnvironment::Resource(std::u16string_view name) const {
  const auto found = m_machine.Resources().Find(name);
  return found ? *found : std::span<const uint8_t>();
}

StartupEnvironment::WindowsVersion MachineStartupEnvironment::Version() const {
  const platform::WindowsVersionInfo info = m_machine.Version();
  // Major and minor are narrowed to int; the platform id and service pack are passed as they are.
  return { int(info.major), int(info.minor), info.platformId, info.servicePack };
}

uint16_t MachineStartupEnvironment::UserDefaultLangId() const { return m_machine.UserLangId(); }

void MachineStartupEnvironment::DebugOutput(std::string_view text) const {
  // "%.*s" prints exactly text.size() bytes, so `text` need not be null-terminated; each call
  // writes one line to stderr.
  if (m_debug) std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
}

}  // namespace installer
