/*
 * Shared helpers for the controls: finding the form that hosts an object's scene, measuring a line
 * of text off-screen, and declaring the controls' enumerations in the class registry.
 */
#include "scene/controls/ControlTypes.h"

#include <memory>

#include "scene/core/ClassRegistry.h"
#include "scene/core/TvgObject.h"
#include "scene/drawing/DrawingTypes.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/visual/SceneHosts.h"

namespace scene {

IvgHostForm* HostFormOf(TvgObject& object) {
  IvgScene* scene = object.GetScene();
  // With no scene there is no owner chain to walk, so there is no form.
  if (!scene) return nullptr;
  for (TComponent* owner = scene->GetOwner(); owner; owner = owner->GetOwner())
    if (auto* form = dynamic_cast<IvgHostForm*>(owner)) return form;
  return nullptr;
}

float TextWidthOf(std::u16string_view text, TvgFont* font) {
  if (text.empty()) return 0;
  // A 1x1 buffered canvas exists only to measure and is freed on return. The font is copied into
  // it, and the text is measured in a box starting at 0, so the box's right edge afterwards is the
  // width.
  const std::unique_ptr<TvgCanvas> canvas = DefaultCanvasClass->CreateBuffered(1, 1);
  canvas->GetFont()->Assign(font);
  TvgRect r { 0, 0, 1000, 1000 };
  canvas->MeasureText(r, r, text, false, vgTextAlignNear, vgTextAlignNear);
  return r.Right;
}

void RegisterControlTypes() {
  TClassRegistry& registry = Classes();
  registry.Enum<TvgOrientation>(u"TvgOrientation", { u"vgHorizontal", u"vgVertical" });
  // Text shapes publish the alignment too; whoever starts first declares it.
  if (!registry.EnumOf<TvgTextAlign>())
    registry.Enum<TvgTextAlign>(u"TvgTextAlign", { u"vgTextAlignCenter", u"vgTextAlignNear", u"vgTextAlignFar" });
}

}  // namespace scene
