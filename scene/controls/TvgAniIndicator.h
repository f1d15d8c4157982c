#pragma once

#include "scene/core/ClassRegistry.h"
#include "scene/core/TWeakRef.h"
#include "scene/styles/TvgControl.h"

namespace scene {

class TvgFloatAnimation;

enum TvgAniIndicatorStyle : uint8_t { vgAniIndicatorLine, vgAniIndicatorCircle };

// A busy indicator that paints itself: a ring of 12 spokes or 8 dots over
// which a dark highlight sweeps while Enabled. The sweep's phase is the
// rotation of an invisible child, turned by a looping animation.
class TvgAniIndicator : public TvgControl {
 public:
  explicit TvgAniIndicator(TComponent* owner);

  // Not the visual object's enabled state: whether the highlight sweeps.
  bool GetEnabled() const { return m_enabled; }
  void SetEnabled(bool value);
  TvgAniIndicatorStyle GetStyle() const { return m_style; }
  void SetStyle(TvgAniIndicatorStyle value);

  void Paint() override;
  TvgVisualObject* GetPhaseObject() const { return m_phase.Get(); }
  TvgFloatAnimation* GetAnimation() const { return m_animation.Get(); }

 private:
  // An indicator enabled outside a scene starts sweeping once it is shown in one.
  void StartWhenShown();
  void PaintSpokes(TvgCanvas& canvas, int phase);
  void PaintDots(TvgCanvas& canvas, int phase);

  bool m_enabled { false };
  TvgAniIndicatorStyle m_style { vgAniIndicatorLine };
  TWeakRef<TvgVisualObject> m_phase;
  TWeakRef<TvgFloatAnimation> m_animation;
};

// Declares the indicator, the angle dials and their enumeration.
void DeclareIndicatorClasses(TClassRegistry& registry);

}  // namespace scene
