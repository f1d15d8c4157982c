#include "scene/styles/DefaultStyles.h"

#include <utility>

#include "platform/base/Resources.h"
#include "platform/base/Streams.h"
#include "scene/core/ObjectStreaming.h"
#include "scene/styles/ToolkitResourceNames.h"

namespace scene {

namespace {

// Freed by FreeDefaultStyles, never by a static destructor: the lists its
// objects leave on destruction may be gone by then.
struct TDefaultStyles {
  TvgObject* Root { nullptr };
  bool Attempted { false };
};

TDefaultStyles& State() {
  static TDefaultStyles state;
  return state;
}

}  // namespace

TvgObject* DefaultStyles() { return State().Root; }

void LoadDefaultStyles() {
  TDefaultStyles& state = State();
  if (state.Attempted) return;
  state.Attempted = true;
  const auto bytes = platform::LinkedResources().Find(resource_names::kDefaultStyle);
  if (!bytes) return;
  platform::TMemoryStream stream(bytes->data(), bytes->size());
  state.Root = CreateObjectFromBinStream(nullptr, stream);
}

// A later need loads the sheet again (a toolkit started anew).
void FreeDefaultStyles() {
  State().Attempted = false;
  if (TvgObject* root = std::exchange(State().Root, nullptr)) root->Free();
}

}  // namespace scene
