#include "scene/controls/ControlTypes.h"

#include "scene/core/ClassRegistry.h"
#include "scene/drawing/DrawingTypes.h"
#include "scene/visual/SceneHosts.h"
#include "scene/core/TvgObject.h"

namespace scene {

IvgHostForm* HostFormOf(TvgObject& object) {
  IvgScene* scene = object.GetScene();
  if (!scene) return nullptr;
  for (TComponent* owner = scene->GetOwner(); owner; owner = owner->GetOwner())
    if (auto* form = dynamic_cast<IvgHostForm*>(owner)) return form;
  return nullptr;
}

void RegisterControlTypes() {
  TClassRegistry& registry = Classes();
  registry.Enum<TvgOrientation>(u"TvgOrientation", { u"vgHorizontal", u"vgVertical" });
  // Text shapes publish the alignment too; whoever starts first declares it.
  if (!registry.EnumOf<TvgTextAlign>())
    registry.Enum<TvgTextAlign>(u"TvgTextAlign", { u"vgTextAlignCenter", u"vgTextAlignNear", u"vgTextAlignFar" });
}

}  // namespace scene
