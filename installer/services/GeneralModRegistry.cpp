// Installations of the maker's programs recorded in the registry.
#include <cstring>

#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/WindowsPath.h"

namespace installer {

using platform::UnicodeString;

namespace {

// This is used only for log text; any root other than LocalMachine is named HKCU.
std::u16string_view RootName(platform::RegRoot root) {
  return root == platform::RegRoot::LocalMachine ? u"HKLM" : u"HKCU";
}

using platform::RegRoot;
// Callers walk this in order, so a LocalMachine value is seen before a CurrentUser one.
constexpr RegRoot kBothRoots[] = { RegRoot::LocalMachine, RegRoot::CurrentUser };

// Builds a comparable form of a folder: it trims, applies FoldFileName, turns slashes into
// backslashes, collapses repeated backslashes and drops the trailing one, so "C:/Prog//X/" becomes
// "C:\Prog\X" apart from what FoldFileName changes.
UnicodeString NormalizedFolder(std::u16string_view folder) {
  UnicodeString result;
  for (char16_t c : platform::FoldFileName(Trim(folder))) {
    if (c == u'/') c = u'\\';
    if (c == u'\\' && !result.empty() && result.back() == u'\\') continue;
    result += c;
  }
  return ExcludeTrailingPathDelimiter(result);
}

}  // namespace

bool SameFolderText(std::u16string_view a, std::u16string_view b) { return NormalizedFolder(a) == NormalizedFolder(b); }

// When both folders exist on the host as directories, an identity check decides, so two spellings
// of one folder match; otherwise only the normalized texts are compared.
bool SameFolder(std::u16string_view a, std::u16string_view b, const std::optional<platform::HostPath>& hostA,
                const std::optional<platform::HostPath>& hostB) {
  std::error_code error;
  if (hostA && hostB && std::filesystem::is_directory(hostA->Path(), error) &&
      std::filesystem::is_directory(hostB->Path(), error))
    return platform::SameFile(hostA->Path(), hostB->Path());
  return SameFolderText(a, b);
}

// A value that is not text is skipped as if missing, with a line in the
// diagnostic log, so that one foreign value does not stop the installer.
std::optional<UnicodeString> TGeneralMod::ReadRegistryText(RegRoot root, std::u16string_view key,
                                                           std::u16string_view name) {
  const auto value = platform::ReadRegString(m_environment.Registry(), root, key, name);
  if (value.Ok()) return value.value;
  if (value.status == platform::RegReadStatus::Missing) return std::nullopt;
  diagnosticLog.Add(u"Registry value \"" + UnicodeString(name) + u"\" under " + UnicodeString(RootName(root)) + u"\\" +
                    UnicodeString(key) + u" is not text; skipped");
  return std::nullopt;
}

// A folder the registry gives for a line, taken apart once: the parse serves
// the comparison with the folders held, the check that it exists and the
// target made from it later. Nullopt when it is not taken.
std::optional<platform::WinPath> TGeneralMod::NewInstallFolder(std::u16string_view folder) const {
  // Empty text is rejected before parsing, and the folder is also dropped when any line already
  // holds it or it does not exist, so one folder is never given to two lines.
  auto parsed = folder.empty() ? std::nullopt : platform::WinPath::Parse(folder);
  if (!parsed || HoldsFolder(folder, *parsed) || !m_environment.FolderExists(*parsed)) return std::nullopt;
  return parsed;
}

// A folder is looked for on the host only when there is one to compare it
// with, and a held folder only once.
bool TGeneralMod::HoldsFolder(std::u16string_view folder, const platform::WinPath& parsed) const {
  // With no held folder there is nothing to compare, so the host lookup of the new folder is
  // skipped.
  if (currentInstallPaths.empty()) return false;
  const auto host = m_environment.OnHost(parsed);
  for (const auto& [line, held] : currentInstallPaths) {
    auto found = m_heldFoldersOnHost.find(held);
    if (found == m_heldFoldersOnHost.end()) {
      const auto heldParsed = CurrentInstallFolder(line);
      // The held folder's parsed form comes from the line's entry; a line without one caches
      // nullopt and is then compared by text only.
      found = m_heldFoldersOnHost.emplace(held, heldParsed ? m_environment.OnHost(*heldParsed) : std::nullopt).first;
    }
    if (SameFolder(held, folder, found->second, host)) return true;
  }
  return false;
}

void TGeneralMod::SetCurrentInstallFolder(EProductLine line, std::u16string_view folder, platform::WinPath parsed) {
  // Both maps change together, the text with a trailing delimiter for callers and the parsed form
  // for host lookups; an earlier entry for the line is replaced.
  currentInstallPaths[line] = IncludeTrailingPathDelimiter(folder);
  m_currentInstallFolders.insert_or_assign(line, std::move(parsed));
}

// The highest-ranked folder of the generation-2 key, else the generation-1 run-from folder.
UnicodeString TGeneralMod::ElderFolderOf(EProductLine line) {
  // Each value name under this key is taken as a folder, and its data as an 8-byte double rank.
  const UnicodeString rankedKey = ProductRegistryKey(line, 2);
  UnicodeString candidate;
  double best = 0;
  bool haveCandidate = false;
  platform::IRegistry& registry = m_environment.Registry();
  for (const UnicodeString& name : registry.ValueNames(RegRoot::CurrentUser, rankedKey)) {
    const auto value = platform::ReadRegBinary(registry, RegRoot::CurrentUser, rankedKey, name);
    // A value that cannot be read as binary of exactly sizeof(double) bytes is logged and skipped.
    if (!value.Ok() || value.value.size() != sizeof(double)) {
      diagnosticLog.Add(u"Registry value \"" + name + u"\" under HKCU\\" + rankedKey +
                        u" is not an 8-byte number; skipped");
      continue;
    }
    double rank = 0;
    // memcpy reads the rank in host byte order with no alignment needed.
    std::memcpy(&rank, value.value.data(), sizeof rank);
    // The first valid value is always taken and later ones only when strictly higher, so a tie
    // keeps the earlier name; e.g. ranks 2.0, 5.0, 5.0 pick the second name.
    if (!haveCandidate || rank > best) {
      candidate = name;
      best = rank;
      haveCandidate = true;
    }
  }
  // The winning folder is returned without an existence check; DetectInstalledProducts makes that
  // check.
  if (haveCandidate) return IncludeTrailingPathDelimiter(candidate);
  const auto runFrom = ReadRegistryText(RegRoot::CurrentUser, ProductRegistryKey(line, 1), u"runfrom");
  if (runFrom && !runFrom->empty()) return IncludeTrailingPathDelimiter(*runFrom);
  return {};
}

void TGeneralMod::DetectRegisteredInstallations(RegRoot root) {
  const UnicodeString key = InstallationsKey();
  // With no installations key under this root, nothing is detected from it.
  if (!m_environment.Registry().KeyExists(root, key)) return;
  std::map<EProductLine, UnicodeString> subkeys;
  // The first pass keeps, for each line, the nonempty subkey name stored under its product code;
  // only those lines have a PATH read in the second pass.
  for (EProductLine line : kDetectionOrder) {
    const auto subkey = ReadRegistryText(root, key, ProductCode(line));
    if (subkey && !subkey->empty()) subkeys[line] = *subkey;
  }
  for (EProductLine line : kDetectionOrder) {
    const auto subkey = subkeys.find(line);
    // A line that already has a folder, e.g. from the first root, is skipped, so LocalMachine wins
    // over CurrentUser.
    if (subkey == subkeys.end() || currentInstallPaths.contains(line)) continue;
    const auto path = ReadRegistryText(root, key + u"\\" + subkey->second, u"PATH");
    if (auto folder = path ? NewInstallFolder(*path) : std::nullopt)
      SetCurrentInstallFolder(line, *path, std::move(*folder));
  }
}

void TGeneralMod::DetectRunFromFolders() {
  for (EProductLine line : kDetectionOrder) {
    // Unlike the installations pass, there is no check for an existing entry: an existing run-from
    // folder that no line holds replaces the line's earlier folder.
    const auto runFrom = ReadRegistryText(RegRoot::CurrentUser, ProductRegistryKey(line, 0), u"runfrom");
    if (auto folder = runFrom ? NewInstallFolder(*runFrom) : std::nullopt)
      SetCurrentInstallFolder(line, *runFrom, std::move(*folder));
  }
}

bool TGeneralMod::DetectInstalledProducts() {
  elderInstallPath1.clear();
  elderInstallPath2.clear();
  elderInstallPath4.clear();
  for (EProductLine line : { 1, 2, 4 }) {
    const UnicodeString folder = ElderFolderOf(line);
    if (!folder.empty() && m_environment.DirectoryExists(folder)) elderInstallPaths[line] = folder;
  }
  // Each field copies its map entry and stays empty for a line without one.
  elderInstallPath1 = ElderInstallPath(1);
  elderInstallPath2 = ElderInstallPath(2);
  elderInstallPath4 = ElderInstallPath(4);
  // The order matters: registry installations are found before run-from folders, and each new
  // folder is compared with those already held.
  for (RegRoot root : kBothRoots) DetectRegisteredInstallations(root);
  DetectRunFromFolders();
  return true;
}

bool TGeneralMod::ReadMainPaths() {
  rootPath.clear();
  for (RegRoot root : kBothRoots) {
    // The first root that gives an accepted path ends the search, so LocalMachine wins.
    if (!rootPath.empty()) break;
    const auto path = ReadRegistryText(root, MainPathsKey(), u"RootPath");
    // A path is accepted only when it is nonblank, exists and equals the standard root folder on
    // its own drive.
    if (path && !Trim(*path).empty() && m_environment.DirectoryExists(*path) && IsStandardRootPath(*path))
      rootPath = IncludeTrailingPathDelimiter(*path);
  }
  return true;
}

bool TGeneralMod::IsStandardRootPath(std::u16string_view path) const {
  const UnicodeString drive = ExtractFileDrive(path);
  // A path with no drive part is never standard.
  if (drive.empty()) return false;
  // The standard root is the drive letter, ":\", and rootFolderName, e.g. "D:\" plus that name,
  // compared with SameFileName after trailing delimiters are removed.
  const UnicodeString standard = drive.substr(0, 1) + u":\\" + rootFolderName;
  return platform::SameFileName(ExcludeTrailingPathDelimiter(path), ExcludeTrailingPathDelimiter(standard));
}

bool TGeneralMod::SetManualsFolders() {
  manualsFolder = u"manuals";
  // The product folder depends on productLineSetting, through ProductFolderName.
  manualsProductFolder = u"Pelvorin Manuals\\" + ProductFolderName();
  return true;
}

UnicodeString TGeneralMod::CurrentInstallPath(EProductLine line) const {
  const auto found = currentInstallPaths.find(line);
  return found == currentInstallPaths.end() ? UnicodeString() : found->second;
}

std::optional<platform::WinPath> TGeneralMod::CurrentInstallFolder(EProductLine line) const {
  const auto found = m_currentInstallFolders.find(line);
  return found == m_currentInstallFolders.end() ? std::nullopt : std::optional(found->second);
}

UnicodeString TGeneralMod::ElderInstallPath(EProductLine line) const {
  const auto found = elderInstallPaths.find(line);
  return found == elderInstallPaths.end() ? UnicodeString() : found->second;
}

}  // namespace installer
