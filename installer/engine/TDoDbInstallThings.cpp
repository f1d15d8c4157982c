#include "installer/engine/TDoDbInstallThings.h"

#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "installer/services/archive/ArchiveLibrary.h"

namespace installer {

using platform::UnicodeString;

TDoDbInstallThings::TDoDbInstallThings(FileOpHost& host, ShellHost& shellHost, SharedProgressBlocks* sharedProgress)
    : m_fileOp(std::make_unique<MyFileOp>(true, host, sharedProgress, std::make_unique<ShellOps>(shellHost))) {
  RemoveAbandonedExtractionFolders();
  m_databasesByType = m_fileOp->GetEmbeddedDatabasesByType();
  DetectTargets();
}

TDoDbInstallThings::~TDoDbInstallThings() = default;

// The run-time library of the original compiler has no counterpart here; only
// the 7-Zip library is placed. A copy of the library the installer carries is
// loaded only when it is that library byte for byte: whole headers in front of
// damaged code would pass any look at the headers, load, and crash the run.
// Where no such copy can be written (a full or read-only library folder, an
// immutable file), the system's library serves when it is usable.
bool TDoDbInstallThings::InstallRuntimeLibraries() {
  if (m_fileOp->LoadablePrivateArchiveLibrary()) return true;
  // Written anew through a file that has no name until whole, where it is loaded from.
  const auto library = m_fileOp->ArchiveLibraryOnHost();
  if (library && !m_fileOp->Host().Resource(u"LIB7Z").empty() &&
      m_fileOp->ExtractResourceToFile(u"LIB7Z", *library, nullptr, nullptr) &&
      m_fileOp->LoadablePrivateArchiveLibrary())
    return true;
  // A write cut short by a stop is no failure of the folder: the run ends as the stop asks.
  if (m_fileOp->Host().StopRequested()) return false;
  for (const std::filesystem::path& file : m_fileOp->Host().SystemArchiveLibraries())
    if (archive::TArchiveLibrary::IsUsableFile(file)) return true;
  return false;
}

bool TDoDbInstallThings::InstallInto(const TCadAppInstalled& target, ProgressBar* mainBar, ProgressBar* subBar,
                                     TextDisplay* activityText, const std::function<void()>& beforeFixups) {
  // The target is found on the host once; every step below works from there.
  const std::optional<platform::HostPath> hostTarget = m_fileOp->OnHost(target.path);
  bool legacy = false;
  if (IsDbMaterialsTarget(hostTarget)) {
    if (GeneralMod) GeneralMod->OverrideMaterialsDir(GeneralMod->separateMaterialsFolderName);
  } else {
    legacy = IsLegacyMaterialsTarget(hostTarget);
  }
  // Nothing has reached the target yet: a failure or a stop here leaves it as it was.
  if (!ExtractArchives(mainBar, subBar, activityText) || StopAsked()) return false;
  const bool installed = InstallDatabases(target, hostTarget, mainBar, subBar, activityText, legacy);
  if (beforeFixups) beforeFixups();
  const bool fixedUp = PostInstallFixups(target, hostTarget);
  return installed && fixedUp;
}

bool TDoDbInstallThings::LoadLicenseText(std::vector<uint8_t>& text) const {
  const UnicodeString code = GeneralMod ? GeneralMod->CurrentLanguageCode() : UnicodeString();
  const char16_t* name = u"LICEN";
  if (code == u"lang0" || code == u"lang2" || code == u"lang14") name = u"LICPL";
  else if (code == u"lang5") name = u"LICRU";
  else if (code == u"lang7") name = u"LICHU";
  const std::span<const uint8_t> bytes = m_fileOp->Host().Resource(name);
  if (bytes.empty()) return false;
  text.assign(bytes.begin(), bytes.end());
  return true;
}

bool TDoDbInstallThings::IsCadRunning() {
  if (!GeneralMod || !m_fileOp->shellOps) return false;
  const std::vector<UnicodeString> names { GeneralMod->cadExeName };
  for (const UnicodeString& name : names)
    if (m_fileOp->shellOps->FindProcessByExe(platform::Utf16ToUtf8(name), false)) return true;
  return false;
}

int TDoDbInstallThings::EmbeddedDatabaseCount() const {
  size_t count = 0;
  for (const auto& [type, records] : m_databasesByType) count += records.size();
  return int(count);
}

EDatabaseTypeVec TDoDbInstallThings::GetDatabaseTypes() const {
  EDatabaseTypeVec types;
  for (const auto& [type, records] : m_databasesByType)
    if (!records.empty()) types.push_back(type);
  return types;
}

void TDoDbInstallThings::LogInstall(const UnicodeString& line) {
  if (GeneralMod) GeneralMod->installLog.Add(line);
}

void TDoDbInstallThings::LogFailure(const UnicodeString& line, const UnicodeString& reason) {
  LogInstall(line);
  if (m_failureReason.empty()) m_failureReason = reason;
}

bool TDoDbInstallThings::StopSeen() {
  if (!m_fileOp->Host().StopRequested()) return false;
  if (!m_stopSeen) {
    m_stopSeenAt = std::chrono::steady_clock::now();
    m_fileOp->Host().ReleaseQuickWorkingFiles();
  }
  m_stopSeen = true;
  return true;
}

bool TDoDbInstallThings::StopAsked() {
  if (!StopSeen()) return false;
  if (!m_stopLogged) LogInstall(u"The installation was stopped");
  m_stopLogged = true;
  return true;
}

void TDoDbInstallThings::RemoveAbandonedExtractionFolders() {
  for (const UnicodeString& folder : m_fileOp->RemoveAbandonedExtractionFolders())
    LogInstall(u"Removed the extraction folder of an ended run: " + folder);
}

UnicodeString UserText(int number, std::initializer_list<std::u16string_view> arguments) {
  return GeneralMod ? FormatText(GeneralMod->TextById(number), arguments) : UnicodeString();
}

UnicodeString CauseSentence(FailureCause cause) {
  switch (cause) {
    case FailureCause::DiskFull: return u" " + UserText(311);
    case FailureCause::AccessDenied: return u" " + UserText(312);
    case FailureCause::ReadOnlyDisk: return u" " + UserText(313);
    case FailureCause::DamagedArchive: return u" " + UserText(314);
    case FailureCause::ArchiveLibrary: return u" " + UserText(315);
    case FailureCause::None:
    case FailureCause::Other: return {};
  }
  return {};
}

UnicodeString CauseSentence(FailureCause cause, const UnicodeString& detail) {
  if (cause != FailureCause::Other || detail.empty()) return CauseSentence(cause);
  return u" " + UserText(316, { detail });
}

UnicodeString ErrnoSentence(int error) { return CauseSentence(CauseOfErrno(error), ErrnoText(error)); }

UnicodeString ErrnoText(int error) { return platform::Utf8ToUtf16Lenient(std::strerror(error)); }

UnicodeString DatabaseDisplayName(const TDatabaseEmbedded& record) {
  if (!record.baza.empty()) return record.baza;
  if (!record.targetName.empty()) return record.targetName;
  return GeneralMod ? GeneralMod->DatabaseTypeText(record.type) : UnicodeString();
}

}  // namespace installer
