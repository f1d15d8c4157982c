#include "tools/vgstream/VgStreamCommand.h"

#include <memory>
#include <optional>

#include "platform/base/AtomicFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "scene/core/ObjectText.h"
#include "scene/core/TFiler.h"
#include "scene/core/TReader.h"

namespace vgstream {
namespace {

using platform::TMemoryStream;
using scene::EComponentStreamError;

// An input read whole, in binary form, with where its bytes came from.
struct TInput {
  std::string Name;
  bool IsText { false };
  TMemoryStream Binary;
};

// The text line behind an offset of the binary form: the text is read again,
// so that a check that passes keeps only the binary form.
int64_t TextLineAt(const TInput& input, int64_t offset) {
  try {
    platform::TFileStream file(input.Name, platform::FileMode::OpenRead);
    return scene::TextLineOfBinaryOffset(file, offset);
  } catch (const std::exception&) {
    return 0;
  }
}

// "IN:line: message", or the byte offset for binary input.
std::string Located(const TInput& input, const EComponentStreamError& error) {
  int64_t where = error.Offset();
  if (input.IsText) where = error.Line() > 0 ? error.Line() : TextLineAt(input, error.Offset());
  return input.Name + ":" + std::to_string(std::max<int64_t>(where, 0)) + ": " + error.what() + "\n";
}

// Brings IN to the binary form, read straight from the file: a text is
// converted as it is read, never held whole. Text errors carry their line.
void Load(TInput& input) {
  platform::CheckReadableAsFile(input.Name);
  platform::TFileStream file(input.Name, platform::FileMode::OpenRead);
  input.IsText = !scene::IsBinaryComponentStream(file);
  if (input.IsText) {
    scene::ObjectTextToBinary(file, input.Binary);
  } else {
    input.Binary.LoadFromStream(file);
  }
  input.Binary.SetPosition(0);
}

// Bytes after the root record mean the file is not what it claims to be.
void CheckFullyRead(TMemoryStream& binary) {
  if (binary.GetPosition() != binary.GetSize())
    throw EComponentStreamError(EComponentStreamError::TKind::Format, "Invalid stream format", binary.GetPosition());
}

std::string CanonicalText(TMemoryStream& binary) {
  TMemoryStream text;
  binary.SetPosition(0);
  scene::ObjectBinaryToText(binary, text);
  CheckFullyRead(binary);
  return std::string(text.Bytes().begin(), text.Bytes().end());
}

int Text(TInput& input, std::string& out) {
  out = CanonicalText(input.Binary);
  return 0;
}

int Binary(TInput& input, const std::string& outPath) {
  // Through the text form: what is written is the canonical binary.
  const std::string text = CanonicalText(input.Binary);
  TMemoryStream textStream(text.data(), text.size()), binary;
  scene::ObjectTextToBinary(textStream, binary);
  platform::WriteOutputFile(outPath, binary.Bytes());
  return 0;
}

int Check(TInput& input) {
  {
    scene::TReader reader(input.Binary);
    reader.SetFileRules(true);
    reader.SetStrict(true);
    std::unique_ptr<scene::TComponent> root(reader.ReadRootComponent(nullptr));
  }
  CheckFullyRead(input.Binary);
  return 0;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::string& out, std::string& err, std::string_view program) {
  const bool valid =
      (args.size() == 2 && (args[0] == "text" || args[0] == "check")) || (args.size() == 3 && args[0] == "binary");
  if (!valid) {
    err = "usage: " + std::string(program) + " text IN | binary IN OUT | check IN\n";
    return 2;
  }
  TInput input;
  input.Name = args[1];
  try {
    Load(input);
    if (args[0] == "text") return Text(input, out);
    if (args[0] == "binary") return Binary(input, args[2]);
    return Check(input);
  } catch (const EComponentStreamError& error) {
    err = Located(input, error);
  } catch (const std::exception& error) {
    err = input.Name + ": " + error.what() + "\n";
  }
  out.clear();
  return 1;
}

}  // namespace vgstream
