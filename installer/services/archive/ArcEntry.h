#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "installer/services/archive/ArcComAbi.h"
#include "installer/services/archive/ArcTargetFiles.h"

namespace installer::archive {

struct IInArchive;

// How an entry's extraction ended.
enum EArcEntryOutcome : uint8_t {
  kOutcomeNone = 0,               // not extracted (yet)
  kOutcomeOk = 1,
  kOutcomeUnsupportedMethod = 2,
  kOutcomeDataError = 3,
  kOutcomeCrcError = 4,
  kOutcomeUnknownError = 5,
  kOutcomeRefused = 6,            // its name or kind was refused; nothing written
  kOutcomeFileFailed = 7,         // its file or folder could not be written
};

// Bits of PresentProperties, numbered as the entry's properties.
enum EArcEntryProperty : uint32_t {
  kPropStoredPath = 0, kPropCompressedSize = 1, kPropStoredExtension = 2, kPropUnpackedSize = 3,
  kPropFileAttributes = 5, kPropCreatedTime = 6, kPropAccessedTime = 7, kPropModifiedTime = 8,
  kPropEntryComment = 9, kPropHostSystem = 10, kPropHostFileSystem = 11, kPropOwnerUser = 12,
  kPropOwnerGroup = 13, kPropChecksum = 14, kPropMethodName = 16, kPropIsEncrypted = 17,
  kPropPosixAttributes = 18, kPropLinkTarget = 19,
};

constexpr uint32_t kFileAttributeFolder = 0x10;
constexpr uint32_t kFileAttributeReparsePoint = 0x400;
// The high 16 bits of the attributes hold a POSIX mode when this bit is set.
constexpr uint32_t kFileAttributePosixMode = 0x8000;

// One item of an opened archive: its properties as the library reports them, and
// where and how its extraction ended.
class TArcSevenzipDecompressItem {
 public:
  TArcSevenzipDecompressItem() = default;
  TArcSevenzipDecompressItem(const TArcSevenzipDecompressItem&) = delete;
  TArcSevenzipDecompressItem& operator=(const TArcSevenzipDecompressItem&) = delete;

  // Reads the item's properties; a failing code or a value of an unexpected type
  // throws EArcError.
  void LoadEntryFromArchive(IInArchive& archive, uint32_t index);

  bool Has(EArcEntryProperty property) const { return (m_presentProperties >> property) & 1u; }
  uint32_t ArchiveIndex() const { return m_archiveIndex; }
  const std::u16string& StoredPath() const { return m_storedPath; }
  const std::u16string& StoredExtension() const { return m_storedExtension; }
  int64_t UnpackedSize() const { return m_unpackedSize; }
  int64_t CompressedSize() const { return m_compressedSize; }
  uint32_t FileAttributes() const { return m_fileAttributes; }
  uint32_t PosixAttributes() const { return m_posixAttributes; }
  const std::u16string& LinkTarget() const { return m_linkTarget; }
  const std::u16string& MethodName() const { return m_methodName; }
  bool IsEncrypted() const { return m_isEncrypted; }
  uint32_t Checksum() const { return m_checksum; }
  FILETIME ModifiedTime() const { return m_modifiedTime; }
  bool IsFolder() const { return m_fileAttributes & kFileAttributeFolder; }
  // A link by its POSIX mode, its reparse bit or a link target.
  bool IsLink() const;

  // Extraction state.
  EArcEntryOutcome EntryOutcome() const { return m_outcome; }
  const std::string& FailureReason() const { return m_failureReason; }
  const std::filesystem::path& TargetPath() const { return m_targetPath; }

  void BeginExtraction();
  void SetTargetPath(std::filesystem::path path) { m_targetPath = std::move(path); }
  void SetPendingFile(std::shared_ptr<TArcTargetFile> file) { m_pendingFile = std::move(file); }
  void Fail(EArcEntryOutcome outcome, std::string reason);
  // Applies the library's result: an OK file takes its final name.
  void Finish(int32_t libraryResult);
  // Ends an entry the library never finished.
  void EndExtraction();

 private:
  TArcFileTimes TimesToApply() const;
  void StoreProperty(IInArchive& archive, PROPID id);

  uint32_t m_presentProperties { 0 };
  uint32_t m_archiveIndex { 0xFFFFFFFFu };
  std::u16string m_storedPath;
  std::u16string m_storedExtension;
  int64_t m_compressedSize { 0 };
  int64_t m_unpackedSize { 0 };
  uint32_t m_fileAttributes { 0 };
  FILETIME m_createdTime {};
  FILETIME m_accessedTime {};
  FILETIME m_modifiedTime {};
  std::u16string m_entryComment;
  std::u16string m_hostSystem;
  std::u16string m_hostFileSystem;
  std::u16string m_ownerUser;
  std::u16string m_ownerGroup;
  uint32_t m_checksum { 0 };
  std::u16string m_methodName;
  bool m_isEncrypted { false };
  uint32_t m_posixAttributes { 0 };
  std::u16string m_linkTarget;

  EArcEntryOutcome m_outcome { kOutcomeNone };
  std::string m_failureReason;
  std::filesystem::path m_targetPath;
  std::shared_ptr<TArcTargetFile> m_pendingFile;
};

}  // namespace installer::archive
