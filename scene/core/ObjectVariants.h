#pragma once

#include "scene/core/TEvent.h"
#include "scene/core/Variant.h"

namespace scene {

// Objects and handlers travel through Variants as "vgobj" or "vgmet" followed
// by an opaque decimal id into a table of live objects and handlers. Ids are
// never reused; an entry goes when its object is destroyed, so a stale or
// made-up id reads back as nil.
bool VarIsObject(const Variant& value);
Variant ObjectToVariant(TObject* object);
TObject* VariantToObject(const Variant& value);

bool VarIsEvent(const Variant& value);
Variant EventToVariant(const TMethod& method);
TMethod VariantToEvent(const Variant& value);

}  // namespace scene
