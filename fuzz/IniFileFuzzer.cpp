// Profile (INI) files in any encoding from arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "platform/machine/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto ini = platform::TIniFile::FromBytes(std::span(data, size));
  for (const auto& section : ini.ReadSections())
    for (const auto& key : ini.ReadSection(section)) {
      ini.ReadInt64(section, key, 0);
      ini.ReadBool(section, key, false);
    }
  return 0;
}
