/*
 * Scroll bar whose value stays within Min..Max - ViewportSize, shown through the track and step
 * buttons of its style. Every setter clamps its field; it may call SetValue, which tells the bound
 * objects, raises OnChange and realigns. Each of these calls may free the bar, so weak self
 * handles stop the work at once when that happens. Realign copies the bar's state into the tracks
 * and buttons of both orientations and shows only those of the current one.
 */
#include "scene/controls/TvgScrollBar.h"

#include <cmath>
#include <utility>

#include "scene/controls/TvgCustomButton.h"
#include "scene/controls/TvgCustomTrack.h"
#include "scene/core/ObjectVariants.h"
#include "scene/core/TWeakRef.h"

namespace scene {

TvgScrollBar::TvgScrollBar(TComponent* owner) : TvgControl(owner) {
  SetWidth(150);
  SetHeight(18);
}

void TvgScrollBar::SetValue(float value) {
  // Example: Max 100 and ViewportSize 20: SetValue(90) stores 80 and SetValue(-5) stores 0. The
  // upper bound is applied first, so Min wins if the two bounds cross.
  if (!std::isfinite(value) || value == m_value) return;
  m_value = value;
  if (m_value > m_max - m_viewportSize) m_value = m_max - m_viewportSize;
  if (m_value < m_min) m_value = m_min;
  const TWeakRef<TvgScrollBar> self(this);
  // Bindings are updated before OnChange, and Realign runs only if neither of them freed the bar.
  ToBindingObjects();
  if (!self) return;
  m_onChange(this);
  if (!self) return;
  Realign();
}

void TvgScrollBar::SetMin(float value) {
  if (!std::isfinite(value) || value == m_min) return;
  m_min = value;
  // Raising Min above the value drags the value up with it, with SetValue's notifications.
  if (value > m_value) {
    const TWeakRef<TvgScrollBar> self(this);
    SetValue(value);
    if (!self) return;
  }
  Realign();
}

void TvgScrollBar::SetMax(float value) {
  if (!std::isfinite(value) || value == m_max) return;
  m_max = value;
  // Example: Min 10 with SetMax(5) stores 10.001.
  if (m_max < m_min) m_max = m_min + 0.001f;
  if (m_max - m_viewportSize < m_value) {
    const TWeakRef<TvgScrollBar> self(this);
    // This clamp uses the old viewport. Example: Min 0, Value 0, ViewportSize 50 and SetMax(30):
    // SetValue(-20) clamps to 0, and then the viewport is cut to 30 below.
    SetValue(m_max - m_viewportSize);
    if (!self) return;
  }
  if (m_max - m_min < m_viewportSize) m_viewportSize = m_max - m_min;
  Realign();
}

void TvgScrollBar::SetViewportSize(float value) {
  if (!std::isfinite(value) || value == m_viewportSize) return;
  m_viewportSize = value;
  // Example: Min 0, Max 100 and SetViewportSize(150) stores 100, and the value is then pulled back
  // to 0.
  if (m_viewportSize > m_max - m_min) m_viewportSize = m_max - m_min;
  if (m_max - m_viewportSize < m_value) {
    const TWeakRef<TvgScrollBar> self(this);
    SetValue(m_max - m_viewportSize);
    if (!self) return;
  }
  Realign();
}

void TvgScrollBar::SetOrientation(TvgOrientation value) {
  if (value == m_orientation) return;
  m_orientation = value;
  IvgScene* scene = GetScene();
  // At design time, except while loading, the bar turns with its orientation: 150 by 18 becomes 18
  // by 150.
  if (scene && scene->GetDesignTime() && !IsLoading()) {
    const float width = GetWidth();
    SetWidth(GetHeight());
    SetHeight(width);
  }
  Realign();
}

Variant TvgScrollBar::GetData() { return Variant(double(m_value)); }

void TvgScrollBar::SetData(const Variant& value) {
  // An event variant replaces OnChange; any other variant is read as a float value.
  if (VarIsEvent(value)) m_onChange = TNotifyEvent::FromMethod(VariantToEvent(value));
  else SetValue(float(value.AsFloat()));
}

void TvgScrollBar::Realign() {
  // Unlike most setters here, an align-disabled bar skips the base Realign as well.
  if (GetAlignDisabled()) return;
  const TWeakRef<TvgScrollBar> self(this);
  DisableAlign();
  Track();
  // When the bar is freed while its track is wired, the buttons and EnableAlign are skipped.
  if (self) MinButton();
  if (self) MaxButton();
  if (!self) return;
  EnableAlign();
  TvgControl::Realign();
}

// ---- parts ----

TvgCustomTrack* TvgScrollBar::Track() {
  // Both tracks are wired every time, so a change of orientation only swaps which one is visible.
  const std::pair<const char16_t*, TvgOrientation> parts[] = { { u"htrack", vgHorizontal }, { u"vtrack", vgVertical } };
  TvgCustomTrack* current = nullptr;
  const TWeakRef<TvgScrollBar> self(this);
  for (const auto& [name, orientation] : parts) {
    auto* track = dynamic_cast<TvgCustomTrack*>(FindResource(name));
    if (!track) continue;
    // The fields are written directly, without the track's setters; only SetViewportSize goes
    // through a setter, and it may call back through the handler set just above.
    track->m_orientation = orientation;
    track->m_max = m_max;
    track->m_min = m_min;
    track->m_value = m_value;
    track->SetOnChange(TNotifyEvent::Bind<&TvgScrollBar::DoTrackChanged>(this));
    track->SetViewportSize(m_viewportSize);
    if (!self) return nullptr;
    const bool shown = m_orientation == orientation;
    track->SetVisible(shown);
    track->SetCanFocused(false);
    if (shown) {
      // Only the visible track is realigned and returned.
      track->Realign();
      current = track;
    }
  }
  return current;
}

TvgCustomButton* TvgScrollBar::WireButton(const char16_t* name, TvgOrientation orientation,
                                          const TNotifyEvent& onClick) {
  auto* button = dynamic_cast<TvgCustomButton*>(FindResource(name));
  if (!button) return nullptr;
  button->SetOnClick(onClick);
  // Both buttons of a pair get the same handler; only the pair matching the orientation is shown.
  button->SetVisible(m_orientation == orientation);
  button->SetCanFocused(false);
  return button;
}

TvgCustomButton* TvgScrollBar::MinButton() {
  const auto onClick = TNotifyEvent::Bind<&TvgScrollBar::DoMinButtonClick>(this);
  TvgCustomButton* left = WireButton(u"leftbutton", vgHorizontal, onClick);
  TvgCustomButton* top = WireButton(u"topbutton", vgVertical, onClick);
  return m_orientation == vgHorizontal ? left : top;
}

TvgCustomButton* TvgScrollBar::MaxButton() {
  const auto onClick = TNotifyEvent::Bind<&TvgScrollBar::DoMaxButtonClick>(this);
  TvgCustomButton* right = WireButton(u"rightbutton", vgHorizontal, onClick);
  TvgCustomButton* bottom = WireButton(u"bottombutton", vgVertical, onClick);
  return m_orientation == vgHorizontal ? right : bottom;
}

void TvgScrollBar::DoTrackChanged(TObject* sender) {
  if (auto* track = dynamic_cast<TvgCustomTrack*>(sender)) SetValue(track->GetValue());
}

// SetValue clamps the step. Example: SmallChange 1 takes Value 10 to 9.
void TvgScrollBar::DoMinButtonClick(TObject* sender) { SetValue(m_value - m_smallChange); }

void TvgScrollBar::DoMaxButtonClick(TObject* sender) { SetValue(m_value + m_smallChange); }

// Same as the base bar, but only 8 high.
TvgSmallScrollBar::TvgSmallScrollBar(TComponent* owner) : TvgScrollBar(owner) { SetHeight(8); }

void DeclareScrollBarClasses(TClassRegistry& registry) {
  using S = TvgScrollBar;
  // Defaults declared for Max, Orientation and SmallChange match the field initialisers.
  registry.Class<S, TvgControl>(u"TvgScrollBar")
      .Prop(u"Value", &S::GetValue, &S::SetValue)
      .Prop(u"Min", &S::GetMin, &S::SetMin)
      .Prop(u"Max", &S::GetMax, &S::SetMax)
      .Default(100)
      .Prop(u"ViewportSize", &S::GetViewportSize, &S::SetViewportSize)
      .Prop(u"Orientation", &S::GetOrientation, &S::SetOrientation)
      .Default(vgHorizontal)
      .Prop(u"SmallChange", &S::GetSmallChange, &S::SetSmallChange)
      .Default(1)
      .Prop(u"OnChange", &S::GetOnChange, &S::SetOnChange)
      .Prop(u"BindingSource", &S::GetBindingSource, &S::SetBindingSource);
  registry.Class<TvgSmallScrollBar, S>(u"TvgSmallScrollBar");
  registry.Class<TvgHudScrollBar, S>(u"TvgHudScrollBar");
}

}  // namespace scene
