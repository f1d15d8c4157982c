#pragma once

#include <memory>

#include "scene/controls/ControlTypes.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TvgTimer.h"
#include "scene/styles/TvgControl.h"

namespace scene {

class TvgThumb;

// A value in Min..Max - ViewportSize picked by dragging the style's "thumb"
// part, by a press on the track or by the arrow, Home and End keys.
// ViewportSize 0 makes the thumb a fixed-size marker; otherwise it shows the
// visible share of a scrolled area.
class TvgCustomTrack : public TvgControl {
 public:
  explicit TvgCustomTrack(TComponent* owner);
  ~TvgCustomTrack() override;

  float GetValue() const { return m_value; }
  // Rounds to Frequency, clamps, tells OnTracking during a drag, the bound
  // controls and OnChange when Tracking allows, and realigns. Non-finite
  // values are ignored.
  void SetValue(float value);
  float GetMin() const { return m_min; }
  virtual void SetMin(float value);
  float GetMax() const { return m_max; }
  // Max stays at least Min + 0.001.
  virtual void SetMax(float value);
  float GetViewportSize() const { return m_viewportSize; }
  void SetViewportSize(float value);
  TvgOrientation GetOrientation() const { return m_orientation; }
  void SetOrientation(TvgOrientation value);
  // Whether OnChange and the bound controls follow a drag live; when off they
  // hear of it once, at the release.
  bool GetTracking() const { return m_tracking; }
  void SetTracking(bool value) { m_tracking = value; }
  float GetFrequency() const { return m_frequency; }
  void SetFrequency(float value);
  // A positive interval delays OnChange: it comes that long after the first
  // change of a burst, at most once per interval.
  uint32_t GetTimerInterval() const { return m_timerInterval; }
  void SetTimerInterval(uint32_t milliseconds);
  const TNotifyEvent& GetOnChange() const { return m_onChange; }
  void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }
  // Raised while the thumb is dragged.
  const TNotifyEvent& GetOnTracking() const { return m_onTracking; }
  void SetOnTracking(const TNotifyEvent& value) { m_onTracking = value; }

  // The style's "thumb" part, told that it belongs to this track; or nullptr.
  TvgThumb* GetThumb();
  // The thumb's rectangle in the track's coordinates.
  TvgRect GetThumbRect();
  // Whether the thumb is being dragged.
  bool GetIsTracking();

  Variant GetData() override;
  void SetData(const Variant& value) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) override;
  void Realign() override;

 private:
  friend class TvgThumb;
  friend class TvgScrollBar;

  // The thumb was released after a drag with Tracking off: the value it
  // reached is reported now.
  void CommitDrag();
  void NotifyChange();
  void OnTimerTrack(TObject* sender);
  // The track's length along its orientation.
  float Length() const;
  // The value at a distance along the track; NaN on a track of no length.
  float ValueAt(float distance) const;

  float m_value { 0 };
  float m_min { 0 };
  float m_max { 100 };
  float m_viewportSize { 0 };
  TvgOrientation m_orientation { vgHorizontal };
  bool m_tracking { true };
  float m_frequency { 0 };
  uint32_t m_timerInterval { 0 };
  TNotifyEvent m_onChange;
  TNotifyEvent m_onTracking;
  std::unique_ptr<TvgTimer> m_timer;
};

// The published track forms; they add no behaviour.
class TvgTrack : public TvgCustomTrack {
 public:
  using TvgCustomTrack::TvgCustomTrack;
};

class TvgTrackBar : public TvgCustomTrack {
 public:
  explicit TvgTrackBar(TComponent* owner);
};

class TvgHudTrack : public TvgTrack {
 public:
  using TvgTrack::TvgTrack;
};

class TvgHudTrackBar : public TvgTrackBar {
 public:
  using TvgTrackBar::TvgTrackBar;
};

void DeclareTrackClasses(TClassRegistry& registry);

}  // namespace scene
