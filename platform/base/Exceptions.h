/*
 * Exception types whose message is kept as UTF-8 in std::runtime_error. A UTF-16 message is
 * converted when the exception is built, and Message converts back leniently. Each subclass
 * inherits the constructors and adds only a type to catch by; the read, write and open errors
 * share EStreamError.
 */
#pragma once

#include <stdexcept>
#include <string>

#include "platform/base/UnicodeText.h"

namespace platform {

// Base of the system's exceptions: a message in UTF-8 that callers show or log.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  explicit Exception(std::u16string_view message) : std::runtime_error(Utf16ToUtf8(message)) {}
  UnicodeString Message() const { return Utf8ToUtf16Lenient(what()); }
};

class EConvertError : public Exception {
  using Exception::Exception;
};
class EListError : public Exception {
  using Exception::Exception;
};
class EStreamError : public Exception {
  using Exception::Exception;
};
class EReadError : public EStreamError {
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
  using EStreamError::EStreamError;
};

}  // namespace platform
