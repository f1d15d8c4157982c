#pragma once

#include "scene/controls/ControlTypes.h"
#include "scene/core/ClassRegistry.h"
#include "scene/styles/TvgControl.h"

namespace scene {

// Shows a value between Min and Max by sizing the indicator part of its
// style ("hindicator" in the track "htrack", "vindicator" in "vtrack"; a
// plain "track" serves either orientation).
class TvgProgressBar : public TvgControl {
 public:
  explicit TvgProgressBar(TComponent* owner);

  float GetMin() const { return m_min; }
  // Min and Max only store the bound; the indicator follows at once, the
  // value is clamped at the next SetValue.
  void SetMin(float value);
  float GetMax() const { return m_max; }
  void SetMax(float value);
  float GetValue() const { return m_value; }
  // Clamps into Min..Max (Max wins when Min > Max); the current value or a
  // NaN changes nothing.
  void SetValue(float value);
  TvgOrientation GetOrientation() const { return m_orientation; }
  void SetOrientation(TvgOrientation value) { m_orientation = value; }

  Variant GetData() override;
  void SetData(const Variant& value) override;
  void Realign() override;

 protected:
  void ApplyStyle() override;

 private:
  void SizeIndicator(TvgVisualObject& track);

  float m_min { 0 };
  float m_max { 100 };
  float m_value { 0 };
  TvgOrientation m_orientation { vgHorizontal };
};

// Declares the class and its properties (the controls' start-up).
void DeclareProgressBarClass(TClassRegistry& registry);

}  // namespace scene
