#include "scene/styles/TvgBrushObject.h"

#include "scene/core/ClassRegistry.h"

namespace scene {

TvgBrushObject::TvgBrushObject(TComponent* owner) : TvgObject(owner) {}

// Brushes that link here let go before the brush goes away.
TvgBrushObject::~TvgBrushObject() { NotifyFreeListeners(); }

void TvgBrushObject::SetName(const UnicodeString& name) {
  TvgObject::SetName(name);
  if (GetResourceName().empty()) SetResourceName(name);
}

void RegisterBrushObjectClasses() {
  Classes()
      .Class<TvgBrushObject, TvgObject>(u"TvgBrushObject")
      .Prop(u"Brush", &TvgBrushObject::GetBrush, &TvgBrushObject::SetBrush);
  RegisterVGObjects<TvgBrushObject>(u"Resources");
}

}  // namespace scene
