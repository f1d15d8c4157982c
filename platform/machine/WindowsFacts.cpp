/*
 * Reads the Windows facts the installer needs from registry views, each with a fixed fallback when
 * values are missing or unusable. The version tries a named Wine setting, then the NT key, then
 * the 9x key. Folders come from single string values, and the temporary folder expands a small set
 * of %NAME% references. Drive types combine the DriveMap with Wine's drive kinds.
 */
#include "platform/machine/WindowsFacts.h"

#include <charconv>
#include <map>
#include <optional>

#include "platform/machine/DriveMap.h"

namespace platform {
namespace {

constexpr std::u16string_view kNtKey = u"Software\\Microsoft\\Windows NT\\CurrentVersion";
constexpr std::u16string_view kWindowsKey = u"Software\\Microsoft\\Windows\\CurrentVersion";

struct NamedVersion {
  const char16_t* name;
  WindowsVersionInfo version;
};

// Each row gives major, minor, build, platform id and service-pack text for one name the Wine
// setting may hold. The first row whose name matches by SameText wins.
const NamedVersion kWineVersions[] = {
  { u"win11", { 10, 0, 22000, 2, "" } },
  { u"win10", { 10, 0, 19043, 2, "" } },
  { u"win81", { 6, 3, 9600, 2, "" } },
  { u"win8", { 6, 2, 9200, 2, "" } },
  { u"win2008r2", { 6, 1, 7601, 2, "Service Pack 1" } },
  { u"win7", { 6, 1, 7601, 2, "Service Pack 1" } },
  { u"win2008", { 6, 0, 6002, 2, "Service Pack 2" } },
  { u"vista", { 6, 0, 6002, 2, "Service Pack 2" } },
  { u"win2003", { 5, 2, 3790, 2, "Service Pack 2" } },
  { u"winxp64", { 5, 2, 3790, 2, "Service Pack 2" } },
  { u"winxp", { 5, 1, 2600, 2, "Service Pack 3" } },
  { u"win2k", { 5, 0, 2195, 2, "Service Pack 4" } },
  { u"nt40", { 4, 0, 1381, 2, "Service Pack 6a" } },
  { u"winme", { 4, 90, 3000, 1, " " } },
  { u"win98", { 4, 10, 2222, 1, " A " } },
  { u"win95", { 4, 0, 950, 1, "" } },
};

// Parses the whole text, converted to UTF-8, as a decimal uint32_t; "", "10a" and numbers beyond
// uint32_t give nullopt.
std::optional<uint32_t> Number(std::u16string_view text) {
  const std::string ascii = Utf16ToUtf8(text);
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (error != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
  return value;
}

// "6.1" or "4.10.2222": major, minor and an optional build.
bool ParseDotted(std::u16string_view text, WindowsVersionInfo& version, bool withBuild) {
  // Major and minor are written only when both parse, so "6" and "6.x" give false. A build that
  // fails to parse leaves version.build as it was. Without withBuild, "6.3.9600" still gives 6 and
  // 3.
  const size_t dot = text.find(u'.');
  if (dot == std::u16string_view::npos) return false;
  std::u16string_view rest = text.substr(dot + 1);
  const size_t second = rest.find(u'.');
  const auto major = Number(text.substr(0, dot));
  const auto minor = Number(rest.substr(0, second));
  if (!major || !minor) return false;
  version.major = *major, version.minor = *minor;
  if (withBuild && second != std::u16string_view::npos)
    if (auto build = Number(rest.substr(second + 1))) version.build = *build;
  return true;
}

std::optional<WindowsVersionInfo> FromWineSetting(const IRegistry& native) {
  const auto name = ReadRegString(native, RegRoot::CurrentUser, u"Software\\Wine", u"Version");
  // A missing value or an unknown name gives nullopt, so the NT key is tried next.
  if (!name.Ok()) return std::nullopt;
  for (const NamedVersion& known : kWineVersions)
    if (SameText(known.name, name.value)) return known.version;
  return std::nullopt;
}

std::optional<WindowsVersionInfo> FromNtKey(const IRegistry& native) {
  WindowsVersionInfo version;
  const auto major = ReadRegDword(native, RegRoot::LocalMachine, kNtKey, u"CurrentMajorVersionNumber");
  const auto minor = ReadRegDword(native, RegRoot::LocalMachine, kNtKey, u"CurrentMinorVersionNumber");
  const auto dotted = ReadRegString(native, RegRoot::LocalMachine, kNtKey, u"CurrentVersion");
  // The two DWORD values are used only when both read; otherwise CurrentVersion's dotted text must
  // parse, or the NT key gives nothing.
  if (major.Ok() && minor.Ok()) {
    version.major = major.value, version.minor = minor.value;
  } else if (!dotted.Ok() || !ParseDotted(dotted.value, version, false)) {
    return std::nullopt;
  }
  const auto build = ReadRegString(native, RegRoot::LocalMachine, kNtKey, u"CurrentBuildNumber");
  // A missing or non-numeric build keeps the default build. platformId is never set here, so it
  // stays at 2.
  if (auto number = build.Ok() ? Number(build.value) : std::nullopt) version.build = *number;
  const auto servicePack = ReadRegString(native, RegRoot::LocalMachine, kNtKey, u"CSDVersion");
  version.servicePack = servicePack.Ok() ? Utf16ToUtf8(servicePack.value) : "";
  return version;
}

std::optional<WindowsVersionInfo> From9xKey(const IRegistry& native) {
  const auto dotted = ReadRegString(native, RegRoot::LocalMachine, kWindowsKey, u"VersionNumber");
  WindowsVersionInfo version;
  // Set before parsing, since ParseDotted fills only major, minor and build.
  version.platformId = 1;
  if (!dotted.Ok() || !ParseDotted(dotted.value, version, true)) return std::nullopt;
  const auto sub = ReadRegString(native, RegRoot::LocalMachine, kWindowsKey, u"SubVersionNumber");
  version.servicePack = sub.Ok() ? Utf16ToUtf8(sub.value) : "";
  return version;
}

}  // namespace

WindowsVersionInfo ReadWindowsVersion(const IRegistry& native) {
  if (auto version = FromWineSetting(native)) return *version;
  if (auto version = FromNtKey(native)) return *version;
  if (auto version = From9xKey(native)) return *version;
  // Every source failed: the default-constructed value, 10.0.19043 on platform 2.
  return WindowsVersionInfo {};
}

UnicodeString ReadSystemRoot(const IRegistry& native) {
  const auto root = ReadRegString(native, RegRoot::LocalMachine, kNtKey, u"SystemRoot");
  // An empty SystemRoot counts as missing.
  return root.Ok() && !root.value.empty() ? root.value : UnicodeString(u"C:\\windows");
}

namespace {

// Expands the %NAME% references the profile values use; nullopt when one is unknown.
std::optional<UnicodeString> ExpandProfileVariables(std::u16string_view text,
                                                    const std::map<UnicodeString, UnicodeString>& variables) {
  UnicodeString out;
  for (size_t at = 0; at < text.size();) {
    const size_t open = text.find(u'%', at);
    if (open == std::u16string_view::npos) {
      out += text.substr(at);
      break;
    }
    const size_t close = text.find(u'%', open + 1);
    if (close == std::u16string_view::npos) return std::nullopt;
    // Names are upper-cased before the lookup, so "%SystemRoot%" finds SYSTEMROOT. "%%" looks up
    // an empty name and fails, and so does a lone "%".
    const auto found = variables.find(AsciiUpperCase(text.substr(open + 1, close - open - 1)));
    if (found == variables.end()) return std::nullopt;
    out += text.substr(at, open - at);
    out += found->second;
    at = close + 1;
  }
  return out;
}

}  // namespace

UnicodeString ReadUserTempFolder(const IRegistry& native, std::u16string_view userName) {
  const UnicodeString profile = u"C:\\users\\" + UnicodeString(userName);
  const UnicodeString systemRoot = ReadSystemRoot(native);
  const std::map<UnicodeString, UnicodeString> variables = {
    { u"USERPROFILE", profile }, { u"SYSTEMDRIVE", u"C:" }, { u"SYSTEMROOT", systemRoot }, { u"WINDIR", systemRoot }
  };
  const auto temp = ReadRegString(native, RegRoot::CurrentUser, u"Environment", u"TEMP");
  // An empty TEMP, or one that fails to expand, falls through to the fallback.
  if (temp.Ok() && !temp.value.empty())
    if (auto expanded = ExpandProfileVariables(temp.value, variables)) return *expanded;
  return profile + u"\\Temp";
}

UnicodeString ReadProgramFilesDir(const IRegistry& view) {
  const auto folder = ReadRegString(view, RegRoot::LocalMachine, kWindowsKey, u"ProgramFilesDir");
  return folder.Ok() && !folder.value.empty() ? folder.value : UnicodeString(u"C:\\Program Files");
}

uint32_t DriveTypeOf(const DriveMap& drives, const IRegistry& native, char16_t letter) {
  // A letter with no root in the DriveMap gives 1 without reading the registry.
  if (!drives.DriveRoot(letter)) return 1;
  // The value name is the lower-case letter and a colon, so 'D' reads "d:". A missing value or an
  // unlisted kind gives 3.
  const UnicodeString name { char16_t(AsciiLower(letter)), u':' };
  const auto kind = ReadRegString(native, RegRoot::LocalMachine, u"Software\\Wine\\Drives", name);
  if (!kind.Ok()) return 3;
  if (SameText(kind.value, u"floppy")) return 2;
  if (SameText(kind.value, u"network")) return 4;
  if (SameText(kind.value, u"cdrom")) return 5;
  if (SameText(kind.value, u"ramdisk")) return 6;
  return 3;
}

}  // namespace platform
