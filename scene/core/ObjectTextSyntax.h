#pragma once

#include <string>
#include <string_view>

#include "scene/core/TFiler.h"

// What the two converters of the component stream's text form share: the
// byte-order mark of UTF-8 texts, the characters of identifiers, and the
// error they report.
namespace scene::object_text {

inline constexpr std::string_view kBom = "\xEF\xBB\xBF";

[[noreturn]] inline void FormatError(const std::string& message, int64_t offset = -1, int line = 0) {
  throw EComponentStreamError(EComponentStreamError::TKind::Format, message, offset, line);
}

inline bool IsIdentStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
inline bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

}  // namespace scene::object_text
