#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "platform/base/UnicodeText.h"

namespace scene {

using platform::UnicodeString;

// The small dynamic value that bindings and GetData/SetData carry. Objects and
// handlers travel inside it as "vgobj"/"vgmet" texts (see ObjectVariants.h).
class Variant {
 public:
  enum class TKind { Empty, Null, Boolean, Integer, Float, String };

  Variant() = default;
  Variant(bool value) : m_value(value) {}
  Variant(int value) : m_value(int64_t(value)) {}
  Variant(int64_t value) : m_value(value) {}
  Variant(double value) : m_value(value) {}
  Variant(UnicodeString value) : m_value(std::move(value)) {}
  Variant(const char16_t* value) : m_value(UnicodeString(value)) {}
  static Variant Null();

  TKind Kind() const;
  bool IsEmpty() const { return Kind() == TKind::Empty; }

  // Conversions follow the usual variant rules: numbers print without regard
  // to locale, texts parse strictly; a text that is no number throws
  // platform::EConvertError. Empty and Null give 0, false or "".
  UnicodeString AsString() const;
  int64_t AsInteger() const;
  double AsFloat() const;
  bool AsBoolean() const;

  bool operator==(const Variant&) const = default;

 private:
  struct TNull {
    bool operator==(const TNull&) const = default;
  };
  std::variant<std::monostate, TNull, bool, int64_t, double, UnicodeString> m_value;
};

}  // namespace scene
