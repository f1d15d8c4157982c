#include "scene/core/ComponentFile.h"

#include <algorithm>
#include <memory>

#include "scene/core/ObjectText.h"
#include "scene/core/TFiler.h"
#include "scene/core/TReader.h"

namespace scene {

TComponent* ReadComponentFile(const std::filesystem::path& path, TComponent* root, std::string& err,
                              const std::function<void(TReader& reader)>& prepare) {
  platform::TMemoryStream file, binary;
  bool isText = false;
  try {
    file.LoadFromFile(path);
    isText = !IsBinaryComponentStream(file);
    if (isText) ObjectTextToBinary(file, binary);
    else binary.LoadFromStream(file);
    binary.SetPosition(0);
    TReader reader(binary);
    reader.SetFileRules(true);
    if (prepare) prepare(reader);
    TComponent* read = reader.ReadRootComponent(root);
    std::unique_ptr<TComponent> created(root ? nullptr : read);
    // Reading only as far as the root would take a damaged file (two files run
    // together, bytes appended) for whole: vgrender would draw part of it, and
    // a rewrite would drop the rest without a word.
    if (reader.GetPosition() != binary.GetSize())
      throw EComponentStreamError(EComponentStreamError::TKind::Format, "Invalid stream format", reader.GetPosition());
    created.release();
    return read;
  } catch (const EComponentStreamError& error) {
    int64_t where = error.Offset();
    if (isText && error.Line() > 0) where = error.Line();
    else if (isText) {
      file.SetPosition(0);
      where = TextLineOfBinaryOffset(file, error.Offset());
    }
    err = path.string() + ":" + std::to_string(std::max<int64_t>(where, 0)) + ": " + error.what() + "\n";
  } catch (const std::exception& error) {
    err = path.string() + ": " + error.what() + "\n";
  }
  return nullptr;
}

}  // namespace scene
