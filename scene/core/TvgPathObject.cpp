#include "scene/core/TvgPathObject.h"

#include "scene/core/ClassRegistry.h"

namespace scene {

TvgPathObject::TvgPathObject(TComponent* owner) : TvgObject(owner) {}

// Bound paths hear of the end before the path goes away.
TvgPathObject::~TvgPathObject() { NotifyFreeListeners(); }

void TvgPathObject::SetName(const UnicodeString& name) {
  TvgObject::SetName(name);
  if (GetResourceName().empty()) SetResourceName(name);
}

void RegisterPathObjectClasses() {
  Classes()
      .Class<TvgPathObject, TvgObject>(u"TvgPathObject")
      .Prop(u"Path", &TvgPathObject::GetPath, &TvgPathObject::SetPath);
  RegisterVGObjects<TvgPathObject>(u"Resources");
}

}  // namespace scene
