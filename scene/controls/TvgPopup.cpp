#include "scene/controls/TvgPopup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/Numbers.h"
#include "platform/window/WindowSystem.h"
#include "scene/controls/TvgPopupForm.h"
#include "scene/core/TvgTimer.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/styles/TvgResources.h"

namespace scene {

namespace {

constexpr TModalResult kCancel = 2;
constexpr uint32_t kDragIntervalMs = 10;

// Popups that do not stay open, in opening order. Entries of popups that were
// destroyed clear themselves and are skipped.
std::vector<TWeakRef<TvgPopup>>& OpenList() {
  static std::vector<TWeakRef<TvgPopup>> list;
  return list;
}

void Unlist(TvgPopup* popup) {
  std::erase_if(OpenList(), [popup](const TWeakRef<TvgPopup>& entry) { return !entry || entry.Get() == popup; });
}

platform::WindowSystem* CurrentWindowSystem() { return platform::WindowSystem::Current(); }

TvgCustomScene* SceneWindowOf(TvgObject* object) {
  return object ? dynamic_cast<TvgCustomScene*>(object->GetScene()) : nullptr;
}

// Window geometry comes from floats: finite, within the 16-bit range of X11
// coordinates, and at least one pixel wide.
int WindowCoordinate(float value) {
  return std::isfinite(value) ? std::clamp(platform::Round(value), -32768, 32767) : 0;
}
int WindowExtent(float value) { return std::isfinite(value) ? std::clamp(platform::Round(value), 1, 32767) : 1; }
float UsableScale(float value) { return std::isfinite(value) && value > 0 ? value : 1; }

}  // namespace

TvgPopup::TvgPopup(TComponent* owner)
    : TvgControl(owner), m_placementRectangle(std::make_unique<TvgBounds>(TvgRect { 0, 0, 0, 0 })) {
  SetVisible(false);
  SetHearsSiblings(true);  // the saved scene's component and the target may be siblings
}

TvgPopup::~TvgPopup() {
  Destroying();
  ClosePopup();
  // Destroyed while its closing animations ran: the window still goes.
  if (TvgPopupForm* form = m_form.Get()) {
    m_form = nullptr;
    form->GetScene()->RemoveObject(this);
    form->Release();
  }
  Unlist(this);
}

void TvgPopup::SetIsOpen(bool value) {
  if (value == m_isOpen) return;
  if (IsDesigning()) {
    m_isOpen = false;
    return;
  }
  if (value) Popup();
  else ClosePopup();
}

// ---- opening ----

void TvgPopup::Popup() {
  if (m_closing) {
    m_isOpen = false;
    return;
  }
  if (m_form || m_openInTarget) {
    ClosePopup();
    return;
  }
  const TWeakRef<TvgPopup> self(this);
  m_savedParent = GetParent();
  if (m_placementScene == vgPlacementSceneNew) OpenInWindow();
  else OpenInTargetScene();
  if (!self) return;
  if (!m_staysOpen) {
    Unlist(this);
    OpenList().emplace_back(this);
  }
  m_isOpen = true;
  ApplyTriggerEffect(this, u"IsOpen");
  if (!self) return;
  StartTriggerAnimation(this, u"IsOpen");
  if (!self || !m_form || !m_dragWithParent || !m_staysOpen) return;
  m_dragTimer = new TvgTimer(this);
  m_dragTimer->SetInterval(kDragIntervalMs);
  m_dragTimer->SetOnTimer(TNotifyEvent::Bind<&TvgPopup::DoDragTimer>(this));
}

void TvgPopup::OpenInWindow() {
  TvgCustomScene* current = SceneWindowOf(this);
  const TComponent* sheetBefore = current ? current->GetStyle() : nullptr;
  TvgCustomScene* ownerScene = SceneWindowOf(GetPlacementTarget());
  if (!ownerScene) ownerScene = current;
  // The scale comes from what encloses the popup, never from the Scale an
  // earlier opening gave it, so reopening does not compound it.
  TvgPoint scale = GetScale()->GetPoint();
  if (TvgVisualObject* parent = GetVisualParent()) {
    const TvgMatrix m = parent->GetAbsoluteMatrix();
    scale = { m.m11, m.m22 };
  }
  scale = { UsableScale(scale.X), UsableScale(scale.Y) };
  GetScale()->SetPoint(scale);

  auto* form = new TvgPopupForm(this, ownerScene);
  m_form = form;
  TvgPopupScene* scene = form->GetScene();
  scene->SetTransparency(true);
  TComponent* style = m_styleSheet.Get();
  if (!style && current) style = current->GetStyle();
  if (!style && ownerScene) style = ownerScene->GetStyle();
  scene->SetStyle(style);
  scene->SetBounds(0, 0, WindowExtent(scale.X * GetWidth()), WindowExtent(scale.Y * GetHeight()));
  ApplyPlacement();
  form->CreateWindow(!m_staysOpen);
  SetVisible(true);
  scene->AddObject(this);
  scene->SetActiveControl(this);
  StyleNow(current && sheetBefore == style);
  form->ShowWindow();
  SetFocus();
}

void TvgPopup::OpenInTargetScene() {
  TvgVisualObject* target = GetPlacementTarget();
  IvgScene* scene = target && target->GetScene() ? target->GetScene() : GetScene();
  IvgScene* sceneBefore = GetScene();
  const TComponent* sheetBefore = sceneBefore ? sceneBefore->GetStyle() : nullptr;
  SetVisible(true);
  m_savedScene = scene ? scene->GetComponent() : nullptr;
  m_savedFocused = scene ? scene->GetFocused() : nullptr;
  if (target && target->GetScene()) {
    TvgObject* root = target->GetScene()->GetRoot();
    if (root && root != this && GetParent() != root) root->AddObject(this);
  }
  m_openInTarget = true;
  ApplyPlacement();
  StyleNow(sceneBefore && GetScene() && GetScene()->GetStyle() == sheetBefore);
  BringToFront();
  SetFocus();
}

// A popup that opens where the same style sheet rules keeps the styles its
// content took before: only the popup's own is applied afresh, and what
// inside is due still (never styled, or changed since) with it. A list it
// shows is thus neither restyled nor laid out again at each opening. Under
// another sheet everything takes its style anew.
void TvgPopup::StyleNow(bool sameSheet) {
  if (!sameSheet) {
    UpdateResource();
    return;
  }
  StoreResource(UnicodeString(GetResource()));
  ApplyResource();
}

// ---- placement ----

TvgPoint TvgPopup::PlacementPoint() {
  TvgVisualObject* target = GetPlacementTarget();
  if (!target) target = AsVisual(m_savedParent ? m_savedParent.Get() : GetParent());
  if (target == this) target = nullptr;
  const TvgRect r = m_placementRectangle->GetRect();
  const bool useTarget = target && m_placementRectangle->Empty();
  const float h = m_horizontalOffset;
  const float v = m_verticalOffset;
  const float w = GetWidth();
  const float hgt = GetHeight();
  TvgPoint p;
  if (useTarget) {
    const float tw = target->GetWidth();
    const float th = target->GetHeight();
    switch (m_placement) {
      case vgPlacementTop: p = { h, -hgt - v }; break;
      case vgPlacementLeft: p = { -w - h, v }; break;
      case vgPlacementRight: p = { tw + h, v }; break;
      case vgPlacementCenter: p = { (tw - w) / 2 + h, (th - hgt) / 2 + v }; break;
      default: p = { h, th + v }; break;
    }
  } else {
    switch (m_placement) {
      case vgPlacementTop: p = { r.Left + h, r.Top - hgt - v }; break;
      case vgPlacementLeft: p = { r.Left - w - h, r.Top + v }; break;
      case vgPlacementRight: p = { r.Right + h, r.Top + v }; break;
      case vgPlacementCenter:
        p = { r.Left + (r.Right - r.Left - w) / 2 + h, r.Top + (r.Bottom - r.Top - hgt) / 2 + v };
        break;
      default: p = { r.Left + h, r.Bottom + v }; break;
    }
  }
  const auto truncated = [](TvgPoint q) {
    return TvgPoint { float(platform::Trunc(q.X)), float(platform::Trunc(q.Y)) };
  };
  if (!target) return truncated(p);
  p = truncated(target->LocalToAbsolute(p));
  if (!m_form) return p;
  if (IvgScene* scene = target->GetScene()) return scene->LocalToScreen(p);
  return m_form->GetScene()->LocalToScreen(p);
}

void TvgPopup::ApplyPlacement() {
  TvgPopupForm* form = m_form.Get();
  const bool absolute = m_placement == vgPlacementAbsolute || m_placement == vgPlacementMouse;
  if (absolute && !form) return;
  TvgPoint at;
  if (m_placement == vgPlacementAbsolute) {
    const TvgRect r = m_placementRectangle->GetRect();
    at = { float(platform::Round(r.Left)), float(platform::Round(r.Top)) };
  } else if (m_placement == vgPlacementMouse) {
    platform::WindowSystem* system = CurrentWindowSystem();
    const platform::IntPoint cursor = system ? system->CursorPos() : platform::IntPoint {};
    at = { float(cursor.x + platform::Round(m_horizontalOffset)), float(cursor.y + platform::Round(m_verticalOffset)) };
  } else {
    at = PlacementPoint();
  }
  if (!form) {
    GetPosition()->SetPoint(at);
    return;
  }
  TvgPopupScene* scene = form->GetScene();
  // A popup window shows whole, however near an edge of the screen it is placed.
  platform::IntRect place =
      platform::IntRect::OfSize(WindowCoordinate(at.X), WindowCoordinate(at.Y), scene->GetWidth(), scene->GetHeight());
  if (platform::WindowSystem* system = CurrentWindowSystem()) place = place.KeptOnScreen(system->ScreenBounds());
  // Called on every turn of a modal loop: a window that stays put is left alone.
  if (place.left != scene->GetLeft() || place.top != scene->GetTop())
    scene->SetBounds(place.left, place.top, place.Width(), place.Height());
}

void TvgPopup::DoDragTimer(TObject*) { ApplyPlacement(); }

// ---- closing ----

void TvgPopup::ClosePopup() {
  if (m_closing || !(m_form || m_openInTarget)) {
    if (!m_closing) Unlist(this);
    return;
  }
  const TWeakRef<TvgPopup> self(this);
  if (TvgTimer* timer = std::exchange(m_dragTimer, nullptr)) timer->Free();
  m_closing = true;
  m_isOpen = false;
  if (!IsDestroying()) {
    ApplyTriggerEffect(this, u"IsOpen");
    if (!self) return;
    StartTriggerAnimationWait(this, u"IsOpen");
    // Destroyed while the animations ran: the destructor let the window go.
    if (!self) return;
  }
  SetVisible(false);
  if (m_form) LeaveWindow();
  else LeaveTargetScene();
  m_closing = false;
  m_savedParent = nullptr;
  Unlist(this);
}

void TvgPopup::LeaveWindow() {
  TvgPopupForm* form = m_form.Get();
  m_form = nullptr;
  form->GetScene()->RemoveObject(this);
  // A form that is being destroyed needs no release.
  if (!std::exchange(m_formClosed, false)) form->Release();
  if (TvgObject* parent = m_savedParent.Get(); parent && !parent->IsDestroying()) parent->AddObject(this);
}

void TvgPopup::LeaveTargetScene() {
  m_openInTarget = false;
  TvgObject* parent = m_savedParent.Get();
  if (parent && parent != GetParent() && !parent->IsDestroying()) parent->AddObject(this);
  if (TvgVisualObject* focused = m_savedFocused.Get(); focused && m_savedScene) focused->SetFocus();
  m_savedFocused = nullptr;
  m_savedScene = nullptr;
}

void TvgPopup::FormClosing() {
  m_formClosed = true;
  ClosePopup();
  m_formClosed = false;
}

// ---- the modal run ----

TModalResult TvgPopup::PopupModal() {
  if (m_closing) {
    m_isOpen = false;
    return 0;
  }
  if (m_form) {
    if (m_inModalLoop) {
      m_modalResult = kCancel;
      m_inModalLoop = false;
    } else {
      ClosePopup();
    }
    return 0;
  }
  const TWeakRef<TvgPopup> self(this);
  m_staysOpen = true;
  Popup();
  if (!self) return kCancel;
  m_modalResult = 0;
  m_inModalLoop = true;
  TModalResult result = kCancel;
  try {
    result = RunModalLoop();
  } catch (...) {
    // A handler's error ends the run: the popup closes and the error goes on
    // to whoever runs the application's loop.
    if (self) {
      m_inModalLoop = false;
      ClosePopup();
    }
    throw;
  }
  if (!self) return result;
  m_inModalLoop = false;
  ClosePopup();
  return result;
}

TModalResult TvgPopup::RunModalLoop() {
  const TWeakRef<TvgPopup> self(this);
  platform::WindowSystem* system = CurrentWindowSystem();
  // Escape is always a way out, whatever buttons the popup has.
  if (TvgPopupForm* form = m_form.Get()) form->GetScene()->SetCloseOnEscape(true);
  while (m_modalResult == 0 && m_inModalLoop) {
    // Closed without a result, a loop that can never see another event, and
    // an application that ends all count as cancelling.
    if (!m_isOpen || !system || system->Terminated() || !system->HandleMessage() || system->Terminated()) {
      if (!self) return kCancel;
      m_modalResult = kCancel;
      break;
    }
    if (!self) return kCancel;
    ApplyPlacement();
    if (TvgPopupForm* form = m_form.Get()) m_modalResult = form->GetModalResult();
  }
  if (m_modalResult == 0) m_modalResult = kCancel;
  return m_modalResult;
}

// ---- notices ----

void TvgPopup::KillFocus() {
  const TWeakRef<TvgPopup> self(this);
  TvgControl::KillFocus();
  if (self) ClosePopup();
}

void TvgPopup::Notification(TComponent* component, TOperation operation) {
  TvgControl::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == m_savedScene.Get()) {
    m_savedScene = nullptr;
    m_savedParent = nullptr;
  }
  if (component == static_cast<TComponent*>(m_placementTarget.Get())) m_placementTarget = nullptr;
}

void TvgPopup::Paint() {
  TvgControl::Paint();
  if (!IsDesigning()) return;
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  canvas->SetStrokeThickness(1);
  canvas->SetStrokeDash(vgDashDash);
  canvas->GetStroke()->SetStyle(vgBrushSolid);
  canvas->GetStroke()->SetSolidColor(0xA0909090);
  TvgRect frame = GetLocalRect();
  canvas->DrawRect(vgInflateRect(frame, -0.5f, -0.5f), 0, 0, AllCorners, GetAbsoluteOpacity(), vgCornerRound);
}

// ---- the list of open popups ----

void CloseAllPopups() {
  const std::vector<TWeakRef<TvgPopup>> snapshot = OpenList();
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    if (TvgPopup* popup = it->Get()) popup->ClosePopup();
  }
}

int OpenPopupCount() {
  Unlist(nullptr);
  return int(OpenList().size());
}

TvgPopup* OpenPopup(int index) {
  Unlist(nullptr);
  const std::vector<TWeakRef<TvgPopup>>& list = OpenList();
  return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].Get() : nullptr;
}

void DeclarePopupClasses(TClassRegistry& registry) {
  registry.Enum<TvgPlacement>(u"TvgPlacement",
                              { u"vgPlacementBottom", u"vgPlacementTop", u"vgPlacementLeft", u"vgPlacementRight",
                                u"vgPlacementCenter", u"vgPlacementAbsolute", u"vgPlacementMouse" });
  using P = TvgPopup;
  registry.Class<P, TvgControl>(u"TvgPopup")
      .Prop(u"IsOpen", &P::GetIsOpen, &P::SetIsOpen)
      .Default(false)
      .Prop(u"HorizontalOffset", &P::GetHorizontalOffset, &P::SetHorizontalOffset)
      .Default(0)
      .Prop(u"VerticalOffset", &P::GetVerticalOffset, &P::SetVerticalOffset)
      .Default(0)
      .Prop(u"Placement", &P::GetPlacement, &P::SetPlacement)
      .Default(vgPlacementBottom)
      .Prop(u"PlacementTarget", &P::GetPlacementTarget, &P::SetPlacementTarget)
      .Prop(u"PlacementRectangle", &P::GetPlacementRectangle, &P::SetPlacementRectangle)
      .Prop(u"StaysOpen", &P::GetStaysOpen, &P::SetStaysOpen)
      .Default(false)
      .Prop(u"Style", &P::GetStyle, &P::SetStyle)
      .Prop(u"DragWithParent", &P::GetDragWithParent, &P::SetDragWithParent)
      .Default(false)
      .Prop(u"Visible", &P::GetVisible, &P::SetVisible)
      .Default(false);
}

}  // namespace scene
