#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/regex_fwd.hpp>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "installer/services/DatabaseRecords.h"
#include "installer/services/FailureCause.h"
#include "installer/services/FileOpHost.h"
#include "installer/services/ProgressDisplay.h"
#include "installer/services/ShellOps.h"
#include "platform/base/SafeFiles.h"
#include "platform/base/StringList.h"
#include "platform/base/UnicodeText.h"
#include "platform/machine/ExitCleanup.h"
#include "platform/machine/FolderListing.h"
#include "platform/machine/HostPath.h"
#include "platform/machine/IniFile.h"
#include "platform/machine/WinPath.h"

namespace platform {
class LockedFolder;
}

namespace installer {

class SharedProgressBlocks;
namespace archive {
class TArc7zDecompressArchive;
}

// A usable drive: fixed, larger than 10,000,000,000 bytes and writable.
struct TLogicalDriveFound {
  platform::UnicodeString driveLetter;
  int64_t freeSpace { 0 };
  int64_t totalSize { 0 };
};
using TLogicalDriveFoundVec = std::vector<TLogicalDriveFound>;

// How an archive's extraction ended: every entry written, a failure (its
// reason kept), or the run's stop, which asked the unpacking to end.
enum class ExtractOutcome { Done, Failed, Stopped };

// The installer's file operations on Windows paths of the prefix: rename,
// delete, copy, searches, the drive scan, resource extraction, the catalogue of
// embedded databases and the Materials normalisation, with two in-memory logs.
class MyFileOp {
 public:
  using UnicodeString = platform::UnicodeString;
  using AnsiString = platform::AnsiString;

  struct OpsStruct {
    AnsiString source;
    AnsiString target;
    int32_t kind { 0 };  // 2 rename, 3 delete
    AnsiString time;
  };

  // The shared progress blocks may be null: reports are then skipped.
  MyFileOp(bool logging, FileOpHost& host, SharedProgressBlocks* sharedProgress, std::unique_ptr<ShellOps> shellOps);
  ~MyFileOp();
  MyFileOp(const MyFileOp&) = delete;
  MyFileOp& operator=(const MyFileOp&) = delete;

  // Logs.
  void Log(const AnsiString& text);
  int LogOperation(const AnsiString& source, const AnsiString& target, int kind);
  void CheckSystemVersion();

  // General operations.
  bool RenamePath(AnsiString from, AnsiString to);
  bool DeletePath(const AnsiString& path, bool silent);
  // The same for a path the caller already holds on the host: a file, or a folder with
  // everything in it; a drive root is refused.
  bool DeletePath(const platform::HostPath& path, bool silent);
  bool CopyFileChunked(const UnicodeString& source, const UnicodeString& target, bool overwrite);
  bool CopyFileChunked(const platform::HostPath& source, const platform::HostPath& target, bool overwrite);
  TDatabaseDate GetFileDate(const UnicodeString& path) const;
  bool IsDirectoryEmpty(const UnicodeString& folder);
  // The same for a folder already looked for on the host (nullopt: none).
  bool IsDirectoryEmpty(const std::optional<platform::HostPath>& folder);
  std::vector<UnicodeString> FindFiles(const UnicodeString& folder, const UnicodeString& mask);
  UnicodeString FirstMatchingFile(const UnicodeString& folder, const UnicodeString& mask);
  // The same in a folder the caller already holds on the host.
  std::vector<platform::HostPath> FindFiles(const platform::HostPath& folder, const UnicodeString& mask);
  std::optional<platform::HostPath> FirstMatchingFile(const platform::HostPath& folder, const UnicodeString& mask);
  std::vector<UnicodeString> FindSubfolders(const UnicodeString& folder);

  // Shared progress channel.
  void SetSharedProgressTotals(int64_t total, int64_t base, const UnicodeString& text);
  void ReportSharedProgress(int64_t current, const UnicodeString& text, bool commit);

  // Drives.
  TLogicalDriveFoundVec FindLogicalDrives();
  int64_t GetDriveFreeSpace(const AnsiString& path, AnsiString& text);
  int64_t DiskFreeOfLetter(const UnicodeString& drive);
  static AnsiString GroupDigits(int64_t value);

  // Resources of the program.
  int64_t GetResourceSize(const UnicodeString& name);
  bool ResourceExists(const UnicodeString& name) { return GetResourceSize(name) > 0; }
  bool ExtractResourceToFile(const UnicodeString& name, const UnicodeString& target, ProgressBar* overallBar,
                             ProgressBar* itemBar);
  // The same into a file the caller already holds on the host.
  bool ExtractResourceToFile(const UnicodeString& name, const platform::HostPath& target, ProgressBar* overallBar,
                             ProgressBar* itemBar);
  // Why the last ExtractResourceToFile failed ("No space left on device"); empty after a success.
  const UnicodeString& ResourceFailureReason() const { return m_resourceFailure; }
  FailureCause ResourceFailureCause() const { return m_resourceFailureCause; }
  // The system's error behind that failure; 0 when the reason is no system error.
  int ResourceFailureError() const { return m_resourceFailureError; }

  // Catalogue of embedded databases and INI files of installed ones.
  TDatabaseEmbeddedVecAfterTypeMap GetEmbeddedDatabasesByType();
  TDatabaseEmbeddedVec ListEmbeddedDatabases();
  UnicodeString GetExtractionTempDir();
  // The same folder on the host, kept beside its Windows form; nullopt without one.
  std::optional<platform::HostPath> ExtractionTempDirOnHost();
  // Makes this run's extraction folder (mode 0700, locked for as long as the
  // run holds it), or empties the one it holds; false when it cannot.
  bool MakeExtractionTempDir();
  // Removes this run's extraction folder and lets it go; called on every way
  // out of the program. False when it is there and cannot go.
  bool RemoveExtractionTempDir();
  // Removes the extraction folders that ended runs left in the temporary
  // folder (their lock is free); gives their Windows paths.
  std::vector<UnicodeString> RemoveAbandonedExtractionFolders();
  bool ExtractDatabaseInis(TDatabaseEmbeddedVec& list);
  bool ReadEmbeddedDatabaseIni(TDatabaseEmbedded& record);
  TDatabaseEmbeddedVecAfterTypeMap GroupDatabasesByType(const TDatabaseEmbeddedVec& list);
  bool ReadInstalledDatabaseIni(const UnicodeString& path, TDatabaseBase& record);
  bool FindInstalledDatabase(const UnicodeString& installationFolder, const TDatabaseEmbedded& record,
                             TDatabaseDate& date);

  // Materials folder normalisation. Gives the number of pictures that could not
  // be moved up; each keeps the subfolder it lies in.
  int NormalizeDatabaseFolder(const UnicodeString& folder);
  // Which picture of the last normalised folder first did not move, and why.
  const UnicodeString& NormalizeFailureReason() const { return m_normalizeFailure; }
  // What else of the last normalisation could not be done (a picture left
  // beside its copy, a subfolder not removed, the folder not renamed): each
  // names the entry and the system's cause.
  const std::vector<UnicodeString>& NormalizeProblems() const { return m_normalizeProblems; }
  // Appends the Windows path of each picture (a path that ends in any unit and
  // "jpg", in lower case) at or below a host path, depth first in name order,
  // without following links; a picture with no Windows path is left out. Kept
  // for callers outside the program: the normalisation keeps the host paths.
  void CollectJpgFiles(const platform::HostPath& path, std::vector<UnicodeString>& found);

  // Archive extraction (defined with the archive bridge).
  bool Extract7zArchive(const UnicodeString& archive, const UnicodeString& targetFolder, ProgressBar* overallBar,
                        ProgressBar* itemBar);
  // The same for an archive and a folder the caller already holds on the host;
  // `archive` names the archive in the log. A stop of the run is told apart
  // from a failure.
  ExtractOutcome Extract7zArchive(const UnicodeString& archive, const platform::HostPath& hostArchive,
                                  const platform::HostPath& targetFolder, ProgressBar* overallBar,
                                  ProgressBar* itemBar);
  // The private 7-Zip library's file in the library folder, in Windows form;
  // empty without a library folder. The library is placed and loaded there.
  UnicodeString ArchiveLibraryPath() const;
  // The same file on the host, below the library folder's host form; nullopt without one.
  std::optional<platform::HostPath> ArchiveLibraryOnHost() const;
  // The private library's host file when it may be loaded: a file that passes
  // the check of its headers and exports and, when the program carries a
  // library, is that library byte for byte. Anything else is never loaded.
  // The answer is kept while the file keeps its stamp (platform::FileStamp):
  // the same file is not read again, one replaced or changed is.
  std::optional<platform::HostPath> LoadablePrivateArchiveLibrary() const;
  // Why the last Extract7zArchive failed, as the diagnostic log has it; empty after a success or a stop.
  const UnicodeString& ArchiveFailureReason() const { return m_archiveFailure; }
  FailureCause ArchiveFailureCause() const { return m_archiveFailureCause; }
  // The password of the embedded archives, a build setting; handed to nothing but
  // the archive library.
  static UnicodeString ArchivePassword();
  bool OnArchiveExtract(int32_t entryIndex);
  void OnArchiveProgress(int64_t value, int64_t maxValue);
  void UpdateExtractProgress(bool complete = false);

  // Members the archive extraction and the engine share.
  AnsiString driveLetters;
  std::vector<OpsStruct> opsLog;
  bool systemSupported { true };
  bool loggingEnabled { false };
  ProgressBar* itemBar { nullptr };
  ProgressBar* overallBar { nullptr };
  int32_t itemCount { 0 };
  int32_t currentItem { 0 };
  int64_t overallStart { 0 };
  int64_t totalBytes { 0 };
  int64_t doneBytes { 0 };
  int32_t extractCallCounter { 0 };
  int32_t progressCallCounter { 0 };
  // Kept for callers outside the program, which may set it to end a copy:
  // CopyFileChunked then does not start, or stops between blocks. The run's stop
  // ends no copy: the program copies only in the fix-ups, which a stop lets
  // finish so that a database that began to move in is whole.
  bool abortRequested { false };
  std::unique_ptr<ShellOps> shellOps;
  platform::TStringList textLog;

  FileOpHost& Host() { return m_host; }
  // Removes every folder below a host folder, and the folder itself, that holds no
  // file anywhere; links count as files and are never walked into. Each
  // folder that could not be removed is added to `notRemoved` with the cause.
  bool RemoveEmptyHostFolders(const platform::HostPath& hostFolder, std::vector<UnicodeString>* notRemoved = nullptr,
                              int depth = 0);
  // Where a Windows path leads on the host (names resolved without regard to case).
  std::optional<platform::HostPath> OnHost(const platform::WinPath& windowsPath) const;
  // The same for text parsed where it entered (see ParsedWindowsPath): nullopt for none.
  std::optional<platform::HostPath> OnHost(const std::optional<platform::WinPath>& windowsPath) const;

 private:
  std::vector<platform::HostPath> PicturesBelow(const platform::HostPath& path);
  void CollectJpgFilesBelow(const boost::filesystem::path& path, std::vector<platform::HostPath>& found, int depth,
                            const boost::regex& picture);
  std::vector<platform::HostPath> MovePicturesUp(const platform::HostPath& folder, const UnicodeString& base);
  bool MovePictureUp(const platform::HostPath& picture, const platform::HostPath& folder);
  // `shownFolder` names the folder in the log.
  void DeleteSubfoldersExcept(const platform::HostPath& folder, const UnicodeString& shownFolder,
                              const std::set<std::string>& kept);
  // A host entry as the log shows it: its Windows path where it has one.
  UnicodeString Shown(const platform::HostPath& hostPath) const;
  // `what` went wrong for the system's reason `error`: a line of the log.
  static UnicodeString WithCause(const UnicodeString& what, int error);
  // RenamePath for an entry found on the host, moved into a host folder under
  // the last name of `target`; the Windows forms are checked and logged. Gives
  // where the entry now is.
  std::optional<platform::HostPath> RenameOnHost(const platform::HostPath& hostSource, const platform::HostPath& folder,
                                                 const UnicodeString& source, const UnicodeString& target);
  bool RenameFailed(const AnsiString& from, const AnsiString& to);
  std::vector<UnicodeString> ListFolder(const UnicodeString& folder, const UnicodeString& mask, bool folders);
  // The files (or folders) of a host folder whose names match the mask; none
  // when there is no folder.
  std::vector<platform::FolderEntry> MatchingEntries(const std::optional<platform::HostPath>& folder,
                                                     std::u16string_view mask, bool folders);
  // The copy itself; `shownSource` names the source in the log.
  bool CopyHostFile(const platform::HostPath& source, const platform::HostPath& target, bool overwrite,
                    const AnsiString& shownSource);
  bool CopyBlocks(int input, int output, int64_t expectedBytes);
  ExtractOutcome ExtractArchiveInto(const UnicodeString& archive, const std::optional<platform::HostPath>& hostArchive,
                                    const std::optional<platform::HostPath>& targetFolder, ProgressBar* overall,
                                    ProgressBar* item);
  void NoteArchiveFailure(const UnicodeString& archive, const std::exception& error);
  void BeginExtractProgress(const archive::TArc7zDecompressArchive& unpacker, ProgressBar* overall, ProgressBar* item);
  void EndExtractProgress();

  FileOpHost& m_host;
  SharedProgressBlocks* m_sharedProgress { nullptr };
  UnicodeString m_extractionTempDir;
  std::optional<platform::HostPath> m_extractionTempDirOnHost;
  UnicodeString m_resourceFailure;
  UnicodeString m_normalizeFailure;
  std::vector<UnicodeString> m_normalizeProblems;
  FailureCause m_resourceFailureCause { FailureCause::None };
  int m_resourceFailureError { 0 };
  UnicodeString m_archiveFailure;
  FailureCause m_archiveFailureCause { FailureCause::None };
  // The last private library file judged, by its stamp before it was read.
  struct JudgedLibrary {
    std::filesystem::path file;
    platform::FileStamp stamp;
    bool loadable { false };
  };
  mutable std::optional<JudgedLibrary> m_judgedLibrary;
  std::unique_ptr<platform::LockedFolder> m_extractionFolder;
  // Removes the extraction folder when the process ends through ExitProcess.
  std::unique_ptr<platform::ExitCleanup> m_extractionCleanup;
};

// Windows text as it enters (a caller's argument, a setting, what the user
// typed) parsed once, blanks around it ignored; nullopt for relative, UNC or
// unparsable text.
std::optional<platform::WinPath> ParsedWindowsPath(std::u16string_view text);

bool FileOrDirExists(MyFileOp& fileOp, const platform::AnsiString& path);
bool DeleteFileIfPresent(MyFileOp& fileOp, const platform::UnicodeString& path);
bool RemoveEmptyFolders(MyFileOp& fileOp, const platform::AnsiString& folder);
int64_t DiskFreeOfDrive(MyFileOp& fileOp, const platform::AnsiString& path);

// Windows name matching of "*" and "?" without regard to case.
bool MatchesMask(std::u16string_view name, std::u16string_view mask);

}  // namespace installer
