#include "scene/core/ComponentFile.h"

#include <algorithm>

#include "scene/core/ObjectText.h"
#include "scene/core/TFiler.h"
#include "scene/core/TReader.h"

namespace scene {

TComponent* ReadComponentFile(const std::filesystem::path& path, TComponent* root, std::string& err,
                              const std::function<void(const platform::TMemoryStream& binary)>& prepare) {
  platform::TMemoryStream file, binary;
  bool isText = false;
  try {
    file.LoadFromFile(path);
    isText = !IsBinaryComponentStream(file);
    if (isText) ObjectTextToBinary(file, binary);
    else binary.LoadFromStream(file);
    binary.SetPosition(0);
    if (prepare) prepare(binary);
    TReader reader(binary);
    return reader.ReadRootComponent(root);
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
