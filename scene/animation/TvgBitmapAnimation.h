#pragma once

#include "scene/animation/TvgAnimation.h"
#include "scene/animation/TvgAnimationTarget.h"
#include "scene/drawing/TvgBitmap.h"

namespace scene {

// Cross-fades a bitmap property ("Bitmap") from StartValue to StopValue. Only
// one cross-fade works on a parent at a time: a frame stops the others where
// they are.
class TvgBitmapAnimation : public TvgAnimation {
 public:
  explicit TvgBitmapAnimation(TComponent* owner);

  const UnicodeString& GetPropertyName() const { return m_propertyName; }
  void SetPropertyName(const UnicodeString& value) { m_propertyName = value; }
  TvgBitmap* GetStartValue() const { return const_cast<TvgBitmap*>(&m_startValue); }
  void SetStartValue(TvgBitmap* value) { m_startValue.Assign(value); }
  TvgBitmap* GetStopValue() const { return const_cast<TvgBitmap*>(&m_stopValue); }
  void SetStopValue(TvgBitmap* value) { m_stopValue.Assign(value); }

  void Start() override;

 protected:
  void ProcessAnimation() override;

 private:
  // Ends the other running cross-fades of the parent; false when one of
  // their handlers freed this animation.
  bool StopSiblings();
  void DrawFrame(TvgBitmap& target);

  UnicodeString m_propertyName;
  TvgBitmap m_startValue { 1, 1 };
  TvgBitmap m_stopValue { 1, 1 };
  TvgBitmap m_work { 1, 1 };
  TvgAnimationTarget m_target;
};

}  // namespace scene
