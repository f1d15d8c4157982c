#pragma once

// The binary conventions the 7-Zip library uses on this platform: result codes,
// interface ids, the reference-counted base interface, texts and property values.
// Every layout here is pinned by a test against the library itself.

#include <cstddef>
#include <cstdint>

namespace installer::archive {

using HRESULT = int32_t;
using ULONG = uint32_t;
using PROPID = uint32_t;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
// Each OLECHAR holds one UTF-16 code unit; a character outside the BMP takes two.
using OLECHAR = wchar_t;
// Points at the text of a block laid out as: 32-bit byte length, text, NUL.
using BSTR = OLECHAR*;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_ABORT = HRESULT(0x80004004u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
// A seek before the start of a stream.
constexpr HRESULT E_NEGATIVE_SEEK = HRESULT(0x80070083u);

// An operating-system error number carried as a result code.
constexpr HRESULT ResultFromErrno(int error) {
  return error == 0 ? E_FAIL : HRESULT(0x80070000u | (uint32_t(error) & 0xFFFFu));
}

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};

constexpr bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

// The library's ids all read {23170F69-40C1-278A-GGGG-00YY00XX0000}.
constexpr GUID LibraryId(uint8_t g1, uint8_t g2, uint8_t group, uint8_t item) {
  return GUID { 0x23170F69u, 0x40C1, 0x278A, { g1, g2, 0x00, group, 0x00, item, 0x00, 0x00 } };
}

// The base interface. The library's has no virtual destructor, so neither has this
// one: the first method after Release is the derived interface's first method.
struct IUnknown {
  static constexpr GUID Id { 0x00000000u, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };
  virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

struct FILETIME {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};

enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_FILETIME = 64,
};

// 16 bytes: the type, three reserved fields (the library may put precision hints
// there; they are ignored), and an 8-byte value.
struct PROPVARIANT {
  VARTYPE vt;
  uint16_t wReserved1;
  uint16_t wReserved2;
  uint16_t wReserved3;
  union {
    int8_t cVal;
    uint8_t bVal;
    int16_t iVal;
    uint16_t uiVal;
    int32_t lVal;
    uint32_t ulVal;
    int32_t intVal;
    uint32_t uintVal;
    int64_t hVal;
    uint64_t uhVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    FILETIME filetime;
  };
};

}  // namespace installer::archive
