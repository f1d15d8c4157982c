#include "scene/animation/AnimationClasses.h"

#include <mutex>

#include "scene/core/ClassRegistry.h"
#include "scene/animation/TvgBitmapAnimation.h"
#include "scene/animation/TvgColorAnimation.h"
#include "scene/animation/TvgColorKeyAnimation.h"
#include "scene/animation/TvgFloatAnimation.h"
#include "scene/animation/TvgFloatKeyAnimation.h"
#include "scene/animation/TvgGradientAnimation.h"
#include "scene/animation/TvgRectAnimation.h"

namespace scene {

namespace {

void RegisterEnumerations(TClassRegistry& r) {
  r.Enum<TvgAnimationType>(u"TvgAnimationType", {u"vgAnimationIn", u"vgAnimationOut", u"vgAnimationInOut"});
  r.Enum<TvgInterpolationType>(
      u"TvgInterpolationType",
      {u"vgInterpolationLinear", u"vgInterpolationQuadratic", u"vgInterpolationCubic", u"vgInterpolationQuartic",
       u"vgInterpolationQuintic", u"vgInterpolationSinusoidal", u"vgInterpolationExponential",
       u"vgInterpolationCircular", u"vgInterpolationElastic", u"vgInterpolationBack", u"vgInterpolationBounce"});
}

void RegisterBase(TClassRegistry& r) {
  using A = TvgAnimation;
  r.Class<A, TvgObject>(u"TvgAnimation")
      .Prop(u"AnimationType", &A::GetAnimationType, &A::SetAnimationType).Default(TvgAnimationType::vgAnimationIn)
      .Prop(u"AutoReverse", &A::GetAutoReverse, &A::SetAutoReverse).Default(false)
      .Prop(u"Enabled", &A::GetEnabled, &A::SetEnabled).Default(false)
      .Prop(u"Delay", &A::GetDelay, &A::SetDelay)
      .Prop(u"Duration", &A::GetDuration, &A::SetDuration)
      .Prop(u"Interpolation", &A::GetInterpolation, &A::SetInterpolation)
      .Default(TvgInterpolationType::vgInterpolationLinear)
      .Prop(u"Inverse", &A::GetInverse, &A::SetInverse).Default(false)
      .Prop(u"HideOnFinish", &A::GetHideOnFinish, &A::SetHideOnFinish)
      .Prop(u"Loop", &A::GetLoop, &A::SetLoop).Default(false)
      .Prop(u"Trigger", &A::GetTrigger, &A::SetTrigger)
      .Prop(u"OnFinish", &A::GetOnFinish, &A::SetOnFinish);
}

void RegisterKeys(TClassRegistry& r) {
  r.Class<TvgKey, TCollectionItem>(u"TvgKey").Prop(u"Key", &TvgKey::GetKey, &TvgKey::SetKey);
  r.Class<TvgColorKey, TvgKey>(u"TvgColorKey").Prop(u"Value", &TvgColorKey::GetValue, &TvgColorKey::SetValue);
  r.Class<TvgFloatKey, TvgKey>(u"TvgFloatKey").Prop(u"Value", &TvgFloatKey::GetValue, &TvgFloatKey::SetValue);
}

void RegisterPropertyAnimations(TClassRegistry& r) {
  using C = TvgColorAnimation;
  r.Class<C, TvgAnimation>(u"TvgColorAnimation")
      .Prop(u"StartValue", &C::GetStartColor, &C::SetStartColor)
      .Prop(u"StopValue", &C::GetStopColor, &C::SetStopColor)
      .Prop(u"StartFromCurrent", &C::GetStartFromCurrent, &C::SetStartFromCurrent).Default(false)
      .Prop(u"PropertyName", &C::GetPropertyName, &C::SetPropertyName);
  using G = TvgGradientAnimation;
  r.Class<G, TvgAnimation>(u"TvgGradientAnimation")
      .Prop(u"StartValue", &G::GetStartGradient, &G::SetStartGradient)
      .Prop(u"StopValue", &G::GetStopGradient, &G::SetStopGradient)
      .Prop(u"StartFromCurrent", &G::GetStartFromCurrent, &G::SetStartFromCurrent).Default(false)
      .Prop(u"PropertyName", &G::GetPropertyName, &G::SetPropertyName);
  using F = TvgFloatAnimation;
  r.Class<F, TvgAnimation>(u"TvgFloatAnimation")
      .Prop(u"StartValue", &F::GetStartValue, &F::SetStartValue)
      .Prop(u"StopValue", &F::GetStopValue, &F::SetStopValue)
      .Prop(u"StartFromCurrent", &F::GetStartFromCurrent, &F::SetStartFromCurrent).Default(false)
      .Prop(u"PropertyName", &F::GetPropertyName, &F::SetPropertyName);
  using R = TvgRectAnimation;
  r.Class<R, TvgAnimation>(u"TvgRectAnimation")
      .Prop(u"StartValue", &R::GetStartValue, &R::SetStartValue)
      .Prop(u"StopValue", &R::GetStopValue, &R::SetStopValue)
      .Prop(u"StartFromCurrent", &R::GetStartFromCurrent, &R::SetStartFromCurrent).Default(false)
      .Prop(u"PropertyName", &R::GetPropertyName, &R::SetPropertyName);
  using B = TvgBitmapAnimation;
  r.Class<B, TvgAnimation>(u"TvgBitmapAnimation")
      .Prop(u"PropertyName", &B::GetPropertyName, &B::SetPropertyName)
      .Prop(u"StartValue", &B::GetStartValue, &B::SetStartValue)
      .Prop(u"StopValue", &B::GetStopValue, &B::SetStopValue);
  using CK = TvgColorKeyAnimation;
  r.Class<CK, TvgAnimation>(u"TvgColorKeyAnimation")
      .Prop(u"PropertyName", &CK::GetPropertyName, &CK::SetPropertyName)
      .Prop(u"Keys", &CK::GetKeys)
      .Prop(u"StartFromCurrent", &CK::GetStartFromCurrent, &CK::SetStartFromCurrent).Default(false);
  using FK = TvgFloatKeyAnimation;
  r.Class<FK, TvgAnimation>(u"TvgFloatKeyAnimation")
      .Prop(u"PropertyName", &FK::GetPropertyName, &FK::SetPropertyName)
      .Prop(u"Keys", &FK::GetKeys)
      .Prop(u"StartFromCurrent", &FK::GetStartFromCurrent, &FK::SetStartFromCurrent).Default(false);
}

}  // namespace

void RegisterAnimationClasses() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    TClassRegistry& r = Classes();
    RegisterEnumerations(r);
    RegisterBase(r);
    RegisterKeys(r);
    RegisterPropertyAnimations(r);
    RegisterVGObjects<TvgColorAnimation, TvgGradientAnimation, TvgFloatAnimation, TvgRectAnimation,
                      TvgBitmapAnimation, TvgColorKeyAnimation, TvgFloatKeyAnimation>(u"Animations");
  });
}

}  // namespace scene
