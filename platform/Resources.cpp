#include "platform/Resources.h"

#include <cstring>

namespace {

// One row of the table; the rows of every embedding object are gathered by the
// linker into the section dbi_resources (see cmake/Resources.cmake).
struct LinkedResourceRow {
  const char* name;
  const uint8_t* begin;
  const uint8_t* end;
};

}  // namespace

// The linker defines these bounds of the section; weak, so a program without
// resources links and sees an empty table.
extern "C" const LinkedResourceRow __start_dbi_resources[] __attribute__((weak, visibility("hidden")));
extern "C" const LinkedResourceRow __stop_dbi_resources[] __attribute__((weak, visibility("hidden")));

namespace platform {

std::optional<std::span<const uint8_t>> LinkedResources::Find(std::u16string_view name) const {
  if (__start_dbi_resources == nullptr || __stop_dbi_resources == nullptr) return std::nullopt;
  for (const LinkedResourceRow* row = __start_dbi_resources; row != __stop_dbi_resources; ++row) {
    const std::string_view rowName(row->name);
    if (rowName.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) same = AsciiUpper(char16_t(uint8_t(rowName[i]))) == AsciiUpper(name[i]);
    if (same) return std::span<const uint8_t>(row->begin, row->end);
  }
  return std::nullopt;
}

}  // namespace platform
