#pragma once

#include <string>

#include "platform/base/Exceptions.h"

namespace installer {

enum class DwxErrorKind {
  DamagedFile,      // the file breaks its format's limits; nothing was taken from it
  UnwritableModel,  // the chosen format cannot hold the model; no file was touched
  WriteFailed,      // the disk refused the rewrite; the old file is still in place
};

class EDwxError : public platform::Exception {
 public:
  EDwxError(DwxErrorKind kind, const std::string& message) : Exception(message), m_kind(kind) {}
  DwxErrorKind Kind() const { return m_kind; }

 private:
  DwxErrorKind m_kind;
};

// Refuses a file that breaks its format's limits.
[[noreturn]] inline void ThrowDamagedDwx(const std::string& detail) {
  throw EDwxError(DwxErrorKind::DamagedFile, detail);
}

}  // namespace installer
