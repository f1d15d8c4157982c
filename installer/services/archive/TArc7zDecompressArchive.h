#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "installer/services/archive/ArcArchiveFile.h"
#include "installer/services/archive/ArcComPtr.h"
#include "installer/services/archive/ArcEntry.h"
#include "installer/services/archive/ArcLibraryInterfaces.h"
#include "installer/services/archive/ArchiveLibrary.h"
#include "platform/UnicodeText.h"

namespace installer::archive {

class TArcDestination;
class TArcSevenzipInStream;

// A 7z archive file unpacked through the 7-Zip library. Failures throw EArcError
// (or a class below it) with a category and a code.
class TArc7zDecompressArchive {
 public:
  // Asked before an entry's file or folder is made; false refuses the entry.
  using TEntryExtractHandler = std::function<bool(int32_t entryIndex, const platform::UnicodeString& targetPath)>;
  // Progress of the library's current operation: bytes done while extracting.
  using TProgressHandler = std::function<void(int64_t value, int64_t maxValue)>;

  // Opens the file for reading; throws EArcError (File) when it cannot be opened.
  explicit TArc7zDecompressArchive(const std::filesystem::path& archiveFile,
                                   TArchiveLibrary& library = ArchiveLibrary());
  ~TArc7zDecompressArchive();
  TArc7zDecompressArchive(const TArc7zDecompressArchive&) = delete;
  TArc7zDecompressArchive& operator=(const TArc7zDecompressArchive&) = delete;

  // Handed to the library only when it asks for a password.
  void SetPasswordText(platform::UnicodeString password) { m_passwordText = std::move(password); }
  void SetEntryExtractHandler(TEntryExtractHandler handler);
  void SetProgressHandler(TProgressHandler handler);

  // Opens the archive when needed and lists its entries again.
  void ReadEntryList();
  int32_t EntryCount() const { return int32_t(m_entries.size()); }
  const TArcSevenzipDecompressItem& EntryAt(int32_t index) const { return *m_entries.at(size_t(index)); }

  // Writes every entry below destination. Succeeds only when every entry ended
  // well; otherwise the first failure is thrown after the library has finished,
  // and each entry tells its own outcome. Nothing is written outside destination,
  // and no existing file is replaced by an entry that did not end well.
  void ExtractEverything(const std::filesystem::path& destination, bool createFolders);

  // True once the library read the archive from a thread other than the caller's.
  bool InStreamCalledFromOtherThreads() const;

  // For the objects handed to the library.
  const platform::UnicodeString& PasswordText() const { return m_passwordText; }
  void SetProgressMaximum(int64_t maximum) { m_progressMaximum = maximum; }
  void ReportProgress(int64_t value);
  // Checks the entry and makes its target; a null stream when the entry was
  // refused, failed, or is a folder.
  TComPtr<ISequentialOutStream> PrepareEntryTarget(uint32_t index);
  void FinishEntry(uint32_t index, int32_t libraryResult);

 private:
  void RefuseWhileExtracting() const;
  void EnsureOpen();
  void AcquireInArchive();
  void RunExtraction(TArcDestination& destination, bool createFolders);
  void RaiseFirstEntryFailure() const;
  TArcSevenzipDecompressItem& EntryForLibrary(uint32_t index);
  bool OnCallerThread() const { return std::this_thread::get_id() == m_callerThread; }

  TArchiveLibrary& m_library;
  std::shared_ptr<const TArcArchiveFile> m_file;
  platform::UnicodeString m_passwordText;
  TEntryExtractHandler m_entryExtractHandler;
  TProgressHandler m_progressHandler;
  TComPtr<IInArchive> m_inArchive;
  TComPtr<TArcSevenzipInStream> m_inStream;
  std::vector<std::unique_ptr<TArcSevenzipDecompressItem>> m_entries;
  bool m_opened { false };
  bool m_listed { false };
  bool m_extracting { false };
  bool m_createFolders { false };
  TArcDestination* m_destination { nullptr };
  int64_t m_progressMaximum { 0 };
  // The thread that runs the current operation: handlers run on it alone.
  std::thread::id m_callerThread { std::this_thread::get_id() };
};

}  // namespace installer::archive
