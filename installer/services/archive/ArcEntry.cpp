/*
 * Loads an item's properties by asking the library for each id in a fixed order, converting its
 * typed value and recording which are present, then drives the item through extraction.
 * BeginExtraction resets the result, the caller attaches a target path and a pending file, and
 * Finish applies the library's result by committing or discarding that file. EndExtraction closes
 * an entry left without an outcome. Every failure goes through Fail, which discards the pending
 * file.
 */
#include "installer/services/archive/ArcEntry.h"

#include <sys/stat.h>

#include <cstring>

#include "installer/services/archive/ArcBstr.h"
#include "installer/services/archive/ArcErrors.h"
#include "installer/services/archive/ArcLibraryInterfaces.h"
#include "installer/services/archive/TArc7zDecompressArchive.h"

namespace installer::archive {

namespace {

// The order in which an item's properties are read.
constexpr PROPID kPropertiesRead[] {
  // kpidIsDir comes after kpidAttrib, so its folder bit overrides whatever the attribute word said
  // while the other attribute bits survive.
  kpidPath,  kpidExtension, kpidAttrib,    kpidIsDir,       kpidSize,       kpidPackSize, kpidCTime,
  kpidATime, kpidMTime,     kpidComment,   kpidHostOS,      kpidFileSystem, kpidUser,     kpidGroup,
  kpidCRC,   kpidMethod,    kpidEncrypted, kpidPosixAttrib, kpidLink,
};

[[noreturn]] void ThrowUnknownType(const PROPVARIANT& value, PROPID id) {
  throw EArcCompressionError(
      EArcErrorCategory::LibraryResult, E_UNEXPECTED,
      "Sevenzip: Unknown value type (" + std::to_string(value.vt) + ") for property ID " + std::to_string(id));
}

// Numbers become decimal text with each digit widened to one UTF-16 unit, e.g. a VT_UI4 of 42
// gives u"42"; only VT_BSTR is taken as text.
std::u16string ReadText(const PROPVARIANT& value, PROPID id) {
  auto ascii = [](const std::string& digits) { return std::u16string(digits.begin(), digits.end()); };
  switch (value.vt) {
    case VT_I2:
    case VT_I1: return ascii(std::to_string(value.iVal));
    case VT_I4:
    case VT_INT: return ascii(std::to_string(value.lVal));
    case VT_UI1: return ascii(std::to_string(value.bVal));
    case VT_UI2: return ascii(std::to_string(value.uiVal));
    case VT_UI4:
    case VT_UINT: return ascii(std::to_string(value.ulVal));
    case VT_I8: return ascii(std::to_string(value.hVal));
    case VT_UI8: return ascii(std::to_string(value.uhVal));
    case VT_BSTR: return BstrToUtf16(value.bstrVal);
    default: ThrowUnknownType(value, id);
  }
}

// Widens each integer kind to int64_t; booleans, texts and times throw.
int64_t ReadNumber(const PROPVARIANT& value, PROPID id) {
  switch (value.vt) {
    case VT_I2:
    case VT_I1: return value.iVal;
    case VT_I4:
    case VT_INT: return value.lVal;
    case VT_UI1: return value.bVal;
    case VT_UI2: return value.uiVal;
    case VT_UI4:
    case VT_UINT: return value.ulVal;
    case VT_I8:
    case VT_UI8: return value.hVal;
    default: ThrowUnknownType(value, id);
  }
}

// Keeps only the low 32 bits of the number.
uint32_t Read32(const PROPVARIANT& value, PROPID id) { return uint32_t(ReadNumber(value, id)); }

FILETIME ReadFileTime(const PROPVARIANT& value, PROPID id) {
  if (value.vt != VT_FILETIME) ThrowUnknownType(value, id);
  return value.filetime;
}

bool ReadBool(const PROPVARIANT& value, PROPID id) {
  if (value.vt != VT_BOOL) ThrowUnknownType(value, id);
  return value.boolVal != 0;
}

timespec ToTimespec(FILETIME time) {
  // 100-ns units since 1601 to the POSIX epoch.
  constexpr int64_t kUnitsTo1970 = 116444736000000000LL;
  // The two halves form one count of 100-ns units, shifted here to count from 1970.
  const int64_t units = int64_t((uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime) - kUnitsTo1970;
  int64_t seconds = units / 10000000;
  int64_t rest = units % 10000000;
  // Division truncates toward zero, so a negative remainder is moved into the nanoseconds: units
  // of -5 give seconds 0 and rest -5, then seconds -1 and rest 9999995, i.e. 999999500 ns.
  if (rest < 0) {
    rest += 10000000;
    --seconds;
  }
  return timespec { time_t(seconds), long(rest * 100) };
}

const char* LibraryResultReason(int32_t result) {
  switch (result) {
    case kOperationUnsupportedMethod: return "Unsupported method";
    case kOperationDataError: return "Data error";
    case kOperationCrcError: return "CRC error";
    default: return "Unknown error";
  }
}

// Any library code other than these three becomes the unknown-error outcome.
EArcEntryOutcome LibraryResultOutcome(int32_t result) {
  switch (result) {
    case kOperationUnsupportedMethod: return kOutcomeUnsupportedMethod;
    case kOperationDataError: return kOutcomeDataError;
    case kOperationCrcError: return kOutcomeCrcError;
    default: return kOutcomeUnknownError;
  }
}

}  // namespace

// Presence, target and pending file are cleared first so nothing from an earlier index lingers.
// The changed mask is zeroed afterwards because loaded values are not changes.
void TArcSevenzipDecompressItem::LoadEntryFromArchive(IInArchive& archive, uint32_t index) {
  m_presentProperties = 0;
  m_archiveIndex = index;
  m_targetPath.clear();
  m_pendingFile.reset();
  for (PROPID id : kPropertiesRead) StoreProperty(archive, id);
  m_changedProperties = 0;
}

// An item with no owning archive may always change; otherwise the archive throws while it
// extracts.
void TArcSevenzipDecompressItem::CheckBeforeChange() const {
  if (m_archive) m_archive->RefuseWhileExtracting();
}

void TArcSevenzipDecompressItem::SetMarked(bool marked) {
  CheckBeforeChange();
  m_marked = marked;
}

void TArcSevenzipDecompressItem::SetStoredPath(std::u16string path) {
  CheckBeforeChange();
  // An equal path returns before Change, so the changed mask keeps its earlier value.
  if (path == m_storedPath) return;
  Change(m_storedPath, std::move(path), kPropStoredPath);
}

void TArcSevenzipDecompressItem::SetStoredExtension(std::u16string extension) {
  // Empty stays empty, and "gz" becomes ".gz" while ".gz" is kept as it is.
  if (!extension.empty() && extension.front() != u'.') extension.insert(extension.begin(), u'.');
  Change(m_storedExtension, std::move(extension), kPropStoredExtension);
}

void TArcSevenzipDecompressItem::SetFolder(bool folder) {
  // Only the folder bit is toggled, yet the attributes are marked changed even when the bit
  // already had that value.
  Change(m_fileAttributes, folder ? m_fileAttributes | kFileAttributeFolder : m_fileAttributes & ~kFileAttributeFolder,
         kPropFileAttributes);
}

std::u16string TArcSevenzipDecompressItem::StoredExtension() const {
  if (m_storedPath.empty()) return m_storedExtension;
  // The library separates names with "/", others with "\".
  const size_t dot = m_storedPath.rfind(u'.');
  // A dot followed by any separator belongs to a folder name: "dir.d/file" gives "", while
  // "dir/a.tar.gz" gives ".gz".
  if (dot == std::u16string::npos || m_storedPath.find_first_of(u"\\/;", dot) != std::u16string::npos) return {};
  return m_storedPath.substr(dot);
}

void TArcSevenzipDecompressItem::StoreProperty(IInArchive& archive, PROPID id) {
  TPropVariant holder;
  // A failing code throws before the value is read; the holder clears the value on every path,
  // including the type errors thrown below.
  CheckLibraryResult(archive.GetProperty(m_archiveIndex, id, holder.Receive()));
  const PROPVARIANT& value = holder.Value();
  // Empty or null values leave the field and its presence bit untouched, so Has reports only what
  // the library gave.
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) return;
  auto mark = [this](EArcEntryProperty property) { m_presentProperties |= 1u << property; };
  switch (id) {
    case kpidPath:
      m_storedPath = ReadText(value, id);
      mark(kPropStoredPath);
      break;
    case kpidExtension:
      m_storedExtension = ReadText(value, id);
      mark(kPropStoredExtension);
      break;
    case kpidAttrib:
      m_fileAttributes = Read32(value, id);
      mark(kPropFileAttributes);
      break;
    case kpidIsDir:
      m_fileAttributes =
          ReadBool(value, id) ? m_fileAttributes | kFileAttributeFolder : m_fileAttributes & ~kFileAttributeFolder;
      mark(kPropFileAttributes);
      break;
    case kpidSize:
      m_unpackedSize = ReadNumber(value, id);
      mark(kPropUnpackedSize);
      break;
    case kpidPackSize:
      m_compressedSize = ReadNumber(value, id);
      mark(kPropCompressedSize);
      break;
    case kpidCTime:
      m_createdTime = ReadFileTime(value, id);
      mark(kPropCreatedTime);
      break;
    case kpidATime:
      m_accessedTime = ReadFileTime(value, id);
      mark(kPropAccessedTime);
      break;
    case kpidMTime:
      m_modifiedTime = ReadFileTime(value, id);
      mark(kPropModifiedTime);
      break;
    case kpidComment:
      m_entryComment = ReadText(value, id);
      mark(kPropEntryComment);
      break;
    case kpidHostOS:
      m_hostSystem = ReadText(value, id);
      mark(kPropHostSystem);
      break;
    case kpidFileSystem:
      m_hostFileSystem = ReadText(value, id);
      mark(kPropHostFileSystem);
      break;
    case kpidUser:
      m_ownerUser = ReadText(value, id);
      mark(kPropOwnerUser);
      break;
    case kpidGroup:
      m_ownerGroup = ReadText(value, id);
      mark(kPropOwnerGroup);
      break;
    case kpidCRC:
      m_checksum = Read32(value, id);
      mark(kPropChecksum);
      break;
    case kpidMethod:
      m_methodName = ReadText(value, id);
      mark(kPropMethodName);
      break;
    case kpidEncrypted:
      m_isEncrypted = ReadBool(value, id);
      mark(kPropIsEncrypted);
      break;
    case kpidPosixAttrib:
      m_posixAttributes = Read32(value, id);
      mark(kPropPosixAttributes);
      break;
    case kpidLink:
      m_linkTarget = ReadText(value, id);
      mark(kPropLinkTarget);
      break;
    default: break;
  }
}

bool TArcSevenzipDecompressItem::IsLink() const {
  if (m_fileAttributes & kFileAttributeReparsePoint) return true;
  // The mode sits in the high half: 0xA1FF8000 has the mode bit and a high half of 0xA1FF, a link
  // with mode 0777.
  if ((m_fileAttributes & kFileAttributePosixMode) && S_ISLNK(m_fileAttributes >> 16)) return true;
  if (Has(kPropPosixAttributes) && S_ISLNK(m_posixAttributes)) return true;
  return !m_linkTarget.empty();
}

// Each extraction starts from kOutcomeNone, which Finish and EndExtraction read as "not yet
// decided".
void TArcSevenzipDecompressItem::BeginExtraction() {
  m_marked = true;
  m_outcome = kOutcomeNone;
  m_failureReason.clear();
  m_systemError = 0;
  m_targetPath.clear();
  m_pendingFile.reset();
}

void TArcSevenzipDecompressItem::Fail(EArcEntryOutcome outcome, std::string reason, int systemError) {
  m_outcome = outcome;
  m_failureReason = std::move(reason);
  m_systemError = systemError;
  // The file is taken out before Discard, so a later Fail or EndExtraction finds none to discard
  // again.
  if (auto file = std::exchange(m_pendingFile, nullptr)) file->Discard();
}

void TArcSevenzipDecompressItem::Finish(int32_t libraryResult) {
  // A failure recorded during the write wins over the library's result; calling Fail again
  // discards any file attached since then.
  if (m_outcome != kOutcomeNone) return Fail(m_outcome, m_failureReason, m_systemError);
  if (libraryResult != kOperationOk)
    return Fail(LibraryResultOutcome(libraryResult), LibraryResultReason(libraryResult));
  // Folders have no pending file, so an OK result alone is enough for them to succeed.
  if (IsFolder()) {
    m_outcome = kOutcomeOk;
    return;
  }
  std::shared_ptr<TArcTargetFile> file = std::exchange(m_pendingFile, nullptr);
  if (!file) return Fail(kOutcomeFileFailed, "no file was written");
  // A file succeeds only with a zero write error and a Commit that does not throw; an EArcError
  // from Commit becomes kOutcomeFileFailed with its errno.
  if (file->WriteError() != 0) return Fail(kOutcomeFileFailed, std::strerror(file->WriteError()), file->WriteError());
  try {
    file->Commit(TimesToApply());
    m_outcome = kOutcomeOk;
  } catch (const EArcError& error) {
    Fail(kOutcomeFileFailed, error.what(), error.SystemError());
  }
}

void TArcSevenzipDecompressItem::EndExtraction() {
  // An entry still without an outcome becomes an unknown error; the exchange below also removes a
  // file attached after an outcome was set.
  if (m_outcome == kOutcomeNone) Fail(kOutcomeUnknownError, "not extracted by the library");
  if (auto file = std::exchange(m_pendingFile, nullptr)) file->Discard();
}

TArcFileTimes TArcSevenzipDecompressItem::TimesToApply() const {
  TArcFileTimes times;
  // Access time is applied only when present. Modification time falls back to creation time and
  // then to access time, so an entry with only a creation time gets it as its modification time.
  if (Has(kPropAccessedTime)) times.accessed = ToTimespec(m_accessedTime);
  if (Has(kPropModifiedTime)) times.modified = ToTimespec(m_modifiedTime);
  else if (Has(kPropCreatedTime)) times.modified = ToTimespec(m_createdTime);
  else if (Has(kPropAccessedTime)) times.modified = ToTimespec(m_accessedTime);
  return times;
}

}  // namespace installer::archive
