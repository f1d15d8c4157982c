#pragma once

#include <cstdint>
#include <string>

#include "installer/services/archive/ArcComAbi.h"
#include "platform/base/Exceptions.h"

namespace installer::archive {

// What kind of failure an archive error is; the code's meaning follows from it.
enum class EArcErrorCategory {
  Library,        // the library could not be loaded or lacks an export; code 0
  LibraryResult,  // the library answered a failure; code: its HRESULT
  Entry,          // an entry did not end well; code: its EntryOutcome
  File,           // a file operation failed; code: the errno
  Cancelled,      // the operation was cancelled; code: E_ABORT
  Misuse,         // a call the archive does not allow now; code 0
  Stream,         // a volume stream was asked for something it cannot do; code 0
};

class EArcError : public platform::Exception {
 public:
  // systemError: the errno an entry's file met, for an Entry error.
  EArcError(EArcErrorCategory category, int32_t code, const std::string& message, int systemError = 0)
      : platform::Exception(message), m_category(category), m_code(code), m_systemError(systemError) {}

  EArcErrorCategory Category() const { return m_category; }
  int32_t Code() const { return m_code; }
  // The operating system's error behind the failure (ENOSPC for a full disk),
  // whichever way it came: a file error's code, a result code the library
  // passed on, or what an entry's file met; 0 when there is none.
  int SystemError() const;

 private:
  EArcErrorCategory m_category;
  int32_t m_code;
  int m_systemError { 0 };
};

class EArcCompressionError : public EArcError {
  using EArcError::EArcError;
};

class EArcCompressionCancelled : public EArcCompressionError {
 public:
  EArcCompressionCancelled() : EArcCompressionError(EArcErrorCategory::Cancelled, E_ABORT, "User abort") {}
};

// The library answered S_FALSE: not an archive it knows, or a header it cannot
// read without the right password.
class EArcCompressionFalse : public EArcCompressionError {
  using EArcCompressionError::EArcCompressionError;
};

// Raised by the volume streams: "Error seeking stream".
class EArcStreamError : public EArcError {
 public:
  explicit EArcStreamError(const std::string& message) : EArcError(EArcErrorCategory::Stream, 0, message) {}
};

// Raised by the path functions: "Unable to create directory".
class EArcFileUtilsError : public EArcError {
 public:
  explicit EArcFileUtilsError(const std::string& message) : EArcError(EArcErrorCategory::Misuse, 0, message) {}
};

// The errno a result code carries (made by ResultFromErrno), or 0; the
// library's own codes of that form (out of memory, a bad argument) carry none.
int ErrnoOfResult(HRESULT code);

// Raises for anything but S_OK: "Sevenzip: Error result (%.8x) "%s"".
void CheckLibraryResult(HRESULT code);
std::string LibraryResultText(HRESULT code);

// An errno as an archive error whose message names what failed.
EArcError FileError(int error, const std::string& what);

// The result code a method called by the library answers for the exception in
// flight; never S_OK. Call only inside a catch block.
HRESULT ExceptionToResult() noexcept;

// Runs body and turns any exception into a result code for the library.
template <class Body>
HRESULT GuardLibraryCall(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return ExceptionToResult();
  }
}

}  // namespace installer::archive
