// The version resource of PE images from arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "platform/machine/PeVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const auto info = platform::ReadPeVersionInfo(std::span(data, size)))
    info->FirstTranslationString(u"FileVersion");
  return 0;
}
