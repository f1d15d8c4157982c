// The text form of component streams on arbitrary bytes: refused with a line,
// or converted to a binary stream that converts to a stable text.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/base/Streams.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/core/ObjectText.h"
#include "scene/core/TFiler.h"
#include "tests/scene/support/TestClasses.h"

namespace {

using platform::TMemoryStream;

std::string Text(const std::vector<uint8_t>& binary) {
  TMemoryStream in(binary), text;
  scene::ObjectBinaryToText(in, text);
  return std::string(text.Bytes().begin(), text.Bytes().end());
}

std::vector<uint8_t> Binary(const std::string& text) {
  TMemoryStream in(text.data(), text.size()), binary;
  scene::ObjectTextToBinary(in, binary);
  return binary.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scene::testing::RegisterTestClasses();
  std::vector<uint8_t> binary;
  try {
    binary = Binary(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const scene::EComponentStreamError& error) {
    if (error.Line() <= 0) std::abort();  // text errors always name their line
    return 0;
  }
  TMemoryStream source(data, size);
  delete scene::CreateObjectFromStream(nullptr, source);
  source.SetPosition(0);
  scene::TComponent owner(nullptr);
  scene::CreateObjectFromStream(&owner, source);

  std::string text;
  try {
    text = Text(binary);
  } catch (const scene::EComponentStreamError&) {
    return 0;  // e.g. a float that is finite as text but not as a single
  }
  if (Text(Binary(text)) != text) std::abort();
  return 0;
}
