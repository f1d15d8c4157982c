#pragma once

#include <string_view>

#include "scene/core/Geometry.h"

namespace scene {

class TvgBitmap;
class TvgCanvas;
class TvgObject;

// Which half of the easing curve an animation uses.
enum class TvgAnimationType { vgAnimationIn, vgAnimationOut, vgAnimationInOut };

// The easing function of an animation.
enum class TvgInterpolationType {
  vgInterpolationLinear,
  vgInterpolationQuadratic,
  vgInterpolationCubic,
  vgInterpolationQuartic,
  vgInterpolationQuintic,
  vgInterpolationSinusoidal,
  vgInterpolationExponential,
  vgInterpolationCircular,
  vgInterpolationElastic,
  vgInterpolationBack,
  vgInterpolationBounce,
};

// What the object tree asks of a child that is an animation; the animation
// classes implement it and answer TvgObject::AsAnimation with themselves.
class IvgAnimation {
 public:
  virtual void Start() = 0;
  virtual void Stop() = 0;
  // Starts when trigger occurs in the Trigger condition and the condition
  // holds for instance.
  virtual void StartTrigger(TvgObject* instance, std::u16string_view trigger) = 0;
  virtual bool GetRunning() const = 0;
  // Whether the Trigger condition is not empty.
  virtual bool HasTrigger() const = 0;

 protected:
  ~IvgAnimation() = default;
};

// What the object tree asks of a child that is an effect.
class IvgEffect {
 public:
  virtual bool GetEnabled() const = 0;
  virtual bool HasTrigger() const = 0;
  // The effect hides the object's own painting / paints after its children.
  virtual bool DisablesPaint() const = 0;
  virtual bool PaintsAfter() const = 0;
  virtual void ApplyTrigger(TvgObject* instance, std::u16string_view trigger) = 0;
  // The area the effect's picture covers for an object rectangle (local
  // coordinates), and where the object's top-left corner lies in that picture.
  virtual TvgRect GetRect(const TvgRect& rect) = 0;
  virtual TvgPoint GetOffset() = 0;
  // Works in place on bitmap, the object rendered at the absolute X scale.
  virtual void ProcessEffect(TvgCanvas* canvas, TvgBitmap& bitmap, float scale) = 0;
  // How far (in pixels of the picture, at that scale) a pixel of the result
  // depends on the picture around it; -1 when it may depend on pixels
  // anywhere (a picture turned over).
  virtual int GetReach(float scale) = 0;

 protected:
  ~IvgEffect() = default;
};

}  // namespace scene
