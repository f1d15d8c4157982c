/*
 * Declares the library's interfaces as abstract structs whose method order is the binary contract,
 * so members must not be reordered or inserted. Each struct carries its id for QueryInterface.
 * Each one's destructor is protected and non-virtual, so objects are released through Release and
 * never deleted through these pointers. Derived interfaces put their base's methods first. The
 * file also holds the ask modes and operation results that the extract callback exchanges, the
 * item property ids, and the 7z format class id.
 */
#pragma once

// The interfaces of the 7-Zip library that the bridge calls or answers, with their
// ids and methods in the library's vtable order.

#include "installer/services/archive/ArcComAbi.h"

namespace installer::archive {

struct ISequentialInStream : IUnknown {
  static constexpr GUID Id = LibraryId(0, 0, 0x03, 0x01);
  virtual HRESULT Read(void* data, uint32_t size, uint32_t* processedSize) = 0;

 protected:
  ~ISequentialInStream() = default;
};

// Derives from ISequentialInStream, so Read keeps the slot before Seek.
struct IInStream : ISequentialInStream {
  static constexpr GUID Id = LibraryId(0, 0, 0x03, 0x03);
  virtual HRESULT Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) = 0;

 protected:
  ~IInStream() = default;
};

// A separate interface from IInStream; TArcSevenzipInStream answers both.
struct IStreamGetSize : IUnknown {
  static constexpr GUID Id = LibraryId(0, 0, 0x03, 0x06);
  virtual HRESULT GetSize(uint64_t* size) = 0;

 protected:
  ~IStreamGetSize() = default;
};

struct ISequentialOutStream : IUnknown {
  static constexpr GUID Id = LibraryId(0, 0, 0x03, 0x02);
  virtual HRESULT Write(const void* data, uint32_t size, uint32_t* processedSize) = 0;

 protected:
  ~ISequentialOutStream() = default;
};

// Seek and SetSize follow Write in the vtable.
struct IOutStream : ISequentialOutStream {
  static constexpr GUID Id = LibraryId(0, 0, 0x03, 0x04);
  virtual HRESULT Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) = 0;
  virtual HRESULT SetSize(uint64_t newSize) = 0;

 protected:
  ~IOutStream() = default;
};

// The base of IArchiveExtractCallback: SetTotal and SetCompleted take the first slots after
// IUnknown.
struct IProgress : IUnknown {
  static constexpr GUID Id = LibraryId(0, 0, 0x00, 0x05);
  virtual HRESULT SetTotal(uint64_t total) = 0;
  virtual HRESULT SetCompleted(const uint64_t* completed) = 0;

 protected:
  ~IProgress() = default;
};

struct ICompressProgressInfo : IUnknown {
  static constexpr GUID Id = LibraryId(0, 0, 0x04, 0x04);
  virtual HRESULT SetRatioInfo(const uint64_t* inSize, const uint64_t* outSize) = 0;

 protected:
  ~ICompressProgressInfo() = default;
};

struct ICryptoGetTextPassword : IUnknown {
  static constexpr GUID Id = LibraryId(0, 0, 0x05, 0x10);
  virtual HRESULT CryptoGetTextPassword(BSTR* password) = 0;

 protected:
  ~ICryptoGetTextPassword() = default;
};

// Not derived from IProgress; its SetTotal and SetCompleted take file and byte counts by pointer.
struct IArchiveOpenCallback : IUnknown {
  static constexpr GUID Id = LibraryId(0, 0, 0x06, 0x10);
  virtual HRESULT SetTotal(const uint64_t* files, const uint64_t* bytes) = 0;
  virtual HRESULT SetCompleted(const uint64_t* files, const uint64_t* bytes) = 0;

 protected:
  ~IArchiveOpenCallback() = default;
};

// Ask modes of GetStream and PrepareOperation.
enum : int32_t { kAskExtract = 0, kAskTest = 1, kAskSkip = 2 };

// Results of SetOperationResult.
enum : int32_t { kOperationOk = 0, kOperationUnsupportedMethod = 1, kOperationDataError = 2, kOperationCrcError = 3 };

// Through IProgress its first own method, GetStream, comes after SetTotal and SetCompleted.
struct IArchiveExtractCallback : IProgress {
  static constexpr GUID Id = LibraryId(0, 0, 0x06, 0x20);
  virtual HRESULT GetStream(uint32_t index, ISequentialOutStream** stream, int32_t askMode) = 0;
  virtual HRESULT PrepareOperation(int32_t askMode) = 0;
  virtual HRESULT SetOperationResult(int32_t result) = 0;

 protected:
  ~IArchiveExtractCallback() = default;
};

// Item property ids the bridge reads.
enum : PROPID {
  // Only these ids are named here; the numbers are what GetProperty is asked with, so they must
  // match the library's.
  kpidPath = 3,
  kpidExtension = 5,
  kpidIsDir = 6,
  kpidSize = 7,
  kpidPackSize = 8,
  kpidAttrib = 9,
  kpidCTime = 10,
  kpidATime = 11,
  kpidMTime = 12,
  kpidEncrypted = 15,
  kpidCRC = 19,
  kpidMethod = 22,
  kpidHostOS = 23,
  kpidFileSystem = 24,
  kpidUser = 25,
  kpidGroup = 26,
  kpidComment = 28,
  kpidPosixAttrib = 53,
  kpidLink = 54,
};

struct IInArchive : IUnknown {
  static constexpr GUID Id = LibraryId(0, 0, 0x06, 0x60);
  // Takes the archive as an IInStream; a callback may accompany the open.
  virtual HRESULT Open(IInStream* stream, const uint64_t* maxCheckStartPosition, IArchiveOpenCallback* callback) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT GetNumberOfItems(uint32_t* count) = 0;
  virtual HRESULT GetProperty(uint32_t index, PROPID propId, PROPVARIANT* value) = 0;
  // Takes count entry indices and reports through the given callback.
  virtual HRESULT Extract(const uint32_t* indices, uint32_t count, int32_t testMode,
                          IArchiveExtractCallback* callback) = 0;
  virtual HRESULT GetArchiveProperty(PROPID propId, PROPVARIANT* value) = 0;
  virtual HRESULT GetNumberOfProperties(uint32_t* count) = 0;
  virtual HRESULT GetPropertyInfo(uint32_t index, BSTR* name, PROPID* propId, VARTYPE* type) = 0;
  virtual HRESULT GetNumberOfArchiveProperties(uint32_t* count) = 0;
  virtual HRESULT GetArchivePropertyInfo(uint32_t index, BSTR* name, PROPID* propId, VARTYPE* type) = 0;

 protected:
  ~IInArchive() = default;
};

// Settings of a format handler, such as "MT" (threads).
struct ISetProperties : IUnknown {
  static constexpr GUID Id = LibraryId(0, 0, 0x06, 0x03);
  // names and values are parallel arrays of count entries each.
  virtual HRESULT SetProperties(const OLECHAR* const* names, const PROPVARIANT* values, uint32_t count) = 0;

 protected:
  ~ISetProperties() = default;
};

// Class id of the library's 7z format handler.
constexpr GUID kSevenZipFormatClassId {
  0x23170F69u, 0x40C1, 0x278A, { 0x10, 0x00, 0x00, 0x01, 0x10, 0x07, 0x00, 0x00 }
};

}  // namespace installer::archive
