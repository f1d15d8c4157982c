/*
 * Declares the effect classes with the class registry, then offers the concrete ones under
 * Effects. Each class is named with its base and its published properties, through the property's
 * getter and setter, with a default where one is given. RegisterEffectClasses runs the
 * declarations once, guarded by a once_flag.
 */
#include "scene/shapes/EffectClasses.h"

#include <mutex>

#include "scene/core/ClassRegistry.h"
#include "scene/shapes/TvgBevelEffect.h"
#include "scene/shapes/TvgBlurEffect.h"
#include "scene/shapes/TvgGlowEffect.h"
#include "scene/shapes/TvgReflectionEffect.h"
#include "scene/shapes/TvgShadowEffect.h"

namespace scene {

namespace {

// TvgEffect is declared first, as the base of every other class here; only its Enabled property
// has a default.
void DeclareEffects(TClassRegistry& r) {
  r.Class<TvgEffect, TvgObject>(u"TvgEffect")
      .Prop(u"Trigger", &TvgEffect::GetTrigger, &TvgEffect::SetTrigger)
      .Prop(u"Enabled", &TvgEffect::GetEnabled, &TvgEffect::SetEnabled)
      .Default(true);
  using Shadow = TvgShadowEffect;
  // ShadowColor, like GlowColor below, has no Default; a Stored predicate on the object is given
  // in its place.
  r.Class<Shadow, TvgEffect>(u"TvgShadowEffect")
      .Prop(u"Distance", &Shadow::GetDistance, &Shadow::SetDistance)
      .Default(3.0f)
      .Prop(u"Direction", &Shadow::GetDirection, &Shadow::SetDirection)
      .Default(45.0f)
      .Prop(u"Softness", &Shadow::GetSoftness, &Shadow::SetSoftness)
      .Default(0.3f)
      .Prop(u"Opacity", &Shadow::GetOpacity, &Shadow::SetOpacity)
      .Default(0.6f)
      .Prop(u"ShadowColor", &Shadow::GetShadowColor, &Shadow::SetShadowColor)
      .Stored(&Shadow::IsShadowColorStored);
  r.Class<TvgBlurEffect, TvgEffect>(u"TvgBlurEffect")
      .Prop(u"Softness", &TvgBlurEffect::GetSoftness, &TvgBlurEffect::SetSoftness)
      .Default(0.3f);
  using Glow = TvgGlowEffect;
  r.Class<Glow, TvgEffect>(u"TvgGlowEffect")
      .Prop(u"Softness", &Glow::GetSoftness, &Glow::SetSoftness)
      .Default(0.4f)
      .Prop(u"Opacity", &Glow::GetOpacity, &Glow::SetOpacity)
      .Default(1.0f)
      .Prop(u"GlowColor", &Glow::GetGlowColor, &Glow::SetGlowColor)
      .Stored(&Glow::IsGlowColorStored);
  // Declared with TvgGlowEffect as its base and no properties of its own.
  r.Class<TvgInnerGlowEffect, Glow>(u"TvgInnerGlowEffect");
  r.Class<TvgBevelEffect, TvgEffect>(u"TvgBevelEffect")
      .Prop(u"Direction", &TvgBevelEffect::GetDirection, &TvgBevelEffect::SetDirection)
      .Default(45.0f)
      .Prop(u"Size", &TvgBevelEffect::GetSize, &TvgBevelEffect::SetSize)
      .Default(10);
  using Reflection = TvgReflectionEffect;
  // Offset goes through GetOffsetValue and SetOffsetValue, because GetOffset is the effect's
  // virtual offset of its picture.
  r.Class<Reflection, TvgEffect>(u"TvgReflectionEffect")
      .Prop(u"Offset", &Reflection::GetOffsetValue, &Reflection::SetOffsetValue)
      .Default(0)
      .Prop(u"Opacity", &Reflection::GetOpacity, &Reflection::SetOpacity)
      .Default(0.5f)
      .Prop(u"Length", &Reflection::GetLength, &Reflection::SetLength)
      .Default(0.5f);
}

}  // namespace

// TvgEffect is declared but not offered; only the six concrete effects are listed under Effects.
void RegisterEffectClasses() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    DeclareEffects(Classes());
    RegisterVGObjects<TvgShadowEffect, TvgBlurEffect, TvgGlowEffect, TvgInnerGlowEffect, TvgBevelEffect,
                      TvgReflectionEffect>(u"Effects");
  });
}

}  // namespace scene
