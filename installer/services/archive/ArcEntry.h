#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "installer/services/archive/ArcComAbi.h"
#include "installer/services/archive/ArcTargetFiles.h"

namespace installer::archive {

struct IInArchive;
class TArc7zDecompressArchive;

// How an entry's extraction ended.
enum EArcEntryOutcome : uint8_t {
  kOutcomeNone = 0,  // not extracted (yet)
  kOutcomeOk = 1,
  kOutcomeUnsupportedMethod = 2,
  kOutcomeDataError = 3,
  kOutcomeCrcError = 4,
  kOutcomeUnknownError = 5,
  kOutcomeRefused = 6,     // its name or kind was refused; nothing written
  kOutcomeFileFailed = 7,  // its file or folder could not be written
  kOutcomeCancelled = 8,   // a cancel request came before it was written
};

// Bits of PresentProperties and ChangedProperties, numbered as the entry's properties.
enum EArcEntryProperty : uint32_t {
  kPropStoredPath = 0,
  kPropCompressedSize = 1,
  kPropStoredExtension = 2,
  kPropUnpackedSize = 3,
  kPropTargetPath = 4,
  kPropFileAttributes = 5,
  kPropCreatedTime = 6,
  kPropAccessedTime = 7,
  kPropModifiedTime = 8,
  kPropEntryComment = 9,
  kPropHostSystem = 10,
  kPropHostFileSystem = 11,
  kPropOwnerUser = 12,
  kPropOwnerGroup = 13,
  kPropChecksum = 14,
  kPropTargetStream = 15,
  kPropMethodName = 16,
  kPropIsEncrypted = 17,
  kPropPosixAttributes = 18,
  kPropLinkTarget = 19,
};

constexpr uint32_t kFileAttributeFolder = 0x10;
constexpr uint32_t kFileAttributeReparsePoint = 0x400;
// The high 16 bits of the attributes hold a POSIX mode when this bit is set.
constexpr uint32_t kFileAttributePosixMode = 0x8000;

// One item of an opened archive: its properties as the library reports them, and
// where and how its extraction ended. A property changed after loading is marked
// in ChangedProperties; no change is allowed while the archive extracts.
class TArcSevenzipDecompressItem {
 public:
  explicit TArcSevenzipDecompressItem(const TArc7zDecompressArchive* archive = nullptr) : m_archive(archive) {}
  TArcSevenzipDecompressItem(const TArcSevenzipDecompressItem&) = delete;
  TArcSevenzipDecompressItem& operator=(const TArcSevenzipDecompressItem&) = delete;

  // Reads the item's properties; a failing code or a value of an unexpected type
  // throws EArcError.
  void LoadEntryFromArchive(IInArchive& archive, uint32_t index);

  bool Has(EArcEntryProperty property) const { return (m_presentProperties >> property) & 1u; }
  uint32_t PresentProperties() const { return m_presentProperties; }
  uint32_t ChangedProperties() const { return m_changedProperties; }
  uint32_t ArchiveIndex() const { return m_archiveIndex; }
  bool Marked() const { return m_marked; }
  const std::u16string& StoredPath() const { return m_storedPath; }
  // With a stored path, the extension of its last name ("" when it has none).
  std::u16string StoredExtension() const;
  int64_t UnpackedSize() const { return m_unpackedSize; }
  int64_t CompressedSize() const { return m_compressedSize; }
  uint32_t FileAttributes() const { return m_fileAttributes; }
  FILETIME CreatedTime() const { return m_createdTime; }
  FILETIME AccessedTime() const { return m_accessedTime; }
  FILETIME ModifiedTime() const { return m_modifiedTime; }
  const std::u16string& EntryComment() const { return m_entryComment; }
  const std::u16string& HostSystem() const { return m_hostSystem; }
  const std::u16string& HostFileSystem() const { return m_hostFileSystem; }
  const std::u16string& OwnerUser() const { return m_ownerUser; }
  const std::u16string& OwnerGroup() const { return m_ownerGroup; }
  uint32_t Checksum() const { return m_checksum; }
  const std::u16string& MethodName() const { return m_methodName; }
  bool IsEncrypted() const { return m_isEncrypted; }
  uint32_t PosixAttributes() const { return m_posixAttributes; }
  const std::u16string& LinkTarget() const { return m_linkTarget; }
  bool IsFolder() const { return m_fileAttributes & kFileAttributeFolder; }
  // A link by its POSIX mode, its reparse bit or a link target.
  bool IsLink() const;

  // Changes; each throws "Operation is not supported while decompressing"
  // during an extraction.
  void SetMarked(bool marked);
  // An equal path changes nothing.
  void SetStoredPath(std::u16string path);
  // "txt" is stored as ".txt".
  void SetStoredExtension(std::u16string extension);
  void SetUnpackedSize(int64_t size) { Change(m_unpackedSize, size, kPropUnpackedSize); }
  void SetCompressedSize(int64_t size) { Change(m_compressedSize, size, kPropCompressedSize); }
  void SetFileAttributes(uint32_t attributes) { Change(m_fileAttributes, attributes, kPropFileAttributes); }
  // Sets or clears the folder bit of the attributes.
  void SetFolder(bool folder);
  void SetCreatedTime(FILETIME time) { Change(m_createdTime, time, kPropCreatedTime); }
  void SetAccessedTime(FILETIME time) { Change(m_accessedTime, time, kPropAccessedTime); }
  void SetModifiedTime(FILETIME time) { Change(m_modifiedTime, time, kPropModifiedTime); }
  void SetEntryComment(std::u16string text) { Change(m_entryComment, std::move(text), kPropEntryComment); }
  void SetHostSystem(std::u16string text) { Change(m_hostSystem, std::move(text), kPropHostSystem); }
  void SetHostFileSystem(std::u16string text) { Change(m_hostFileSystem, std::move(text), kPropHostFileSystem); }
  void SetOwnerUser(std::u16string text) { Change(m_ownerUser, std::move(text), kPropOwnerUser); }
  void SetOwnerGroup(std::u16string text) { Change(m_ownerGroup, std::move(text), kPropOwnerGroup); }
  void SetChecksum(uint32_t checksum) { Change(m_checksum, checksum, kPropChecksum); }
  void SetMethodName(std::u16string text) { Change(m_methodName, std::move(text), kPropMethodName); }
  void SetIsEncrypted(bool encrypted) { Change(m_isEncrypted, encrypted, kPropIsEncrypted); }
  void SetPosixAttributes(uint32_t attributes) { Change(m_posixAttributes, attributes, kPropPosixAttributes); }
  void SetLinkTarget(std::u16string text) { Change(m_linkTarget, std::move(text), kPropLinkTarget); }

  // Extraction state.
  EArcEntryOutcome EntryOutcome() const { return m_outcome; }
  const std::string& FailureReason() const { return m_failureReason; }
  // The errno its file or folder met when it failed so; 0 otherwise.
  int SystemError() const { return m_systemError; }
  const std::filesystem::path& TargetPath() const { return m_targetPath; }

  void BeginExtraction();
  void SetTargetPath(std::filesystem::path path) { m_targetPath = std::move(path); }
  void SetPendingFile(std::shared_ptr<TArcTargetFile> file) { m_pendingFile = std::move(file); }
  void Fail(EArcEntryOutcome outcome, std::string reason, int systemError = 0);
  // Applies the library's result: an OK file takes its final name.
  void Finish(int32_t libraryResult);
  // Ends an entry the library never finished.
  void EndExtraction();

 private:
  TArcFileTimes TimesToApply() const;
  void StoreProperty(IInArchive& archive, PROPID id);
  void CheckBeforeChange() const;
  template <class T, class V>
  void Change(T& field, V&& value, EArcEntryProperty property) {
    CheckBeforeChange();
    field = std::forward<V>(value);
    m_presentProperties |= 1u << property;
    m_changedProperties |= 1u << property;
  }

  const TArc7zDecompressArchive* m_archive { nullptr };
  uint32_t m_presentProperties { 0 };
  uint32_t m_changedProperties { 0 };
  bool m_marked { false };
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
  int m_systemError { 0 };
  std::filesystem::path m_targetPath;
  std::shared_ptr<TArcTargetFile> m_pendingFile;
};

}  // namespace installer::archive
