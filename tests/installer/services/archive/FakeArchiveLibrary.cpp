// Built as a loadable module; exports what the bridge loads, plus two functions
// that tests use to script it and read its counters.

#include "FakeArchiveLibrary.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "installer/services/archive/ArcLibraryInterfaces.h"

namespace {

using namespace installer::archive;
using namespace fake_library;

// There is one script and one set of counters for the whole module. Every FakeArchive and the
// exported functions share them, and FakeSetScript replaces the script and zeroes the counters.
FakeScript g_script {};
FakeStats g_stats {};

// The library's own text layout, made and freed here as the library would.
BSTR MakeText(const char16_t* text) {
  // Lays out a block of a 4-byte byte count, the text units, and a terminator, reckoning four
  // bytes per unit, and returns a pointer past the count. For u"ab" it allocates 4 + 8 + 4 = 16
  // bytes, and the count holds 8.
  const size_t length = std::char_traits<char16_t>::length(text);
  auto* block = static_cast<char*>(std::malloc(4 + 4 * length + 4));
  const uint32_t bytes = uint32_t(4 * length);
  std::memcpy(block, &bytes, 4);
  auto* units = reinterpret_cast<OLECHAR*>(block + 4);
  for (size_t i = 0; i < length; ++i) units[i] = OLECHAR(text[i]);
  units[length] = 0;
  return units;
}

void FreeText(BSTR text) {
  // Steps back over the 4-byte count to free the block that MakeText allocated. A null text is
  // ignored.
  if (text) std::free(reinterpret_cast<char*>(text) - 4);
}

// Returns quietly when the callback offers no password interface. Only a successful, non-null
// answer is counted. The length is read from the four bytes before the text, as MakeText lays it
// out, and at most 63 units are copied, so lastPassword always ends with a terminator. The answer
// is freed whether or not it was used.
void AskPassword(IUnknown* callback) {
  ICryptoGetTextPassword* getter = nullptr;
  if (callback->QueryInterface(ICryptoGetTextPassword::Id, reinterpret_cast<void**>(&getter)) != S_OK) return;
  BSTR password = nullptr;
  if (getter->CryptoGetTextPassword(&password) == S_OK && password) {
    ++g_stats.passwordRequests;
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<char*>(password) - 4, 4);
    size_t i = 0;
    for (; i < bytes / 4 && i < 63; ++i) g_stats.lastPassword[i] = char16_t(password[i]);
    g_stats.lastPassword[i] = 0;
  }
  FreeText(password);
  getter->Release();
}

// The reference count lives in g_stats.archiveReferences rather than in the object, and the
// constructor zeroes it. So the count describes only the newest archive object, and tests can read
// it from outside.
class FakeArchive final : public IInArchive, public ISetProperties {
 public:
  FakeArchive() { g_stats.archiveReferences = 0; }

  // IUnknown and IInArchive both map to the IInArchive base. Each success adds a reference, and
  // any other id gives null and E_NOINTERFACE.
  HRESULT QueryInterface(const GUID& iid, void** object) override {
    if (iid == IUnknown::Id || iid == IInArchive::Id) {
      *object = static_cast<IInArchive*>(this);
      AddRef();
      return S_OK;
    }
    if (iid == ISetProperties::Id) {
      *object = static_cast<ISetProperties*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ULONG(++g_stats.archiveReferences); }
  ULONG Release() override {
    // left is taken before the delete, so the return value never reads freed memory.
    const int left = --g_stats.archiveReferences;
    if (left == 0) {
      // Records whether the caller had already closed the archive before letting go of the last
      // reference. Close still runs either way, so the stream is always released.
      g_stats.lastReleaseAfterClose = m_stream == nullptr;
      Close();
      delete this;
    }
    return ULONG(left);
  }

  // The stream reference is taken before any check, so the E_FAIL paths keep it until Close or the
  // last Release. Origin 2 seeks to the end to get the size and origin 0 goes back to the start.
  // Up to six bytes are read and ignored. Progress is reported as a total of the script's count,
  // then null, then that count. The password is always asked for. A scripted failure closes the
  // archive first, so the stream is released before the error returns.
  HRESULT Open(IInStream* stream, const uint64_t*, IArchiveOpenCallback* callback) override {
    ++g_stats.openCalls;
    stream->AddRef();
    m_stream = stream;
    uint64_t size = 0;
    if (stream->Seek(0, 2, &size) != S_OK || stream->Seek(0, 0, nullptr) != S_OK) return E_FAIL;
    char header[6] {};
    uint32_t got = 0;
    if (stream->Read(header, sizeof header, &got) != S_OK) return E_FAIL;
    IStreamGetSize* sizer = nullptr;
    if (stream->QueryInterface(IStreamGetSize::Id, reinterpret_cast<void**>(&sizer)) == S_OK) {
      sizer->GetSize(&size);
      sizer->Release();
    }
    const uint64_t files = g_script.count;
    callback->SetTotal(&files, nullptr);
    callback->SetCompleted(nullptr, nullptr);
    callback->SetCompleted(&files, nullptr);
    AskPassword(callback);
    if (g_script.openResult != S_OK) Close();
    return g_script.openResult;
  }

  // Can be called any number of times. Only a call that releases a held stream is counted.
  HRESULT Close() override {
    if (m_stream) {
      ++g_stats.closeCalls;
      m_stream->Release();
      m_stream = nullptr;
    }
    return S_OK;
  }

  HRESULT GetNumberOfItems(uint32_t* count) override {
    *count = g_script.count;
    return S_OK;
  }

  // The value is zeroed first, so any id not handled here, or an item's posixMode of 0 or null
  // link, comes back with type 0. index must be below the script's count, because items is indexed
  // directly.
  HRESULT GetProperty(uint32_t index, PROPID id, PROPVARIANT* value) override {
    std::memset(value, 0, sizeof *value);
    const FakeItem& item = g_script.items[index];
    switch (id) {
      case kpidPath:
        value->vt = VT_BSTR;
        value->bstrVal = MakeText(item.path);
        break;
      case kpidSize:
        value->vt = VT_UI8;
        value->uhVal = item.size;
        break;
      case kpidAttrib:
        value->vt = VT_UI4;
        value->ulVal = item.attributes;
        break;
      case kpidIsDir:
        value->vt = VT_BOOL;
        // -1 is the all-bits-set true of the library's boolean variant.
        value->boolVal = item.isFolder ? -1 : 0;
        break;
      case kpidPosixAttrib:
        if (item.posixMode) {
          value->vt = VT_UI4;
          value->ulVal = item.posixMode;
        }
        break;
      case kpidLink:
        if (item.link) {
          value->vt = VT_BSTR;
          value->bstrVal = MakeText(item.link);
        }
        break;
      default: break;
    }
    return S_OK;
  }

  // The total covers every requested item, even those not reported. A GetStream failure aborts
  // with E_FAIL. A null stream skips the writing but still reports progress and the result. The
  // data is written in chunks of up to 4096 'x' bytes, so size 10000 goes as 4096, 4096 and 1808;
  // a failing or short write stops the item early. done adds the full size either way. The
  // scripted extractResult is returned only after every item.
  HRESULT Extract(const uint32_t* indices, uint32_t count, int32_t, IArchiveExtractCallback* callback) override {
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) total += g_script.items[indices[i]].size;
    callback->SetTotal(total);
    AskPassword(callback);
    uint64_t done = 0;
    const std::vector<char> data(4096, 'x');
    for (uint32_t i = 0; i < count; ++i) {
      const FakeItem& item = g_script.items[indices[i]];
      if (!item.reported) continue;
      ISequentialOutStream* stream = nullptr;
      if (callback->GetStream(indices[i], &stream, 0) != S_OK) return E_FAIL;
      callback->PrepareOperation(0);
      for (uint64_t left = item.size; stream && left > 0;) {
        const uint32_t chunk = uint32_t(left < data.size() ? left : data.size());
        uint32_t written = 0;
        if (stream->Write(data.data(), chunk, &written) != S_OK || written != chunk) break;
        left -= chunk;
      }
      if (stream) stream->Release();
      done += item.size;
      callback->SetCompleted(&done);
      callback->SetOperationResult(item.result);
    }
    return g_script.extractResult;
  }

  // Each property is counted. Only the last one's name (up to 7 units plus a terminator), type and
  // ulVal are kept.
  HRESULT SetProperties(const OLECHAR* const* names, const PROPVARIANT* values, uint32_t count) override {
    for (uint32_t i = 0; i < count; ++i) {
      ++g_stats.setPropertiesCalls;
      size_t at = 0;
      for (; names[i][at] && at < 7; ++at) g_stats.propertyName[at] = char16_t(names[i][at]);
      g_stats.propertyName[at] = 0;
      g_stats.propertyType = values[i].vt;
      g_stats.propertyValue = values[i].ulVal;
    }
    return S_OK;
  }

  HRESULT GetArchiveProperty(PROPID, PROPVARIANT*) override { return E_NOTIMPL; }
  HRESULT GetNumberOfProperties(uint32_t*) override { return E_NOTIMPL; }
  HRESULT GetPropertyInfo(uint32_t, BSTR*, PROPID*, VARTYPE*) override { return E_NOTIMPL; }
  HRESULT GetNumberOfArchiveProperties(uint32_t*) override { return E_NOTIMPL; }
  HRESULT GetArchivePropertyInfo(uint32_t, BSTR*, PROPID*, VARTYPE*) override { return E_NOTIMPL; }

 private:
  // Held from Open until Close releases it.
  IInStream* m_stream { nullptr };
};

}  // namespace

// C linkage and default visibility keep these names findable by symbol in the loaded module.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

// Every call is counted, even a refused one. A new object starts at one reference: the constructor
// zeroes the count and AddRef raises it to 1.
FAKE_EXPORT HRESULT CreateObject(const GUID* classId, const GUID* interfaceId, void** object) {
  ++g_stats.createCalls;
  *object = nullptr;
  if (!(*classId == kSevenZipFormatClassId) || !(*interfaceId == IInArchive::Id)) return E_NOINTERFACE;
  auto* archive = new FakeArchive();
  archive->AddRef();
  *object = static_cast<IInArchive*>(archive);
  return S_OK;
}

#ifndef FAKE_ONLY_CREATE_OBJECT
// Left out when FAKE_ONLY_CREATE_OBJECT is defined, so that the module exports only CreateObject
// and the two script functions.
FAKE_EXPORT HRESULT GetHandlerProperty2(uint32_t, PROPID, PROPVARIANT*) { return E_NOTIMPL; }
FAKE_EXPORT HRESULT GetHandlerProperty(PROPID, PROPVARIANT*) { return E_NOTIMPL; }
FAKE_EXPORT HRESULT GetMethodProperty(uint32_t, PROPID, PROPVARIANT*) { return E_NOTIMPL; }
// Reports one format and no methods.
FAKE_EXPORT HRESULT GetNumberOfFormats(uint32_t* count) {
  *count = 1;
  return S_OK;
}
FAKE_EXPORT HRESULT GetNumberOfMethods(uint32_t* count) {
  *count = 0;
  return S_OK;
}
#if defined(FAKE_IMPORTING_LARGE_PAGE_MODE)
// Named, but left for another library to define: the loader refuses the file.
extern "C" HRESULT SetLargePageMode();
FAKE_EXPORT HRESULT FakeLargePageMode() { return SetLargePageMode(); }
#elif !defined(FAKE_WITHOUT_LARGE_PAGE_MODE)
// Defined and exported unless FAKE_WITHOUT_LARGE_PAGE_MODE leaves the name out altogether.
FAKE_EXPORT HRESULT SetLargePageMode() { return S_OK; }
#endif
#endif

FAKE_EXPORT void FakeSetScript(const FakeScript* script) {
  // A plain struct copy: the items pointer is copied, not the items, so the caller's array must
  // outlive the calls that read it.
  g_script = *script;
  g_stats = FakeStats {};
}

// Returns the live counters, so a test reads them after its calls without calling this again.
FAKE_EXPORT FakeStats* FakeGetStats() { return &g_stats; }
