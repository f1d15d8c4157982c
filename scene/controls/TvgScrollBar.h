#pragma once

#include "scene/controls/ControlTypes.h"
#include "scene/core/ClassRegistry.h"
#include "scene/styles/TvgControl.h"

namespace scene {

class TvgCustomButton;
class TvgCustomTrack;

// A value in Min..Max - ViewportSize shown and picked through the inner track
// of its style ("htrack" or "vtrack") and two step buttons ("leftbutton" and
// "rightbutton", or "topbutton" and "bottombutton").
class TvgScrollBar : public TvgControl {
 public:
  explicit TvgScrollBar(TComponent* owner);

  float GetValue() const { return m_value; }
  // Clamps, tells the bound controls and OnChange, and realigns; non-finite
  // values are ignored.
  void SetValue(float value);
  float GetMin() const { return m_min; }
  void SetMin(float value);
  float GetMax() const { return m_max; }
  // Max stays at least Min + 0.001.
  void SetMax(float value);
  float GetViewportSize() const { return m_viewportSize; }
  void SetViewportSize(float value);
  TvgOrientation GetOrientation() const { return m_orientation; }
  void SetOrientation(TvgOrientation value);
  // The step of the buttons.
  float GetSmallChange() const { return m_smallChange; }
  void SetSmallChange(float value) { m_smallChange = value; }
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }

  // Each wires its parts of both orientations and returns the one of the
  // current orientation, or nullptr.
  TvgCustomTrack* Track();
  TvgCustomButton* MinButton();
  TvgCustomButton* MaxButton();

  Variant GetData() override;
  void SetData(const Variant& value) override;
  void Realign() override;

 private:
  void DoTrackChanged(TObject* sender);
  void DoMinButtonClick(TObject* sender);
  void DoMaxButtonClick(TObject* sender);
  TvgCustomButton* WireButton(const char16_t* name, TvgOrientation orientation, const TNotifyEvent& onClick);

  float m_value { 0 };
  float m_min { 0 };
  float m_max { 100 };
  float m_viewportSize { 0 };
  TvgOrientation m_orientation { vgHorizontal };
  float m_smallChange { 1 };
  TNotifyEvent m_onChange;
};

// A thin scroll bar.
class TvgSmallScrollBar : public TvgScrollBar {
 public:
  explicit TvgSmallScrollBar(TComponent* owner);
};

class TvgHudScrollBar : public TvgScrollBar {
 public:
  using TvgScrollBar::TvgScrollBar;
};

void DeclareScrollBarClasses(TClassRegistry& registry);

}  // namespace scene
