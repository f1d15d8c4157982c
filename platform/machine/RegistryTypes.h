#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/UnicodeText.h"

namespace platform {

enum class RegRoot { LocalMachine, CurrentUser };

// The value types of the Windows registry, with their numbers.
enum class RegType : uint32_t {
  None = 0,
  String = 1,        // REG_SZ
  ExpandString = 2,  // REG_EXPAND_SZ
  Binary = 3,
  Dword = 4,
  DwordBigEndian = 5,
  Link = 6,
  MultiString = 7,
  Qword = 11,
};

struct RegValue {
  RegType type { RegType::None };
  std::vector<uint8_t> data;

  // Text as the registry stores it: UTF-16LE with a terminating NUL.
  static RegValue String(std::u16string_view text, RegType type = RegType::String);
  static RegValue Dword(uint32_t value);
  static RegValue Binary(std::vector<uint8_t> bytes) { return { RegType::Binary, std::move(bytes) }; }

  // The data read as UTF-16LE up to the first NUL (an odd last byte is ignored).
  UnicodeString AsText() const;
  bool operator==(const RegValue&) const = default;
};

// Why a typed read found nothing: the value is absent, or it is there with
// another type than asked for (which callers treat differently).
enum class RegReadStatus { Ok, Missing, WrongType };

template <class T>
struct RegRead {
  RegReadStatus status { RegReadStatus::Missing };
  T value {};
  bool Ok() const { return status == RegReadStatus::Ok; }
};

}  // namespace platform
