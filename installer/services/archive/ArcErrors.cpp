/*
 * Translates between the library's result codes, errno values and the archive exception classes,
 * in both directions. CheckLibraryResult turns a failing HRESULT into a thrown exception with
 * readable text. FileError wraps an errno with a message naming what failed. ExceptionToResult
 * maps the exception in flight back to an HRESULT for methods the library calls. ErrnoOfResult and
 * EArcError::SystemError recover an errno packed in a result code.
 */
#include "installer/services/archive/ArcErrors.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace installer::archive {

int ErrnoOfResult(HRESULT code) {
  // Only codes whose upper 16 bits are 0x8007 carry an errno, in their low 16 bits; 0x80070005
  // gives 5.
  if ((uint32_t(code) & 0xFFFF0000u) != 0x80070000u) return 0;
  // These three have that same form but are the library's own codes, so they report no errno.
  if (code == E_OUTOFMEMORY || code == E_INVALIDARG || code == E_NEGATIVE_SEEK) return 0;
  return int(code & 0xFFFF);
}

int EArcError::SystemError() const {
  switch (m_category) {
    case EArcErrorCategory::File: return m_code;
    case EArcErrorCategory::LibraryResult: return ErrnoOfResult(m_code);
    default: return m_systemError;
  }
}

std::string LibraryResultText(HRESULT code) {
  switch (code) {
    case S_FALSE: return "S_FALSE";
    case E_ABORT: return "Operation aborted";
    case E_FAIL: return "Unspecified error";
    case E_NOTIMPL: return "Not implemented";
    case E_NOINTERFACE: return "No such interface supported";
    case E_OUTOFMEMORY: return "Not enough memory";
    case E_INVALIDARG: return "The parameter is incorrect";
    case E_UNEXPECTED: return "Catastrophic failure";
    default: break;
  }
  // A code of the errno-carrying form gets the C library's text for its low 16 bits.
  if ((uint32_t(code) & 0xFFFF0000u) == 0x80070000u) return std::strerror(int(code & 0xFFFF));
  return "Unknown error";
}

void CheckLibraryResult(HRESULT code) {
  if (code == S_OK) return;
  // snprintf cuts a longer message to fit the 96 bytes.
  char message[96];
  std::snprintf(message, sizeof message, "Sevenzip: Error result (%.8x) \"%s\"", unsigned(code),
                LibraryResultText(code).c_str());
  if (code == S_FALSE) throw EArcCompressionFalse(EArcErrorCategory::LibraryResult, code, message);
  throw EArcCompressionError(EArcErrorCategory::LibraryResult, code, message);
}

EArcError FileError(int error, const std::string& what) {
  return EArcError(EArcErrorCategory::File, error, what + ": " + std::strerror(error));
}

HRESULT ExceptionToResult() noexcept {
  try {
    // Rethrows the current exception so the handlers below can classify it; with no exception in
    // flight, std::terminate runs.
    throw;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const EArcError& error) {
    switch (error.Category()) {
      case EArcErrorCategory::Cancelled: return E_ABORT;
      // Goes back through ResultFromErrno, so ErrnoOfResult on the answer gives the same errno.
      case EArcErrorCategory::File: return ResultFromErrno(error.Code());
      // Only a failure code is passed back as it is; a non-negative one such as S_FALSE becomes
      // E_FAIL, which keeps the answer from ever being a success.
      case EArcErrorCategory::LibraryResult: return error.Code() < 0 ? error.Code() : E_FAIL;
      default: return E_FAIL;
    }
  } catch (const platform::EStreamError&) {
    return E_FAIL;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace installer::archive
