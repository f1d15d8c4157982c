// Feeds arbitrary bytes to the .dwx readers. A file they accept must also pass
// through the version 204 writer and read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "installer/dwx/DwxError.h"
#include "installer/dwx/KlasaDwx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  installer::KlasaDwx model;
  try {
    model.LoadFromBytes(std::span<const uint8_t>(data, size));
  } catch (const installer::EDwxError&) {
    return 0;
  }
  for (uint8_t version : { 202, 203 }) {
    try {
      installer::KlasaDwx again;
      again.LoadFromBytes(model.ToBytes(version));
    } catch (const installer::EDwxError& error) {
      if (error.Kind() == installer::DwxErrorKind::DamagedFile) __builtin_trap();
    }
  }
  const auto written = model.ToBytes(204);
  installer::KlasaDwx reread;
  reread.LoadFromBytes(written);
  if (reread.ToBytes(204) != written) __builtin_trap();
  return 0;
}
