#pragma once

#include <boost/regex_fwd.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "installer/engine/StagedUnpack.h"
#include "installer/services/DatabaseRecords.h"
#include "installer/services/MyFileOp.h"
#include "installer/services/ProgressDisplay.h"
#include "installer/services/TCadAppInstalled.h"
#include "installer/services/TProgramFileForCheckup.h"
#include "platform/machine/HostPath.h"

namespace installer {

using EDatabaseTypeVec = std::vector<EDatabaseType>;
// An embedded database and the date of the installed copy it would replace.
using TDatabaseAndTargetDatePair = std::pair<TDatabaseEmbedded, TDatabaseDate>;
using TDatabaseAndTargetDatePairVec = std::vector<TDatabaseAndTargetDatePair>;

// The installation engine: the catalogue of embedded databases, the candidate
// target installations, and the extract, install and fix-up steps. It owns the
// file operations and reads the configuration module through GeneralMod.
class TDoDbInstallThings {
 public:
  using UnicodeString = platform::UnicodeString;

  // Builds the catalogue and detects the candidate targets; GeneralMod must exist.
  TDoDbInstallThings(FileOpHost& host, ShellHost& shellHost, SharedProgressBlocks* sharedProgress);
  ~TDoDbInstallThings();
  TDoDbInstallThings(const TDoDbInstallThings&) = delete;
  TDoDbInstallThings& operator=(const TDoDbInstallThings&) = delete;

  // The 7-Zip library in the private library folder: true when it is there and usable.
  bool InstallRuntimeLibraries();
  // The licence text of the current language, as the resource's bytes.
  bool LoadLicenseText(std::vector<uint8_t>& text) const;
  int EmbeddedDatabaseCount() const;
  TDatabaseEmbeddedVecAfterTypeMap GetDatabasesByType() const { return m_databasesByType; }
  EDatabaseTypeVec GetDatabaseTypes() const;
  TCadAppInstalledVec GetCandidateTargets() const { return m_candidateTargets; }

  // Target validation.
  bool CheckInstallationDir(const UnicodeString& folder, EProductLine line, bool& filesOk, bool& versionOk);
  bool CheckProgramFiles(const UnicodeString& folder, std::vector<TProgramFileForCheckup> list, bool& filesOk,
                         bool& versionOk);
  bool HasFormatFdbDatabase() const;
  bool GetProgramVersionText(const UnicodeString& folder, EProductLine line, UnicodeString& text);

  // Embedded databases whose installed counterpart is present in the target.
  TDatabaseAndTargetDatePairVec GetExistingDatabases(const UnicodeString& folder);

  // The installation into a chosen target, as the wizard and dbinstall-run
  // run it once the user pressed Install: the target's materials layout, then
  // the extract, install and fix-up steps. A failed extraction ends it; so
  // does a stop asked for during the extraction. The databases that reached
  // the target are fixed up before it returns, a stop or not; `beforeFixups`
  // is called once the files are in place. True when every step succeeded.
  bool InstallInto(const TCadAppInstalled& target, ProgressBar* mainBar, ProgressBar* subBar, TextDisplay* activityText,
                   const std::function<void()>& beforeFixups = {});

  // The installation steps, in this order.
  int64_t TotalArchiveSize();
  bool ExtractArchives(ProgressBar* mainBar, ProgressBar* subBar, TextDisplay* activityText);
  int64_t TotalTargetSize() const;
  bool InstallDatabases(const UnicodeString& targetDir, ProgressBar* mainBar, ProgressBar* subBar,
                        TextDisplay* activityText, bool legacy);
  bool IsDbMaterialsTarget(const UnicodeString& folder);
  bool IsLegacyMaterialsTarget(const UnicodeString& folder);
  bool PostInstallFixups(const UnicodeString& folder);
  int DwxDowngradedCount() const { return m_dwxDowngradedCount; }
  // Why the installation failed, in the user's language (the installation
  // log keeps its English line); the first failure of the run, empty while
  // none came.
  const UnicodeString& FailureReason() const { return m_failureReason; }

  // Whether a process of the CAD program's executable runs on the machine.
  bool IsCadRunning();

  MyFileOp& FileOp() { return *m_fileOp; }

 private:
  struct TileLibrary {
    std::optional<platform::HostPath> path;
    bool inV3 { false };
  };

  void DetectTargets();
  void DetectRecordedInstallations();
  void FilterByDatabaseTypes();
  void BuildCandidateList();

  static bool FolderExists(const std::optional<platform::HostPath>& folder);
  static bool FileExists(const std::optional<platform::HostPath>& path);
  // Validation of a folder whose text (`folder`) was parsed where it entered.
  bool CheckInstallationDir(const UnicodeString& folder, const std::optional<platform::WinPath>& parsed,
                            EProductLine line, bool& filesOk, bool& versionOk);
  std::optional<platform::HostPath> JudgedProgramFolder(const UnicodeString& folder,
                                                        const std::optional<platform::WinPath>& parsed,
                                                        EProductLine line, int& layoutFlag, bool& filesOk,
                                                        bool& versionOk);
  void CheckProgramFiles(const std::optional<platform::HostPath>& folder,
                         const std::vector<TProgramFileForCheckup>& list, bool& filesOk, bool& versionOk);
  // Where a program file of that name lies on the host; nullopt for none.
  using FileFinder = std::function<std::optional<platform::HostPath>(const UnicodeString& name)>;
  void CheckProgramFiles(const std::vector<TProgramFileForCheckup>& list, const FileFinder& find, bool& filesOk,
                         bool& versionOk);

  bool RemoveExtractionFolder(const UnicodeString& folder);
  bool ExtractOneArchive(TDatabaseEmbedded& record, const UnicodeString& archive,
                         const std::optional<platform::HostPath>& hostArchive, ProgressBar* mainBar,
                         ProgressBar* subBar, TextDisplay* activityText);
  UnicodeString InstallFolderOf(const TDatabaseEmbedded& record, const UnicodeString& targetDir, bool legacy) const;
  // A database's folder, worked out once when its turn comes: the Windows text
  // for the record and the texts, with its parse beside it, and the host form
  // for every step on the disk.
  struct DatabaseFolders {
    UnicodeString windows;
    platform::WinPath parsed;
    platform::HostPath host;
    // Where its staging folder goes.
    platform::HostPath stagingParent;
    // Where an ended run may have left one (see PlacesOfAbandonedStaging).
    std::vector<platform::HostPath> abandonedStagingPlaces;
  };
  // The installation steps below a target already found on the host (its
  // Windows text stays for the records and the texts); the public forms parse
  // their text once, find it and call these.
  bool InstallDatabases(const TCadAppInstalled& target, const std::optional<platform::HostPath>& hostTarget,
                        ProgressBar* mainBar, ProgressBar* subBar, TextDisplay* activityText, bool legacy);
  bool IsDbMaterialsTarget(const std::optional<platform::HostPath>& installation);
  bool IsLegacyMaterialsTarget(const std::optional<platform::HostPath>& installation);
  bool PostInstallFixups(const TCadAppInstalled& target, const std::optional<platform::HostPath>& installation);
  std::optional<platform::HostPath> TargetOnHost(const UnicodeString& folder) const;
  // A database's folder is worked out below the target's parsed and host forms.
  std::optional<DatabaseFolders> FoldersOf(const TDatabaseEmbedded& record, const UnicodeString& folder,
                                           const TCadAppInstalled& target,
                                           const std::optional<platform::HostPath>& hostTarget, bool legacy);
  // Why a step failed: the installation log's English line and the user's sentence.
  struct Failure {
    UnicodeString log;
    UnicodeString reason;
  };
  // How one database's unpacking ended: its files in place, the run's stop
  // before any of them moved, or a failure that says why.
  struct UnpackEnd {
    UnpackEnd() = default;
    UnpackEnd(Failure why) : failure(std::move(why)) {}  // NOLINT(google-explicit-constructor): a failure ends it
    static UnpackEnd Stopped() {
      UnpackEnd end;
      end.stopped = true;
      return end;
    }
    bool stopped { false };
    std::optional<Failure> failure;
  };
  UnpackEnd UnpackIntoPlace(const TDatabaseEmbedded& record, const DatabaseFolders& folders, bool legacy,
                            ProgressBar* mainBar, ProgressBar* subBar);
  UnpackEnd UnpackThrough(StagingFolder& staging, const TDatabaseEmbedded& record, const DatabaseFolders& folders,
                          bool legacy, ProgressBar* mainBar, ProgressBar* subBar);
  std::optional<Failure> ReplaceFolder(StagingFolder& staging, const platform::HostPath& hostFolder,
                                       const UnicodeString& shortFolder);
  // Removes a staging folder at once, under its discarded name, unless the
  // run's stop comes first; names in the log what could not be removed.
  void RemoveStagingNow(StagingFolder& staging);
  // Names in the log each entry that an undone merge could not take back.
  void LogNotPutBack(const std::vector<NotPutBack>& entries);
  void TidyMaterials(const TDatabaseEmbedded& record, const DatabaseFolders& folders, bool legacy,
                     const std::vector<platform::HostPath>& inisBefore);
  void KeepOnlyOldMaterialsInis(const platform::HostPath& folder, const std::vector<platform::HostPath>& before,
                                const UnicodeString& notWhole);

  TileLibrary LocateTileLibrary(const platform::HostPath& installation);
  // The regular files below a host folder whose paths match, in listing order;
  // links are never entered or taken.
  static void CollectFiles(const platform::HostPath& path, const boost::regex& pattern,
                           std::vector<platform::HostPath>& found, int depth = 0);
  void DowngradeDwxFiles(const platform::HostPath& folder);
  void DowngradeDwxFile(const platform::HostPath& path);
  bool MakeFoldersBelow(const platform::HostPath& folder, const std::filesystem::path& relative);
  void DeleteFdbDuplicate(const TDatabaseEmbedded& record);
  void DeleteMdbDuplicate(const TDatabaseEmbedded& record);
  void DeletePairMember(const TDatabaseEmbedded& record, std::u16string_view deletedExtension);
  void MergeCatalogueYears(const TDatabaseEmbedded& record);
  void LogInstall(const UnicodeString& line);
  // Logs the line; the run's first failure keeps its reason for the user.
  void LogFailure(const UnicodeString& line, const UnicodeString& reason);
  // True once the run was asked to stop. The first time, the quick removals
  // of the run's exit are made at once, before whatever the stop still lets
  // finish.
  bool StopSeen();
  // As StopSeen; said in the log the first time.
  bool StopAsked();
  // Folders that killed runs left: extraction folders at start-up, staging
  // folders in `folder` before one is made there.
  void RemoveAbandonedExtractionFolders();
  void RemoveAbandonedStagingFolders(const platform::HostPath& folder);

  TDatabaseEmbeddedVecAfterTypeMap m_databasesByType;
  TCadAppInstalled m_updateTarget;
  TCadAppInstalledVec m_group1Ok;
  TCadAppInstalledVec m_group2Ok;
  TCadAppInstalledVec m_group3Ok;
  TCadAppInstalledVec m_group1TooOld;
  TCadAppInstalledVec m_group2TooOld;
  TCadAppInstalledVec m_candidateTargets;
  int m_dwxDowngradedCount { 0 };
  bool m_stopSeen { false };
  std::chrono::steady_clock::time_point m_stopSeenAt;
  bool m_stopLogged { false };
  UnicodeString m_failureReason;
  std::unique_ptr<MyFileOp> m_fileOp;
};

// The name under which a database is shown: its name, else its target name,
// else the text of its type.
platform::UnicodeString DatabaseDisplayName(const TDatabaseEmbedded& record);
// A text of the user's language with its %s filled in.
platform::UnicodeString UserText(int number, std::initializer_list<std::u16string_view> arguments = {});
// The sentence that tells the user a failure's cause, with a blank before it;
// empty for a cause with no advice (the installation log keeps its detail).
platform::UnicodeString CauseSentence(FailureCause cause);
// The same; a cause with no advice of its own names the detail (the system's text).
platform::UnicodeString CauseSentence(FailureCause cause, const platform::UnicodeString& detail);
// The sentence that tells a user why a system call failed: the cause's own
// advice, else the system's text of the error.
platform::UnicodeString ErrnoSentence(int error);
// The system's text of an error, for the log.
platform::UnicodeString ErrnoText(int error);

}  // namespace installer
