// RTF documents from arbitrary bytes: read, or refused and shown as plain text.
#include <cstddef>
#include <cstdint>

#include "scene/richtext/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const scene::TRichDocument document = scene::ReadRtfOrPlainText(std::span(data, size));
  (void)document.PlainText();
  return 0;
}
