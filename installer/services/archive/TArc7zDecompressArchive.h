#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "installer/services/archive/ArcArchiveFile.h"
#include "installer/services/archive/ArcComPtr.h"
#include "installer/services/archive/ArcEntry.h"
#include "installer/services/archive/ArcLibraryInterfaces.h"
#include "installer/services/archive/ArcVolumes.h"
#include "installer/services/archive/ArchiveLibrary.h"
#include "platform/base/UnicodeText.h"

namespace installer::archive {

class TArcDestination;
class TArcSevenzipInStream;

// A 7z archive file unpacked through the 7-Zip library. Failures throw EArcError
// (or a class below it) with a category and a code. Handlers run only on the
// thread that called into the archive. What the library reports from its own
// threads reaches them at its next call on that thread, or at the end: progress
// as its latest figures, an entry before it takes its final name.
class TArc7zDecompressArchive {
 public:
  // Asked for each entry, in order, before it takes its final name; false
  // refuses it, and nothing is written under its name. Its file or folder is
  // made after the answer, unless the library offered the entry from one of
  // its own threads: then the answer comes while the entry is written.
  using TEntryExtractHandler = std::function<bool(int32_t entryIndex)>;
  // Progress of the library's current operation: bytes done while extracting.
  using TProgressHandler = std::function<void(int64_t value, int64_t maxValue)>;
  // Packed and unpacked bytes so far while extracting.
  using TRatioHandler = std::function<void(int64_t inSize, int64_t outSize)>;
  // Asked, when the library wants the password to open the archive, with the
  // password text to hand over (which it may change); false cancels the opening.
  using TPasswordQueryHandler = std::function<bool(platform::UnicodeString& password)>;
  // Asked for volume index before it is opened: may change its file name or
  // hand over a stream of its own, which the archive then shares.
  using TVolumeQueryHandler =
      std::function<void(int32_t index, std::filesystem::path& fileName, std::shared_ptr<platform::TStream>& stream)>;
  // Asked for the most bytes of the archive that volume index holds (0: no limit).
  using TVolumeSizeQueryHandler = std::function<void(int32_t index, int64_t& limit)>;

  // Opens the file for reading; throws EArcError (File) when it cannot be opened.
  // A file named "*.001" is the first volume of a split archive whose further
  // volumes, "*.002" on, lie beside it.
  explicit TArc7zDecompressArchive(const std::filesystem::path& archiveFile,
                                   TArchiveLibrary& library = ArchiveLibrary());
  ~TArc7zDecompressArchive();
  TArc7zDecompressArchive(const TArc7zDecompressArchive&) = delete;
  TArc7zDecompressArchive& operator=(const TArc7zDecompressArchive&) = delete;

  // Handed to the library only when it asks for a password.
  void SetPasswordText(platform::UnicodeString password) { m_passwordText = std::move(password); }
  void SetEntryExtractHandler(TEntryExtractHandler handler);
  void SetProgressHandler(TProgressHandler handler);
  void SetRatioHandler(TRatioHandler handler);
  void SetPasswordQueryHandler(TPasswordQueryHandler handler);
  // Volumes are gathered once, before the archive is opened.
  void SetVolumeQueryHandler(TVolumeQueryHandler handler);
  void SetVolumeSizeQueryHandler(TVolumeSizeQueryHandler handler);

  // Threads the library may use to unpack; above 1 it is handed to the library
  // when the archive is opened. 1 leaves the library's own choice.
  int32_t ThreadCount() const { return m_threadCount; }
  void SetThreadCount(int32_t count);

  // The stop of the caller's run, asked at each of the library's call backs on
  // whichever thread the library makes it, so it must be safe from any thread.
  // Once it answers true, the current operation ends and throws
  // EArcCompressionCancelled.
  using TStopQuery = std::function<bool()>;
  void SetStopQuery(TStopQuery query);
  // A cancel is requested while the stop query answers true.
  bool CancelRequested() const { return m_stopQuery && m_stopQuery(); }

  // Opens the archive when needed and lists its entries again.
  void ReadEntryList();
  int32_t EntryCount() const { return int32_t(m_entries.size()); }
  const TArcSevenzipDecompressItem& EntryAt(int32_t index) const { return *m_entries.at(size_t(index)); }
  TArcSevenzipDecompressItem& EntryAt(int32_t index) { return *m_entries.at(size_t(index)); }

  // Writes every entry below destination. Succeeds only when every entry ended
  // well; otherwise the first failure is thrown after the library has finished,
  // and each entry tells its own outcome. Nothing is written outside destination,
  // and no existing file is replaced by an entry that did not end well.
  void ExtractEverything(const std::filesystem::path& destination, bool createFolders);

  // True once the library read the archive from a thread other than the caller's.
  bool InStreamCalledFromOtherThreads() const;
  // True once the library offered an entry from a thread other than the caller's.
  bool EntryOfferedFromOtherThreads() const { return m_entryOfferedFromOtherThreads.load(); }

  // Throws "Operation is not supported while decompressing" during an extraction.
  void RefuseWhileExtracting() const;

  // For the objects handed to the library.
  const platform::UnicodeString& PasswordText() const { return m_passwordText; }
  void SetProgressMaximum(int64_t maximum) { m_progressMaximum.store(maximum); }
  // False once a cancel is requested.
  bool ReportProgress(int64_t value);
  bool ReportRatio(int64_t inSize, int64_t outSize);
  // The password query handler's answer; true when there is none.
  bool QueryPassword();
  // Ends the current operation as cancelled: throws EArcCompressionCancelled.
  [[noreturn]] void AbortOperation();
  // Checks the entry and makes its target; a null stream when the entry was
  // refused, failed, or is a folder.
  TComPtr<ISequentialOutStream> PrepareEntryTarget(uint32_t index);
  void FinishEntry(uint32_t index, int32_t libraryResult);

 private:
  void EnsureOpen();
  void AcquireInArchive();
  void ApplyLibraryProperties();
  std::shared_ptr<const TArcByteSource> ArchiveBytes();
  std::shared_ptr<platform::TStream> VolumeStreamAt(int32_t index);
  int64_t VolumeLimitAt(int32_t index);
  void CheckOperationResult(HRESULT result) const;
  void RunExtraction(TArcDestination& destination, bool createFolders);
  void RaiseFirstEntryFailure() const;
  TArcSevenzipDecompressItem& EntryForLibrary(uint32_t index);
  bool OnCallerThread() const { return std::this_thread::get_id() == m_callerThread.load(); }
  // On the caller's thread: hands what came from other threads to the handlers.
  void CatchUp();
  void DeliverPendingReports();
  struct TLateEntry;
  void ResolveLateEntry(const TLateEntry& late, int32_t libraryResult);
  void MakeFolder(TArcSevenzipDecompressItem& entry, std::span<const std::string> names);

  TArchiveLibrary& m_library;
  std::shared_ptr<const TArcArchiveFile> m_file;
  std::vector<TArcCompressionVolume> m_volumes;
  bool m_numberedVolumes { false };
  int32_t m_currentVolumeIndex { -1 };
  platform::UnicodeString m_passwordText;
  TEntryExtractHandler m_entryExtractHandler;
  TProgressHandler m_progressHandler;
  TRatioHandler m_ratioHandler;
  TPasswordQueryHandler m_passwordQueryHandler;
  TVolumeQueryHandler m_volumeQueryHandler;
  TVolumeSizeQueryHandler m_volumeSizeQueryHandler;
  int32_t m_threadCount { 1 };
  TStopQuery m_stopQuery;
  // Set when one of our callbacks ended the library's operation (a cancel, a
  // refused password): its E_ABORT is then ours, no failure of the library's.
  std::atomic<bool> m_aborted { false };
  TComPtr<IInArchive> m_inArchive;
  TComPtr<TArcSevenzipInStream> m_inStream;
  std::vector<std::unique_ptr<TArcSevenzipDecompressItem>> m_entries;
  bool m_opened { false };
  bool m_listed { false };
  bool m_extracting { false };
  bool m_createFolders { false };
  TArcDestination* m_destination { nullptr };
  std::atomic<int64_t> m_progressMaximum { 0 };
  // The latest reports made on other threads, not yet handed to the handlers.
  std::atomic<int64_t> m_latestProgress { 0 };
  std::atomic<int64_t> m_latestRatioIn { 0 };
  std::atomic<int64_t> m_latestRatioOut { 0 };
  std::atomic<bool> m_progressPending { false };
  std::atomic<bool> m_ratioPending { false };
  // Entries offered on other threads: the handler decides on each later, and
  // none takes its final name before. The library's result is kept meanwhile.
  struct TLateEntry {
    uint32_t index;
    bool decided { false };
    bool accepted { false };
    std::optional<int32_t> libraryResult;
    std::vector<std::string> folderNames;
  };
  std::mutex m_lateLock;
  std::vector<TLateEntry> m_lateEntries;
  std::atomic<bool> m_entryOfferedFromOtherThreads { false };
  // The thread that runs the current operation: handlers run on it alone.
  std::atomic<std::thread::id> m_callerThread { std::this_thread::get_id() };
};

}  // namespace installer::archive
