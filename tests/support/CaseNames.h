#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

// The name under which a case of a parameterised test is listed, made from
// the words that describe it: "a box, rotated 45°" gives "ABoxRotated45".
// Names of one suite must differ; the test framework refuses duplicates.
inline std::string CaseName(std::string_view words) {
  std::string name;
  bool wordStart = true;
  for (const char c : words) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && std::isalnum(byte)) {
      name += wordStart ? char(std::toupper(byte)) : c;
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return name;
}

}  // namespace testing_support
