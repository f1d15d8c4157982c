/*
 * Sizes the indicator part of the control's style along its track, so that its length shows where
 * Value lies between Min and Max. Each setter stores its field and calls Realign. Realign hides
 * the track of the other orientation, takes the track of the current one (or a plain "track"), and
 * sizes the indicator inside it before the base Realign runs. ApplyStyle starts the indicator's
 * IsVisible trigger animation and realigns, so a newly loaded style is sized at once.
 */
#include "scene/controls/TvgProgressBar.h"

#include <algorithm>
#include <cmath>

#include "scene/visual/AlignGuard.h"

namespace scene {

namespace {

// Does nothing when the part is missing or is not a visual object, so styles may leave out any
// part.
void HidePart(TvgObject* part) {
  if (TvgVisualObject* visual = AsVisual(part)) visual->SetVisible(false);
}

}  // namespace

TvgProgressBar::TvgProgressBar(TComponent* owner) : TvgControl(owner) {
  SetWidth(100);
  SetHeight(20);
  SetCanFocused(false);
}

void TvgProgressBar::SetMin(float value) {
  if (value == m_min) return;
  m_min = value;
  Realign();
}

void TvgProgressBar::SetMax(float value) {
  if (value == m_max) return;
  m_max = value;
  Realign();
}

void TvgProgressBar::SetValue(float value) {
  // NaN must be rejected here, because every comparison with NaN is false: it would pass both
  // clamps and be stored. The equality test runs before clamping, so with Max 100 and Value
  // already 100, SetValue(150) still realigns.
  if (std::isnan(value) || value == m_value) return;
  m_value = value;
  if (m_value < m_min) m_value = m_min;
  if (m_value > m_max) m_value = m_max;
  Realign();
}

Variant TvgProgressBar::GetData() { return Variant(double(m_value)); }

void TvgProgressBar::SetData(const Variant& value) { SetValue(float(value.AsFloat())); }

void TvgProgressBar::ApplyStyle() {
  TvgControl::ApplyStyle();
  // Only the indicator of the current orientation gets the trigger animation.
  const char16_t* name = m_orientation == vgHorizontal ? u"hindicator" : u"vindicator";
  if (TvgVisualObject* indicator = AsVisual(FindResource(name))) indicator->StartTriggerAnimation(this, u"IsVisible");
  Realign();
}

void TvgProgressBar::Realign() {
  // With align disabled the parts are left as they are, and only the base Realign runs.
  if (GetAlignDisabled()) {
    TvgControl::Realign();
    return;
  }
  {
    // The braces end the guard's scope before the base Realign below runs.
    AlignGuard guard(*this);
    const bool horizontal = m_orientation == vgHorizontal;
    HidePart(FindResource(horizontal ? u"vtrack" : u"htrack"));
    TvgObject* track = FindResource(horizontal ? u"htrack" : u"vtrack");
    // A style with one track for both orientations names it "track".
    if (!track) track = FindResource(u"track");
    if (TvgVisualObject* visualTrack = AsVisual(track)) SizeIndicator(*visualTrack);
  }
  TvgControl::Realign();
}

// The indicator covers the share of the track that the value has reached. The
// share is clamped so the indicator never leaves its track, and an empty range
// shows an empty indicator rather than a stale one.
void TvgProgressBar::SizeIndicator(TvgVisualObject& track) {
  const bool horizontal = m_orientation == vgHorizontal;
  HidePart(FindResource(horizontal ? u"vindicator" : u"hindicator"));
  TvgVisualObject* indicator = AsVisual(FindResource(horizontal ? u"hindicator" : u"vindicator"));
  if (!indicator) return;
  float ratio = 0;
  // Example: Min 0, Max 200, Value 50 gives 0.25. When Max <= Min the ratio stays 0, which also
  // avoids dividing by zero.
  if (m_max > m_min) ratio = std::clamp((m_value - m_min) / (m_max - m_min), 0.0f, 1.0f);
  const TvgRect margins = track.GetMargins()->GetRect();
  const TvgRect padding = indicator->GetPadding()->GetRect();
  // Example: a track 100 wide with margins 2 and 2 and indicator padding 1 and 1 leaves 94; at
  // ratio 0.25 the indicator is 23.5 wide.
  float length = horizontal ? track.GetWidth() - margins.Left - margins.Right - padding.Left - padding.Right
                            : track.GetHeight() - margins.Top - margins.Bottom - padding.Top - padding.Bottom;
  // A track smaller than its margins and padding gives 0, never a negative size.
  length = std::max(length, 0.0f) * ratio;
  if (horizontal) indicator->SetWidth(length);
  else indicator->SetHeight(length);
  // An indicator of 2 or less is hidden rather than drawn as a sliver.
  indicator->SetVisible(length > 2);
}

// Max and Orientation are declared with defaults that match the field initialisers; Min and Value
// are declared without one.
void DeclareProgressBarClass(TClassRegistry& registry) {
  registry.Class<TvgProgressBar, TvgControl>(u"TvgProgressBar")
      .Prop(u"Min", &TvgProgressBar::GetMin, &TvgProgressBar::SetMin)
      .Prop(u"Max", &TvgProgressBar::GetMax, &TvgProgressBar::SetMax)
      .Default(100)
      .Prop(u"Value", &TvgProgressBar::GetValue, &TvgProgressBar::SetValue)
      .Prop(u"Orientation", &TvgProgressBar::GetOrientation, &TvgProgressBar::SetOrientation)
      .Default(vgHorizontal)
      .Prop(u"BindingSource", &TvgControl::GetBindingSource, &TvgControl::SetBindingSource);
}

}  // namespace scene
