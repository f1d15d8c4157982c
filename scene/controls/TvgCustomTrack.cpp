/*
 * Keeps a value between Min and Max minus ViewportSize and maps it to the position and size of the
 * style's thumb, in either orientation. Every setter clamps, then calls Realign, which asks
 * GetThumbRect for the thumb's rectangle. Input comes three ways: a press on the track steps or
 * jumps the value and hands the press to the thumb, dragging the thumb maps the pointer through
 * ValueAt into SetValue, and keys step by Frequency. During a drag, changes go to OnTracking; with
 * Tracking on, bound objects and OnChange also hear live, otherwise CommitDrag reports once at the
 * release. Many steps hold a weak reference to themselves because a handler may free the control.
 */
#include "scene/controls/TvgCustomTrack.h"

#include <cmath>
#include <limits>

#include "platform/base/Numbers.h"
#include "scene/controls/TvgThumb.h"
#include "scene/core/ObjectVariants.h"
#include "scene/core/TWeakRef.h"

namespace scene {

namespace {

// Half the width of a thumb drawn as a marker: a horizontal thumb narrower than the track is tall
// becomes 14 wide, centred on the value's position.
constexpr float kMarkerHalfWidth = 7;

// Rounds in floating point: a value far beyond the integer range must not
// overflow on its way to the nearest step.
float RoundToStep(float value, float step) {
  // nearbyint follows the current rounding mode, by default to nearest with halves to even: with
  // step 5, 12.5 gives 2.5 steps, rounded to 2, so 10.
  return float(std::nearbyint(double(value) / double(step)) * double(step));
}

}  // namespace

TvgCustomTrack::TvgCustomTrack(TComponent* owner) : TvgControl(owner) {
  SetWidth(100);
  SetHeight(15);
}

TvgCustomTrack::~TvgCustomTrack() = default;

// ---- value and range ----

void TvgCustomTrack::SetValue(float value) {
  // NaN and infinities are dropped before any rounding.
  if (!std::isfinite(value)) return;
  if (m_frequency != 0) value = RoundToStep(value, m_frequency);
  // The second check drops a result that overflowed while rounding; an unchanged value returns
  // here with no notice and no realign.
  if (!std::isfinite(value) || value == m_value) return;
  m_value = value;
  // The upper bound is Max - ViewportSize, so the thumb's far edge never passes Max; Min is
  // applied last and wins if ViewportSize exceeds the range. Example: Min 0, Max 100, ViewportSize
  // 20, value 95 becomes 80.
  if (m_value > m_max - m_viewportSize) m_value = m_max - m_viewportSize;
  if (m_value < m_min) m_value = m_min;

  // The drag state is read once, so the three notices below agree on it even if a handler releases
  // the thumb.
  const bool dragging = GetIsTracking();
  // Any handler may free this track; the weak reference then turns false and the remaining steps
  // are skipped.
  const TWeakRef<TvgCustomTrack> self(this);
  if (dragging) {
    m_onTracking(this);
    if (!self) return;
  }
  if (m_tracking) {
    ToBindingObjects();
    if (!self) return;
  }
  // During a drag with Tracking off, OnChange is held back for CommitDrag at the release; outside
  // a drag a set OnChange hears of the change whatever Tracking is.
  if (m_onChange && (!dragging || m_tracking)) {
    NotifyChange();
    if (!self) return;
  }
  Realign();
}

void TvgCustomTrack::SetMin(float value) {
  // Only Min changes here; Value and ViewportSize are not clamped against it in this setter.
  if (!std::isfinite(value) || value == m_min) return;
  m_min = value;
  Realign();
}

void TvgCustomTrack::SetMax(float value) {
  if (!std::isfinite(value) || value == m_max) return;
  m_max = value;
  // A Max below Min is lifted just above it, e.g. Min 10 and Max 5 give Max 10.001; ViewportSize
  // is then cut to the range and Value pulled under the new limit, with no change notice.
  if (m_max < m_min) m_max = m_min + 0.001f;
  if (m_viewportSize > m_max - m_min) m_viewportSize = m_max - m_min;
  if (m_value > m_max - m_viewportSize) m_value = m_max - m_viewportSize;
  Realign();
}

void TvgCustomTrack::SetViewportSize(float value) {
  if (!std::isfinite(value) || value == m_viewportSize) return;
  m_viewportSize = value;
  if (m_viewportSize > m_max - m_min) m_viewportSize = m_max - m_min;
  // A value left past the new limit is moved through SetValue, so it gets the same notices as any
  // other change.
  if (m_max - m_viewportSize < m_value) {
    const TWeakRef<TvgCustomTrack> self(this);
    SetValue(m_max - m_viewportSize);
    if (!self) return;
  }
  Realign();
}

void TvgCustomTrack::SetOrientation(TvgOrientation value) {
  if (value == m_orientation) return;
  m_orientation = value;
  Realign();
}

void TvgCustomTrack::SetFrequency(float value) {
  if (!std::isfinite(value) || value == m_frequency) return;
  m_frequency = value;
  // A new step snaps the current value at once, e.g. value 37 with Frequency 10 gives 40;
  // Frequency 0 turns snapping off and leaves the value as it is.
  if (m_frequency != 0) SetValue(RoundToStep(m_value, m_frequency));
}

// ---- change notification ----

void TvgCustomTrack::SetTimerInterval(uint32_t milliseconds) {
  m_timerInterval = milliseconds;
  // An interval of 0 is stored but leaves any existing timer alone; NotifyChange then calls
  // OnChange directly because the interval test fails.
  if (milliseconds == 0) return;
  // The timer is created on first use and always left stopped; NotifyChange starts it.
  if (!m_timer) m_timer = std::make_unique<TvgTimer>(nullptr);
  m_timer->SetEnabled(false);
  m_timer->SetOnTimer(TNotifyEvent::Bind<&TvgCustomTrack::OnTimerTrack>(this));
  m_timer->SetInterval(milliseconds);
}

// With a delay, the first change of a burst starts the timer and later ones
// find it running; without one, OnChange comes at once.
void TvgCustomTrack::NotifyChange() {
  if (m_timerInterval > 0 && m_timer) m_timer->SetEnabled(true);
  else m_onChange(this);
}

void TvgCustomTrack::OnTimerTrack(TObject* sender) {
  // The timer stops before OnChange, so each burst gives one call; a change made inside the
  // handler starts it again.
  m_timer->SetEnabled(false);
  m_onChange(this);
}

// Same order as a live drag in SetValue: OnTracking, bound objects, OnChange, then Realign, each
// later step skipped if a handler freed the track.
void TvgCustomTrack::CommitDrag() {
  const TWeakRef<TvgCustomTrack> self(this);
  m_onTracking(this);
  if (!self) return;
  ToBindingObjects();
  if (!self) return;
  if (m_onChange) {
    NotifyChange();
    if (!self) return;
  }
  Realign();
}

// ---- data binding ----

Variant TvgCustomTrack::GetData() { return Variant(double(m_value)); }

void TvgCustomTrack::SetData(const Variant& value) {
  // A Variant holding an event sets OnChange instead of the value; any other value is read as a
  // float and goes through SetValue's rounding and clamping.
  if (VarIsEvent(value)) m_onChange = TNotifyEvent::FromMethod(VariantToEvent(value));
  else SetValue(float(value.AsFloat()));
}

// ---- thumb ----

TvgThumb* TvgCustomTrack::GetThumb() {
  // Looked up by name in the current style on every call and told its track each time, so a
  // restyled track finds and links its new thumb.
  auto* thumb = dynamic_cast<TvgThumb*>(FindResource(u"thumb"));
  if (thumb) thumb->SetTrack(this);
  return thumb;
}

bool TvgCustomTrack::GetIsTracking() {
  TvgThumb* thumb = GetThumb();
  return thumb && thumb->GetIsPressed();
}

TvgRect TvgCustomTrack::GetThumbRect() {
  const float width = GetWidth();
  const float height = GetHeight();
  const float range = m_max - m_min;
  // With no range, or Max not above Min, the thumb fills the whole track.
  TvgRect r { 0, 0, width, height };
  if (range > 0 && m_orientation == vgHorizontal) {
    // Example: width 100, range 0..100, ViewportSize 20, value 30 gives a thumb 20 wide at x
    // 30..50; with ViewportSize 0 the width 0 is below the height and the marker spans 23..37.
    r = { 0, 0, m_viewportSize / range * width, height };
    vgOffsetRect(r, float(platform::Round((m_value - m_min) / range * width)), 0);
    if (vgRectWidth(r) < height) {
      r.Right = r.Left + kMarkerHalfWidth;
      r.Left = r.Left - kMarkerHalfWidth;
    }
    // Pushed back inside without resizing: a marker at value 100 on a 100-wide track spans 93..107
    // and moves to 86..100.
    if (r.Right > width) vgOffsetRect(r, -(r.Right - width), 0);
    if (r.Left < 0) vgOffsetRect(r, -r.Left, 0);
  } else if (range > 0) {
    // A vertical marker is centred the same way with half the track's width on each side, so it is
    // as tall as the track is wide; here the offset comes after the resize.
    r = { 0, 0, width, m_viewportSize / range * height };
    if (vgRectHeight(r) < width) {
      const float half = float(platform::Trunc(width / 2));
      r.Bottom = r.Top + half;
      r.Top = r.Top - half;
    }
    vgOffsetRect(r, 0, float(platform::Round((m_value - m_min) / range * height)));
    if (r.Bottom > height) vgOffsetRect(r, 0, -(r.Bottom - height));
    if (r.Top < 0) vgOffsetRect(r, 0, -r.Top);
  }
  // With a thumb inside a parent visual, the parent's margins and the thumb's padding shrink the
  // rectangle; the horizontal inset is skipped when it would leave no width, the vertical one
  // always applies.
  TvgThumb* thumb = GetThumb();
  TvgVisualObject* root = thumb ? AsVisual(thumb->GetParent()) : nullptr;
  if (!root) return r;
  const TvgRect margins = root->GetMargins()->GetRect();
  const TvgRect padding = thumb->GetPadding()->GetRect();
  const float left = margins.Left + padding.Left;
  const float right = margins.Right + padding.Right;
  if (vgRectWidth(r) > left + right) {
    r.Left += left;
    r.Right -= right;
  }
  r.Top += margins.Top + padding.Top;
  r.Bottom -= margins.Bottom + padding.Bottom;
  return r;
}

void TvgCustomTrack::Realign() {
  // Positions are set unrounded while sizes are rounded to whole pixels; a size that rounds to 0
  // or less leaves the thumb's previous size in place.
  TvgControl::Realign();
  TvgThumb* thumb = GetThumb();
  if (!thumb) return;
  const TvgRect r = GetThumbRect();
  thumb->GetPosition()->SetPoint({ r.Left, r.Top });
  const int width = platform::Round(r.Right - r.Left);
  const int height = platform::Round(r.Bottom - r.Top);
  if (width > 0) thumb->SetWidth(float(width));
  if (height > 0) thumb->SetHeight(float(height));
}

float TvgCustomTrack::Length() const { return m_orientation == vgHorizontal ? GetWidth() : GetHeight(); }

float TvgCustomTrack::ValueAt(float distance) const {
  const float length = Length();
  // The negated test also catches a NaN length; callers check for NaN and then leave the value
  // alone.
  if (!(length > 0)) return std::numeric_limits<float>::quiet_NaN();
  // Example: range 0..100 on a 200-wide horizontal track, distance 50 gives 25; distances outside
  // the track give values outside the range, which SetValue clamps.
  return m_min + distance / length * (m_max - m_min);
}

// ---- input ----

void TvgCustomTrack::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgCustomTrack> self(this);
  // The base handler runs first and may free the track, hence the check right after.
  TvgControl::MouseDown(button, shift, x, y);
  if (!self || button != platform::mbLeft) return;
  const float pressed = ValueAt(m_orientation == vgHorizontal ? x : y);
  if (!std::isnan(pressed)) {
    // A marker track jumps to the pressed value; a track with a viewport pages one ViewportSize
    // toward the press, e.g. value 30, viewport 20, press at value 70 gives 50.
    if (m_viewportSize == 0) SetValue(pressed);
    else if (pressed > m_value) SetValue(m_value + m_viewportSize);
    else SetValue(m_value - m_viewportSize);
    if (!self) return;
  }
  // The thumb takes the press over, so a drag can go on from here; it gets the
  // point in its own coordinates.
  TvgThumb* thumb = GetThumb();
  if (!thumb || !AsVisual(thumb->GetParent())) return;
  const TvgPoint local = thumb->AbsoluteToLocal(LocalToAbsolute({ x, y }));
  thumb->MouseDown(button, shift, local.X, local.Y);
}

void TvgCustomTrack::KeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  const TWeakRef<TvgCustomTrack> self(this);
  TvgControl::KeyDown(key, keyChar, shift);
  if (!self) return;
  // Without Frequency the keys step by 1; with it, SetValue's rounding keeps the result on the
  // grid.
  const float step = m_frequency != 0 ? m_frequency : 1;
  switch (key) {
    // End asks for Max, which SetValue clamps to Max - ViewportSize.
    case platform::vk::End: SetValue(m_max); break;
    case platform::vk::Home: SetValue(m_min); break;
    case platform::vk::Left:
    case platform::vk::Up: SetValue(m_value - step); break;
    case platform::vk::Right:
    case platform::vk::Down: SetValue(m_value + step); break;
    // Other keys return here with key left as it was.
    default: return;
  }
  // SetValue has told OnChange already: a key is reported once.
  if (self) key = 0;
}

TvgTrackBar::TvgTrackBar(TComponent* owner) : TvgCustomTrack(owner) {
  // A track bar starts as a marker track and takes focus so the keys reach it.
  SetViewportSize(0);
  SetCanFocused(true);
}

// ---- thumb ----

TvgThumb::TvgThumb(TComponent* owner) : TvgControl(owner) {
  // The thumb never takes focus itself; a left press on it focuses the track instead.
  SetCanFocused(false);
  SetAutoCapture(true);
}

void TvgThumb::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgThumb> self(this);
  TvgControl::MouseDown(button, shift, x, y);
  if (!self || !GetEnabled()) return;
  if (button == platform::mbLeft) {
    m_pressed = true;
    // The press point in the thumb's own coordinates is kept so MouseMove can hold the same offset
    // between the pointer and the thumb's edge.
    m_pressPoint = { x, y };
    if (TvgCustomTrack* track = m_track.Get()) track->SetFocus();
  } else if (button == platform::mbRight) {
    // A right press is passed to the track in the track's coordinates; the track's value handling
    // acts only on the left button, so only its base MouseDown sees it.
    if (TvgCustomTrack* track = m_track.Get()) {
      const TvgPoint onTrack = track->AbsoluteToLocal(LocalToAbsolute({ x, y }));
      track->MouseDown(button, shift, onTrack.X, onTrack.Y);
    }
  }
}

void TvgThumb::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TvgThumb> self(this);
  TvgControl::MouseMove(shift, x, y, dx, dy);
  TvgCustomTrack* track = m_track.Get();
  if (!self || !m_pressed || !track || !GetEnabled() || !AsVisual(GetParent())) return;
  const bool horizontal = track->GetOrientation() == vgHorizontal;
  // Only the coordinate along the track is mapped. Example: pressed 5 px from the thumb's edge,
  // pointer at track x 65 on a 200-wide 0..100 track with a viewport: distance 60, value 30.
  const TvgPoint onTrack = track->AbsoluteToLocal(LocalToAbsolute(horizontal ? TvgPoint { x, 0 } : TvgPoint { 0, y }));
  float distance = horizontal ? onTrack.X : onTrack.Y;
  // With a viewport the thumb's leading edge keeps its distance to the pointer;
  // a marker follows the pointer itself.
  if (track->GetViewportSize() != 0) distance -= horizontal ? m_pressPoint.X : m_pressPoint.Y;
  const float value = track->ValueAt(distance);
  if (!std::isnan(value)) track->SetValue(value);
}

void TvgThumb::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgThumb> self(this);
  TvgControl::MouseUp(button, shift, x, y);
  if (!self || !m_pressed) return;
  m_pressed = false;
  // The drag is over before anyone hears of it: a handler may free the track
  // and with it this thumb.
  TvgCustomTrack* track = m_track.Get();
  // With Tracking on, every move was already reported live, so nothing more is sent.
  if (track && !track->GetTracking()) track->CommitDrag();
}

// ---- registration ----

void DeclareThumbClass(TClassRegistry& registry) { registry.Class<TvgThumb, TvgControl>(u"TvgThumb"); }

// TvgTrack and TvgTrackBar list the same properties except ViewportSize, on the track only, and
// CanFocused, DisableFocusEffect, TabOrder and TimerInterval, on the bar only; the defaults match
// the member initialisers.
void DeclareTrackClasses(TClassRegistry& registry) {
  using T = TvgCustomTrack;
  registry.Class<T, TvgControl>(u"TvgCustomTrack");
  registry.Class<TvgTrack, T>(u"TvgTrack")
      .Prop(u"BindingSource", &T::GetBindingSource, &T::SetBindingSource)
      .Prop(u"Min", &T::GetMin, &T::SetMin)
      .Prop(u"Max", &T::GetMax, &T::SetMax)
      .Default(100)
      .Prop(u"Frequency", &T::GetFrequency, &T::SetFrequency)
      .Prop(u"Orientation", &T::GetOrientation, &T::SetOrientation)
      .Default(vgHorizontal)
      .Prop(u"Value", &T::GetValue, &T::SetValue)
      .Prop(u"ViewportSize", &T::GetViewportSize, &T::SetViewportSize)
      .Prop(u"Tracking", &T::GetTracking, &T::SetTracking)
      .Default(true)
      .Prop(u"OnChange", &T::GetOnChange, &T::SetOnChange);
  registry.Class<TvgTrackBar, T>(u"TvgTrackBar")
      .Prop(u"BindingSource", &T::GetBindingSource, &T::SetBindingSource)
      .Prop(u"CanFocused", &T::GetCanFocused, &T::SetCanFocused)
      .Default(true)
      .Prop(u"DisableFocusEffect", &T::GetDisableFocusEffect, &T::SetDisableFocusEffect)
      .Default(false)
      .Prop(u"TabOrder", &T::GetTabOrder, &T::SetTabOrder)
      .Default(-1)
      .Prop(u"Min", &T::GetMin, &T::SetMin)
      .Prop(u"Max", &T::GetMax, &T::SetMax)
      .Default(100)
      .Prop(u"Frequency", &T::GetFrequency, &T::SetFrequency)
      .Prop(u"Orientation", &T::GetOrientation, &T::SetOrientation)
      .Default(vgHorizontal)
      .Prop(u"Value", &T::GetValue, &T::SetValue)
      .Prop(u"Tracking", &T::GetTracking, &T::SetTracking)
      .Default(true)
      .Prop(u"OnChange", &T::GetOnChange, &T::SetOnChange)
      .Prop(u"TimerInterval", &T::GetTimerInterval, &T::SetTimerInterval)
      .Default(0);
  registry.Class<TvgHudTrack, TvgTrack>(u"TvgHudTrack");
  registry.Class<TvgHudTrackBar, TvgTrackBar>(u"TvgHudTrackBar");
}

}  // namespace scene
