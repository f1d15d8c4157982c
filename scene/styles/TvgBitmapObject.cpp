#include "scene/styles/TvgBitmapObject.h"

#include "scene/core/ClassRegistry.h"

namespace scene {

TvgBitmapObject::TvgBitmapObject(TComponent* owner) : TvgObject(owner) {}

// Bitmaps that link here let go before the picture goes away.
TvgBitmapObject::~TvgBitmapObject() { NotifyFreeListeners(); }

void TvgBitmapObject::SetName(const UnicodeString& name) {
  TvgObject::SetName(name);
  if (GetResourceName().empty()) SetResourceName(name);
}

void RegisterBitmapObjectClasses() {
  Classes()
      .Class<TvgBitmapObject, TvgObject>(u"TvgBitmapObject")
      .Prop(u"Bitmap", &TvgBitmapObject::GetBitmap, &TvgBitmapObject::SetBitmap);
  RegisterVGObjects<TvgBitmapObject>(u"Resources");
}

}  // namespace scene
