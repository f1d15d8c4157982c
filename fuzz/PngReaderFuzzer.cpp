/*
 * Fuzz target running the shared image-reader checks on the PNG decoder alone.
 */
#include "fuzz/ImageReaderFuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzImageReader(data, size, scene::DecodePng);
}
