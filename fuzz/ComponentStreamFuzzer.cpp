// The binary component stream reader and its text converter on arbitrary bytes:
// they must refuse what they cannot read, free what they built, and whatever
// converts to text must convert back to the same text.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/base/Streams.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/core/ObjectText.h"
#include "scene/core/TFiler.h"
#include "scene/core/TReader.h"
#include "tests/scene/support/TestClasses.h"

namespace {

using platform::TMemoryStream;

std::string Text(TMemoryStream& binary) {
  TMemoryStream text;
  binary.SetPosition(0);
  scene::ObjectBinaryToText(binary, text);
  return std::string(text.Bytes().begin(), text.Bytes().end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scene::testing::RegisterTestClasses();
  TMemoryStream input(data, size);
  delete scene::CreateObjectFromBinStream(nullptr, input);
  try {
    input.SetPosition(0);
    scene::TReader reader(input);
    reader.SetStrict(true);
    std::unique_ptr<scene::TComponent>(reader.ReadRootComponent(nullptr));
  } catch (const scene::EComponentStreamError&) {
  } catch (const platform::Exception&) {
  }
  std::string text;
  try {
    text = Text(input);
  } catch (const scene::EComponentStreamError&) {
    return 0;
  }
  TMemoryStream textStream(text.data(), text.size()), again;
  scene::ObjectTextToBinary(textStream, again);  // must not throw: the text was made here
  if (Text(again) != text) std::abort();
  return 0;
}
