#include <cstddef>
#include <cstdint>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "scene/drawing/TvgImageList.h"

// The "Images" stream property of image lists: hostile counts, sizes and
// pictures must end in the stream error, never in a read past the record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::TMemoryStream stream(data, size);
  scene::TvgImageList list(nullptr);
  try {
    list.ReadImages(stream);
  } catch (const platform::Exception&) {
  }
  return 0;
}
