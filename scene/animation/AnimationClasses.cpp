/*
 * Publishes the animation classes to the class registry: the animation enumerations, the base
 * TvgAnimation properties with their defaults, the key classes, and each concrete animation with
 * its start, stop or key properties. The public entry runs the helpers once. Base classes are
 * registered before the classes that name them as base. The eight concrete animations are then
 * offered under "Animations". Most property animations share one template that fixes the names and
 * order of their published properties.
 */
#include "scene/animation/AnimationClasses.h"

#include <mutex>
#include <string_view>

#include "scene/animation/TvgBitmapAnimation.h"
#include "scene/animation/TvgColorAnimation.h"
#include "scene/animation/TvgColorKeyAnimation.h"
#include "scene/animation/TvgFloatAnimation.h"
#include "scene/animation/TvgFloatKeyAnimation.h"
#include "scene/animation/TvgGradientAnimation.h"
#include "scene/animation/TvgPathSwitcher.h"
#include "scene/animation/TvgRectAnimation.h"
#include "scene/core/ClassRegistry.h"

namespace scene {

namespace {

// The interpolation names come in the same order as the cases of vgEase. Both enumerations are
// declared before any property of their types.
void RegisterEnumerations(TClassRegistry& r) {
  r.Enum<TvgAnimationType>(u"TvgAnimationType", { u"vgAnimationIn", u"vgAnimationOut", u"vgAnimationInOut" });
  r.Enum<TvgInterpolationType>(
      u"TvgInterpolationType",
      { u"vgInterpolationLinear", u"vgInterpolationQuadratic", u"vgInterpolationCubic", u"vgInterpolationQuartic",
        u"vgInterpolationQuintic", u"vgInterpolationSinusoidal", u"vgInterpolationExponential",
        u"vgInterpolationCircular", u"vgInterpolationElastic", u"vgInterpolationBack", u"vgInterpolationBounce" });
}

void RegisterBase(TClassRegistry& r) {
  using A = TvgAnimation;
  // Each Default applies to the property just before it. The values match the member initializers
  // in TvgAnimation, so changing one means changing the other. Delay, Duration, HideOnFinish,
  // Trigger and OnFinish carry no Default.
  r.Class<A, TvgObject>(u"TvgAnimation")
      .Prop(u"AnimationType", &A::GetAnimationType, &A::SetAnimationType)
      .Default(TvgAnimationType::vgAnimationIn)
      .Prop(u"AutoReverse", &A::GetAutoReverse, &A::SetAutoReverse)
      .Default(false)
      .Prop(u"Enabled", &A::GetEnabled, &A::SetEnabled)
      .Default(false)
      .Prop(u"Delay", &A::GetDelay, &A::SetDelay)
      .Prop(u"Duration", &A::GetDuration, &A::SetDuration)
      .Prop(u"Interpolation", &A::GetInterpolation, &A::SetInterpolation)
      .Default(TvgInterpolationType::vgInterpolationLinear)
      .Prop(u"Inverse", &A::GetInverse, &A::SetInverse)
      .Default(false)
      .Prop(u"HideOnFinish", &A::GetHideOnFinish, &A::SetHideOnFinish)
      .Prop(u"Loop", &A::GetLoop, &A::SetLoop)
      .Default(false)
      .Prop(u"Trigger", &A::GetTrigger, &A::SetTrigger)
      .Prop(u"OnFinish", &A::GetOnFinish, &A::SetOnFinish);
}

void RegisterKeys(TClassRegistry& r) {
  // TvgKey is registered first because both value keys name it as their base. Keys derive from
  // TCollectionItem, not TvgObject.
  r.Class<TvgKey, TCollectionItem>(u"TvgKey").Prop(u"Key", &TvgKey::GetKey, &TvgKey::SetKey);
  r.Class<TvgColorKey, TvgKey>(u"TvgColorKey").Prop(u"Value", &TvgColorKey::GetValue, &TvgColorKey::SetValue);
  r.Class<TvgFloatKey, TvgKey>(u"TvgFloatKey").Prop(u"Value", &TvgFloatKey::GetValue, &TvgFloatKey::SetValue);
}

// An animation from StartValue to StopValue, with the two properties every
// property animation has after them.
template <class T, class G, class S>
void RegisterFromTo(TClassRegistry& r, std::u16string_view name, G getStart, S setStart, G getStop, S setStop) {
  // getStart and getStop share the type G, and both setters share S. So a class can use this
  // template only when its start and stop accessors have identical signatures. Whatever the
  // accessors are called, they are published as StartValue and StopValue.
  r.Class<T, TvgAnimation>(name)
      .Prop(u"StartValue", getStart, setStart)
      .Prop(u"StopValue", getStop, setStop)
      .Prop(u"StartFromCurrent", &T::GetStartFromCurrent, &T::SetStartFromCurrent)
      .Default(false)
      .Prop(u"PropertyName", &T::GetPropertyName, &T::SetPropertyName);
}

template <class T>
void RegisterKeyAnimation(TClassRegistry& r, std::u16string_view name) {
  // Keys has a getter only, so it is published read-only.
  r.Class<T, TvgAnimation>(name)
      .Prop(u"PropertyName", &T::GetPropertyName, &T::SetPropertyName)
      .Prop(u"Keys", &T::GetKeys)
      .Prop(u"StartFromCurrent", &T::GetStartFromCurrent, &T::SetStartFromCurrent)
      .Default(false);
}

void RegisterPropertyAnimations(TClassRegistry& r) {
  using C = TvgColorAnimation;
  // The color and gradient accessors have their own names but are published under the shared
  // StartValue and StopValue.
  RegisterFromTo<C>(r, u"TvgColorAnimation", &C::GetStartColor, &C::SetStartColor, &C::GetStopColor, &C::SetStopColor);
  using G = TvgGradientAnimation;
  RegisterFromTo<G>(r, u"TvgGradientAnimation", &G::GetStartGradient, &G::SetStartGradient, &G::GetStopGradient,
                    &G::SetStopGradient);
  using F = TvgFloatAnimation;
  RegisterFromTo<F>(r, u"TvgFloatAnimation", &F::GetStartValue, &F::SetStartValue, &F::GetStopValue, &F::SetStopValue);
  using R = TvgRectAnimation;
  RegisterFromTo<R>(r, u"TvgRectAnimation", &R::GetStartValue, &R::SetStartValue, &R::GetStopValue, &R::SetStopValue);
  using B = TvgBitmapAnimation;
  // The bitmap animation is declared by hand because it publishes no StartFromCurrent.
  r.Class<B, TvgAnimation>(u"TvgBitmapAnimation")
      .Prop(u"PropertyName", &B::GetPropertyName, &B::SetPropertyName)
      .Prop(u"StartValue", &B::GetStartValue, &B::SetStartValue)
      .Prop(u"StopValue", &B::GetStopValue, &B::SetStopValue);
  RegisterKeyAnimation<TvgColorKeyAnimation>(r, u"TvgColorKeyAnimation");
  RegisterKeyAnimation<TvgFloatKeyAnimation>(r, u"TvgFloatKeyAnimation");
  using P = TvgPathSwitcher;
  // The path switcher publishes PathTrue and PathFalse in place of start and stop values.
  r.Class<P, TvgAnimation>(u"TvgPathSwitcher")
      .Prop(u"PathTrue", &P::GetPathTrue, &P::SetPathTrue)
      .Prop(u"PathFalse", &P::GetPathFalse, &P::SetPathFalse)
      .Prop(u"PropertyName", &P::GetPropertyName, &P::SetPropertyName);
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
    // TvgAnimation itself and the key classes stay out of the group, so only concrete animations
    // are offered.
    RegisterVGObjects<TvgColorAnimation, TvgGradientAnimation, TvgFloatAnimation, TvgRectAnimation, TvgBitmapAnimation,
                      TvgColorKeyAnimation, TvgFloatKeyAnimation, TvgPathSwitcher>(u"Animations");
  });
}

}  // namespace scene
