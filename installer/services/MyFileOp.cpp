/*
 * Carries out the installer's file operations on Windows paths. Each text path is parsed once with
 * ParsedWindowsPath, mapped to a host path through the host's drive map, and acted on in the host
 * file system. Most operations also have an overload for a host path the caller already holds.
 * Renames and deletes refuse empty, root, "." or ".." and wildcard names; successful ones are
 * recorded in opsLog, while failures go to textLog only when logging is on. Listings, copies and
 * empty-folder removal call the host's ProcessMessages so the application keeps handling its
 * messages. Shared progress is forwarded only when blocks were given.
 */
#include "installer/services/MyFileOp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "installer/services/HostFiles.h"
#include "installer/services/SharedProgressBlocks.h"
#include "installer/services/TextHelpers.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/SafeFiles.h"
#include "platform/machine/FolderListing.h"
#include "platform/machine/LockedFolder.h"
#include "platform/machine/WindowsPath.h"

namespace installer {

using platform::AnsiString;
using platform::UnicodeString;
namespace fs = std::filesystem;

namespace {

// Bytes per read while copying; messages are processed once per block after the first.
constexpr size_t kCopyBlock = 16384;

UnicodeString Wide(const AnsiString& text) { return platform::Utf8ToUtf16Lenient(text); }
AnsiString Narrow(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

AnsiString TimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char text[16];
  // "HH:MM:SS" needs 9 bytes with its terminator, well inside the buffer.
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// Paths whose deletion would reach far beyond what a caller can mean: nothing,
// a drive root, "." or "..", or a name holding a wildcard. `parsed` is the
// path as ParsedWindowsPath takes it.
bool IsUnsafeToDelete(std::u16string_view path, const std::optional<platform::WinPath>& parsed) {
  const UnicodeString trimmed = Trim(path);
  // A parsed path with no names is a bare drive root such as "C:\"; unparsable text is refused
  // too.
  if (trimmed.empty() || !parsed || parsed->Names().empty()) return true;
  // A wildcard anywhere in the path refuses it, not only in the last name.
  if (trimmed.find_first_of(u"*?") != UnicodeString::npos) return true;
  // The trailing delimiter is dropped first, so "C:\Data\..\" yields ".." and is refused.
  const UnicodeString name = ExtractFileName(ExcludeTrailingPathDelimiter(trimmed));
  return name == u"." || name == u"..";
}

}  // namespace

MyFileOp::MyFileOp(bool logging, FileOpHost& host, SharedProgressBlocks* sharedProgress,
                   std::unique_ptr<ShellOps> shell)
    : loggingEnabled(logging), m_host(host), m_sharedProgress(sharedProgress) {
  CheckSystemVersion();
  driveLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  shellOps = std::move(shell);
}

MyFileOp::~MyFileOp() {
  // The exit-time cleanup is destroyed first; the extraction folder is then removed here directly.
  m_extractionCleanup.reset();
  RemoveExtractionTempDir();
}

std::optional<platform::WinPath> ParsedWindowsPath(std::u16string_view text) {
  return platform::WinPath::Parse(Trim(text));
}

std::optional<platform::HostPath> MyFileOp::OnHost(const platform::WinPath& windowsPath) const {
  return m_host.Drives().ToHost(windowsPath);
}

std::optional<platform::HostPath> MyFileOp::OnHost(const std::optional<platform::WinPath>& windowsPath) const {
  return windowsPath ? OnHost(*windowsPath) : std::nullopt;
}

void MyFileOp::Log(const AnsiString& text) {
  // With logging off nothing is kept; otherwise each line reads "HH:MM:SS: text".
  if (loggingEnabled) textLog.Add(Wide(TimeOfDay()) + u": " + Wide(text));
}

int MyFileOp::LogOperation(const AnsiString& source, const AnsiString& target, int kind) {
  opsLog.push_back({ source, target, kind, TimeOfDay() });
  // Gives the new count, which is the 1-based position of this entry.
  return int(opsLog.size());
}

// The machine layer stands for a supported system on every host.
void MyFileOp::CheckSystemVersion() { systemSupported = true; }

bool MyFileOp::RenamePath(AnsiString from, AnsiString to) {
  // Trailing delimiters are dropped, so "C:\A\" renames the folder "C:\A" itself, and the target's
  // parent comes from the remaining text.
  const UnicodeString source = ExcludeTrailingPathDelimiter(Wide(from));
  const UnicodeString target = ExcludeTrailingPathDelimiter(Wide(to));
  const auto hostSource = OnHost(ParsedWindowsPath(source));
  const auto hostParent = OnHost(ParsedWindowsPath(ExtractFilePath(target)));
  // A path no drive reaches is logged like any other failed rename.
  if (!hostSource || !hostParent) return RenameFailed(Narrow(source), Narrow(target));
  return RenameOnHost(*hostSource, *hostParent, source, target).has_value();
}

std::optional<platform::HostPath> MyFileOp::RenameOnHost(const platform::HostPath& hostSource,
                                                         const platform::HostPath& folder, const UnicodeString& source,
                                                         const UnicodeString& target) {
  const AnsiString from = Narrow(source);
  const AnsiString to = Narrow(target);
  const auto failed = [&] {
    RenameFailed(from, to);
    return std::optional<platform::HostPath>();
  };
  const UnicodeString newName = ExtractFileName(target);
  // Every refusal sets errno, so that a caller can name the cause.
  errno = EINVAL;
  // The source passes the same checks as a deletion; a target with no last name is refused too.
  if (newName.empty() || IsUnsafeToDelete(source, ParsedWindowsPath(source))) return failed();
  if (host_files::KindOf(hostSource.Path()) == host_files::EntryKind::Missing) {
    errno = ENOENT;
    return failed();
  }
  // An existing target is never replaced, except by a rename that only changes case.
  const auto existing = platform::DriveMap::ResolveBelow(folder, newName);
  // Any kind of entry (file, folder, link) counts as an existing target.
  const bool targetExists = existing && host_files::KindOf(existing->Path()) != host_files::EntryKind::Missing;
  // The existing target is the source itself only when the rename differs in case, as with "a.txt"
  // to "A.TXT".
  const bool caseOnly = targetExists && platform::SameFile(existing->Path(), hostSource.Path());
  if (targetExists && !caseOnly) {
    errno = EEXIST;
    return failed();
  }
  // The new name is used exactly as spelled, so a case-only rename takes the new spelling on the
  // host.
  const platform::HostPath hostTarget(folder.Path() / Narrow(newName));
  // RenameOver is used only for the case-only rename; every other rename goes through
  // RenameNoReplace, which does not replace an existing entry.
  const bool renamed = caseOnly ? platform::RenameOver(hostSource.Path(), hostTarget.Path())
                                : platform::RenameNoReplace(hostSource.Path(), hostTarget.Path());
  if (!renamed) return failed();
  LogOperation(from, to, 2);
  return hostTarget;
}

bool MyFileOp::RenameFailed(const AnsiString& from, const AnsiString& to) {
  Log("Zmiana nazwy z " + from + " na " + to + " nie powiodło się");
  return false;
}

bool FileOrDirExists(MyFileOp& fileOp, const AnsiString& path) {
  const auto host = fileOp.OnHost(ParsedWindowsPath(platform::Utf8ToUtf16Lenient(path)));
  // Any kind of entry counts as existing; an unparsable or unmapped path does not.
  return host && host_files::KindOf(host->Path()) != host_files::EntryKind::Missing;
}

bool MyFileOp::DeletePath(const AnsiString& path, bool) {
  const UnicodeString wide = Wide(path);
  // A trailing backslash deletes a folder's contents and keeps the folder; "C:\Temp\" is logged as
  // "C:\Temp\*.*".
  const bool contentsOnly = !wide.empty() && wide.back() == u'\\';
  const AnsiString logged = contentsOnly ? path + "*.*" : path;
  auto fail = [&] {
    Log("Kasowanie " + path + " nie powiodło się");
    return false;
  };
  // The name is taken literally: no pattern is expanded and no link is followed.
  // The path checked is the path deleted: blanks before a trailing delimiter
  // name a folder of their own, never the one above.
  const auto parsed = ParsedWindowsPath(wide);
  if (IsUnsafeToDelete(wide, parsed)) return fail();
  // Dereferencing is sound here because IsUnsafeToDelete refuses a nullopt parse.
  const auto host = OnHost(*parsed);
  if (!host) return fail();
  // The tree walk stops at kMaxTreeDepth; the unnamed flag plays no part.
  if (!platform::DeleteTree(host->Path(), { .keepTop = contentsOnly, .maxDepth = host_files::kMaxTreeDepth }))
    return fail();
  LogOperation(logged, "", 3);
  return true;
}

bool MyFileOp::DeletePath(const platform::HostPath& path, bool) {
  const auto windows = m_host.Drives().ToWindows(path);
  // The log names the path in Windows form where it has one.
  const AnsiString logged = windows ? Narrow(windows->Text()) : path.Path().string();
  // Normalising first catches spellings of a parent: "/x/y/.." becomes "/x/", whose file name is
  // empty, so it is refused.
  const fs::path name = path.Path().lexically_normal().filename();
  if (name.empty() || name == "." || name == ".." || m_host.Drives().IsDriveRootOnHost(path.Path()) ||
      !platform::DeleteTree(path.Path(), { .keepTop = false, .maxDepth = host_files::kMaxTreeDepth })) {
    Log("Kasowanie " + logged + " nie powiodło się");
    return false;
  }
  LogOperation(logged, "", 3);
  return true;
}

bool MyFileOp::CopyFileChunked(const UnicodeString& source, const UnicodeString& target, bool overwrite) {
  const auto hostSource = OnHost(ParsedWindowsPath(source));
  // An abort is seen before the target is even mapped.
  if (abortRequested || !hostSource) return false;
  const auto hostTarget = OnHost(ParsedWindowsPath(target));
  if (!hostTarget) return false;
  // The source's Windows text names it in the log.
  return CopyHostFile(*hostSource, *hostTarget, overwrite, Narrow(source));
}

bool MyFileOp::CopyFileChunked(const platform::HostPath& source, const platform::HostPath& target, bool overwrite) {
  return CopyHostFile(source, target, overwrite, source.Path().string());
}

bool MyFileOp::CopyHostFile(const platform::HostPath& source, const platform::HostPath& target, bool overwrite,
                            const AnsiString& shownSource) {
  const fs::path& hostSource = source.Path();
  const fs::path& hostTarget = target.Path();
  if (abortRequested || host_files::KindOf(hostSource) != host_files::EntryKind::File) return false;
  const bool targetExists = host_files::KindOf(hostTarget) != host_files::EntryKind::Missing;
  // An existing target without overwrite counts as success and nothing is copied.
  if (targetExists && !overwrite) return true;
  // Copying a file onto itself (by another spelling or another drive) would lose it.
  if (targetExists && platform::SameFile(hostSource, hostTarget)) {
    Log("Kopiowanie " + shownSource + " na ten sam plik pominięte");
    return false;
  }
  // A target that exists but is anything other than a regular file is not replaced.
  if (targetExists && host_files::KindOf(hostTarget) != host_files::EntryKind::File) {
    errno = EISDIR;
    return false;
  }

  // O_CLOEXEC keeps the descriptor out of programs started while the copy runs.
  const platform::UniqueFd input(open(source.CString(), O_RDONLY | O_CLOEXEC));
  struct stat sourceInfo {};
  // fstat on the open descriptor takes the size and times from the very file being read.
  if (!input.Valid() || fstat(input.Get(), &sourceInfo) != 0) return false;
  // The copy goes to a file of its own and replaces the target only when complete.
  platform::PendingFile output(hostTarget, 0644);
  if (!output.Valid() || !CopyBlocks(input.Get(), output.Fd(), int64_t(sourceInfo.st_size))) return false;
  // The source's access and modification times are set on the pending file before it takes the
  // target's place.
  const timespec times[2] = { sourceInfo.st_atim, sourceInfo.st_mtim };
  // PutInPlace reports success with an empty result.
  return futimens(output.Fd(), times) == 0 && output.PutInPlace().empty();
}

// Copies block by block, letting the application handle its messages between
// blocks; false on an error, an abort, or a source whose size changed.
bool MyFileOp::CopyBlocks(int input, int output, int64_t expectedBytes) {
  std::vector<uint8_t> block(kCopyBlock);
  int64_t copied = 0;
  // The first block is read without an abort check or message handling; CopyHostFile has just
  // checked the abort.
  for (bool first = true;; first = false) {
    if (!first) {
      if (abortRequested) return false;
      m_host.ProcessMessages();
    }
    const ssize_t count = read(input, block.data(), block.size());
    if (count < 0) return false;
    // At end of file the copy succeeds only if the byte count matches the size from fstat; a file
    // that grew or shrank meanwhile fails.
    if (count == 0) return copied == expectedBytes;
    if (!platform::WriteAll(output, { block.data(), size_t(count) })) return false;
    copied += count;
  }
}

TDatabaseDate MyFileOp::GetFileDate(const UnicodeString& path) const {
  const auto host = OnHost(ParsedWindowsPath(path));
  struct stat info {};
  // An empty date for an unmapped path, a failed stat or anything but a regular file.
  if (!host || stat(host->CString(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  std::tm local {};
  localtime_r(&info.st_mtime, &local);
  // The modification time in local time; tm_year counts from 1900 and tm_mon from 0, hence the
  // offsets.
  return { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday };
}

bool MatchesMask(std::u16string_view originalName, std::u16string_view originalMask) {
  // "*.*" matches every name, as Windows has it, names without a dot included.
  if (originalMask == u"*.*") return true;
  // Name and mask are folded alike, so the match ignores case.
  const UnicodeString name = platform::FoldFileName(originalName);
  const UnicodeString mask = platform::FoldFileName(originalMask);
  // starMask and starName remember the last "*" and where in the name it began, so a failed match
  // can backtrack there.
  size_t n = 0, m = 0, starMask = std::u16string_view::npos, starName = 0;
  while (n < name.size()) {
    // "?" matches exactly one character of any kind.
    if (m < mask.size() && (mask[m] == u'?' || mask[m] == name[n])) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == u'*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::u16string_view::npos) {
      // Backtracking: the last "*" swallows one more character. With mask "a*c" and name "abxc",
      // 'c' fails at 'b' and at 'x', then matches the final 'c'.
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

std::vector<platform::FolderEntry> MyFileOp::MatchingEntries(const std::optional<platform::HostPath>& folder,
                                                             std::u16string_view mask, bool folders) {
  std::vector<platform::FolderEntry> found;
  if (folder) {
    for (platform::FolderEntry& entry : platform::ListFolder(folder->Path())) {
      // Entries with an empty name are skipped.
      if (entry.name.empty() || !MatchesMask(entry.name, mask)) continue;
      // Links are never walked into: a link to a folder is neither file nor folder here.
      const bool isFolder = entry.kind == platform::FolderEntryKind::Folder;
      const bool isFile = entry.kind == platform::FolderEntryKind::File ||
                          (entry.kind == platform::FolderEntryKind::Link && !entry.linkToFolder);
      if (folders ? isFolder : isFile) found.push_back(std::move(entry));
    }
  }
  // Messages are handled once per listing, even when there is no folder.
  m_host.ProcessMessages();
  return found;
}

std::vector<UnicodeString> MyFileOp::ListFolder(const UnicodeString& folder, const UnicodeString& mask, bool folders) {
  // With the delimiter ensured, each result is simply the prefix plus the entry's name.
  const UnicodeString prefix = IncludeTrailingPathDelimiter(folder);
  std::vector<UnicodeString> found;
  for (const platform::FolderEntry& entry : MatchingEntries(OnHost(ParsedWindowsPath(prefix)), mask, folders))
    found.push_back(prefix + entry.name);
  return found;
}

std::vector<platform::HostPath> MyFileOp::FindFiles(const platform::HostPath& folder, const UnicodeString& mask) {
  std::vector<platform::HostPath> found;
  for (const platform::FolderEntry& entry : MatchingEntries(folder, mask, false))
    found.emplace_back(folder.Path() / entry.hostName);
  return found;
}

std::optional<platform::HostPath> MyFileOp::FirstMatchingFile(const platform::HostPath& folder,
                                                              const UnicodeString& mask) {
  std::vector<platform::HostPath> found = FindFiles(folder, mask);
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

bool MyFileOp::IsDirectoryEmpty(const UnicodeString& folder) {
  return IsDirectoryEmpty(OnHost(ParsedWindowsPath(folder)));
}

bool MyFileOp::IsDirectoryEmpty(const std::optional<platform::HostPath>& host) {
  // A missing path, or one that is not a folder, counts as empty.
  const bool empty = !host || host_files::KindOf(host->Path()) != host_files::EntryKind::Folder ||
                     platform::ListFolder(host->Path()).empty();
  m_host.ProcessMessages();
  return empty;
}

std::vector<UnicodeString> MyFileOp::FindFiles(const UnicodeString& folder, const UnicodeString& mask) {
  return ListFolder(folder, mask, false);
}

UnicodeString MyFileOp::FirstMatchingFile(const UnicodeString& folder, const UnicodeString& mask) {
  const auto found = ListFolder(folder, mask, false);
  return found.empty() ? UnicodeString() : found.front();
}

std::vector<UnicodeString> MyFileOp::FindSubfolders(const UnicodeString& folder) {
  std::vector<UnicodeString> found = ListFolder(folder, u"*.*", true);
  // Trailing delimiters are stripped from each result.
  for (UnicodeString& path : found) path = ExcludeTrailingPathDelimiter(path);
  return found;
}

bool DeleteFileIfPresent(MyFileOp& fileOp, const UnicodeString& path) {
  const auto host = fileOp.OnHost(ParsedWindowsPath(path));
  if (!host) return false;
  const host_files::EntryKind kind = host_files::KindOf(host->Path());
  // Already missing counts as done; an unmapped path or a folder is refused.
  if (kind == host_files::EntryKind::Missing) return true;
  if (kind == host_files::EntryKind::Folder) return false;
  return platform::RemoveFile(host->Path());
}

bool MyFileOp::RemoveEmptyHostFolders(const platform::HostPath& folder, std::vector<UnicodeString>* notRemoved,
                                      int depth) {
  // The result tells the caller whether anything stayed inside, so a parent with kept content is
  // not removed.
  bool holdsFiles = false;
  for (const platform::FolderEntry& entry : platform::ListFolder(folder.Path())) {
    m_host.ProcessMessages();
    // Below kMaxTreeDepth folders are walked; a deeper folder counts as content and stays.
    if (entry.kind == platform::FolderEntryKind::Folder && depth < host_files::kMaxTreeDepth) {
      if (RemoveEmptyHostFolders(platform::HostPath(folder.Path() / entry.hostName), notRemoved, depth + 1))
        holdsFiles = true;
    } else {
      holdsFiles = true;
    }
  }
  // The failure's errno is recorded. A failed removal still returns false, so the parent then
  // tries its own removal too.
  if (!holdsFiles && !platform::RemoveFolder(folder.Path()) && notRemoved)
    notRemoved->push_back(WithCause(u"Couldn't remove the empty folder " + Shown(folder), errno));
  return holdsFiles;
}

// Gives e.g. "Couldn't remove the empty folder C:\X: Permission denied".
UnicodeString MyFileOp::WithCause(const UnicodeString& what, int error) {
  return what + u": " + platform::Utf8ToUtf16Lenient(std::strerror(error));
}

bool RemoveEmptyFolders(MyFileOp& fileOp, const AnsiString& folder) {
  const auto host =
      fileOp.OnHost(ParsedWindowsPath(ExcludeTrailingPathDelimiter(platform::Utf8ToUtf16Lenient(folder))));
  if (!host || host_files::KindOf(host->Path()) != host_files::EntryKind::Folder) return false;
  // True means content remained and the folder stays; false covers both a removed folder and a
  // missing or non-folder path.
  return fileOp.RemoveEmptyHostFolders(*host);
}

void MyFileOp::SetSharedProgressTotals(int64_t total, int64_t base, const UnicodeString& text) {
  // Without shared blocks, progress goes nowhere.
  if (m_sharedProgress) m_sharedProgress->SetTotals(total, base, text);
}

void MyFileOp::ReportSharedProgress(int64_t current, const UnicodeString& text, bool commit) {
  if (m_sharedProgress) m_sharedProgress->Report(current, text, commit);
}

}  // namespace installer
