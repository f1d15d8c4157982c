/*
 * Keeps a window-layer control lined up with a layout in the scene. Every override that can move
 * or resize the layout calls the base first, then PlaceControl, which sets the control's bounds in
 * whole pixels from the layout's absolute rectangle. CheckParentVisible keeps visibility in step;
 * it runs on each paint and, while the control is shown, on a 100 ms timer.
 */
#include "scene/controls/TvgNonVGLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Numbers.h"
#include "scene/core/TvgTimer.h"
#include "scene/visual/TvgCustomScene.h"

namespace scene {

namespace {

constexpr uint32_t kVisibleCheckMs = 100;
// X11 keeps window places and sizes in 16 bits.
constexpr float kMinPixel = -32768;
constexpr float kMaxPixel = 32767;

// Clamped before rounding: -40000 gives -32768.
int Pixel(float value) { return platform::Round(std::clamp(value, kMinPixel, kMaxPixel)); }

bool IsFinite(const TvgRect& r) {
  return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom);
}

}  // namespace

TvgNonVGLayout::TvgNonVGLayout(TComponent* owner)
    : TvgLayout(owner), m_visibleTimer(std::make_unique<TvgTimer>(nullptr)) {
  m_visibleTimer->SetInterval(kVisibleCheckMs);
  m_visibleTimer->SetEnabled(false);
  m_visibleTimer->SetOnTimer(TNotifyEvent::Bind<&TvgNonVGLayout::DoVisibleTimer>(this));
}

TvgNonVGLayout::~TvgNonVGLayout() = default;

void TvgNonVGLayout::SetNonVGControl(TControl* value) {
  if (value == m_nonVGControl.Get()) return;
  m_nonVGControl = value;
  // The timer runs only while the control is shown; a hidden control is shown again by Paint.
  m_visibleTimer->SetEnabled(value && value->GetVisible());
  if (!value) return;
  const TWeakRef<TvgNonVGLayout> self(this);
  Realign();
  // Checked after Realign, so no visibility work runs on a layout freed meanwhile or still
  // loading.
  if (self && !IsLoading()) CheckParentVisible();
}

bool TvgNonVGLayout::CheckParentVisible() {
  const bool visible = TvgLayout::CheckParentVisible();
  TControl* control = m_nonVGControl.Get();
  if (!control || control->GetVisible() == visible) return visible;
  control->SetVisible(visible);
  m_visibleTimer->SetEnabled(control->GetVisible());
  // A hidden control is never placed, so it is placed once it shows.
  if (control->GetVisible()) Realign();
  return visible;
}

void TvgNonVGLayout::Paint() {
  TvgLayout::Paint();
  CheckParentVisible();
}

void TvgNonVGLayout::Realign() {
  TvgLayout::Realign();
  PlaceControl();
}

void TvgNonVGLayout::RecalcAbsolute() {
  TvgLayout::RecalcAbsolute();
  PlaceControl();
}

void TvgNonVGLayout::SetWidth(float value) {
  TvgLayout::SetWidth(value);
  PlaceControl();
}

void TvgNonVGLayout::SetHeight(float value) {
  TvgLayout::SetHeight(value);
  PlaceControl();
}

// The control's place is in the client pixels of the scene window it lies
// in; a control elsewhere is placed by the scene window's own position.
void TvgNonVGLayout::PlaceControl() {
  TControl* control = m_nonVGControl.Get();
  if (!control || !control->GetVisible()) return;
  TvgPoint offset;
  IvgScene* scene = GetScene();
  auto* sceneWindow = scene ? dynamic_cast<TvgCustomScene*>(scene->GetComponent()) : nullptr;
  if (sceneWindow && control->GetParentScene() != sceneWindow)
    offset = { float(sceneWindow->GetLeft()), float(sceneWindow->GetTop()) };
  const TvgRect r = GetAbsoluteRect();
  // A rectangle with an infinite or NaN side leaves the control where it was.
  if (!IsFinite(r)) return;
  control->SetBounds(Pixel(r.Left + offset.X), Pixel(r.Top + offset.Y), Pixel(vgRectWidth(r)), Pixel(vgRectHeight(r)));
}

void DeclareNonVGLayoutClass(TClassRegistry& registry) {
  registry.Class<TControl, TComponent>(u"TControl");
  registry.Class<TvgNonVGLayout, TvgLayout>(u"TvgNonVGLayout")
      .Prop(u"NonVGControl", &TvgNonVGLayout::GetNonVGControl, &TvgNonVGLayout::SetNonVGControl);
}

}  // namespace scene
