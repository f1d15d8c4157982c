#include <cstddef>
#include <cstdint>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "scene/styles/TvgLang.h"

// Language file bytes in: either refused whole with the tables untouched, or
// read; what was read must write back to bytes that read to the same tables.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scene::TvgLang lang(nullptr);
  platform::TMemoryStream input(data, size);
  try {
    lang.LoadFromStream(input);
  } catch (const platform::EReadError&) {
    if (lang.Resources().GetCount() != 0 || lang.BaseTexts().GetCount() != 0) __builtin_trap();
    return 0;
  }
  platform::TMemoryStream written;
  lang.SaveToStream(written);
  written.SetPosition(0);
  scene::TvgLang reread(nullptr);
  reread.LoadFromStream(written);
  platform::TMemoryStream again;
  reread.SaveToStream(again);
  if (again.Bytes() != written.Bytes()) __builtin_trap();
  return 0;
}
