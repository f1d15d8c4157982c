/*
 * Hosts a TvgPopup in a borderless popup window whose scene passes the window layer's events on to
 * the form. A press outside, a close query, the window being hidden or the focus moving away
 * closes this popup or all popups. The focus case is checked later through a posted message.
 * CreateWindow must come before ShowWindow, which does nothing without a window. Release detaches
 * the popup and frees the form later, and the destructor hands the popup back without letting the
 * scene free it.
 */
#include "scene/controls/TvgPopupForm.h"

#include "platform/window/WindowSystem.h"
#include "scene/controls/TvgPopup.h"
#include "scene/visual/FreeLater.h"

namespace scene {

namespace {

// Asks the popup window to look, on a later turn, where the focus went.
constexpr uint32_t kCheckFocusMessage = 1024 + 124;

// Gives the popup's position among the open popups, or -1 when it is not open; CheckFocus compares
// it with the position of the focused popup.
int IndexOfOpen(const TvgPopup* popup) {
  for (int i = 0; i < OpenPopupCount(); ++i) {
    if (OpenPopup(i) == popup) return i;
  }
  return -1;
}

}  // namespace

// ---- the popup's scene ----

TvgPopupScene::TvgPopupScene(TvgPopupForm* form) : TvgCustomScene(form), m_form(*form) {}

void TvgPopupScene::WindowOutsidePress() { m_form.OutsidePress(); }

void TvgPopupScene::WindowFocusChanged(bool focused) {
  if (!focused) m_form.FocusLost();
}

void TvgPopupScene::WindowShowChanged(bool shown) {
  TvgCustomScene::WindowShowChanged(shown);
  // Once the window layer hides the window, a popup that is still open closes.
  if (!shown) m_form.OwnerGone();
}

void TvgPopupScene::WindowCloseQuery() { m_form.CloseQuery(); }

void TvgPopupScene::WindowPosted(uint32_t message, intptr_t param) {
  if (message == kCheckFocusMessage) m_form.CheckFocus();
  else TvgCustomScene::WindowPosted(message, param);
}

// ---- the form ----

TvgPopupForm::TvgPopupForm(TvgPopup* popup, TvgCustomScene* ownerScene)
    : TComponent(nullptr), m_scene(new TvgPopupScene(this)), m_popup(popup), m_ownerScene(ownerScene) {}

TvgPopupForm::~TvgPopupForm() {
  Destroying();
  if (TvgPopup* popup = m_popup.Get()) {
    // Cleared first, so handlers reached from FormClosing find no popup to close again.
    m_popup = nullptr;
    // FormClosing may free the popup, so the scene removes it only while it still lives.
    const TWeakRef<TvgPopup> alive(popup);
    popup->FormClosing();
    // The scene must not free a popup it never owned.
    if (alive) m_scene->RemoveObject(popup);
  }
}

void TvgPopupForm::CreateWindow(bool grab) {
  platform::WindowSystem* system = platform::WindowSystem::Current();
  TvgCustomScene* owner = m_ownerScene.Get();
  if (owner && owner->GetWindow()) system = &owner->GetWindow()->System();
  // The owner window's system takes precedence over the current one; with neither, no window is
  // made.
  if (!system) return;
  platform::WindowOptions options;
  options.borderless = true;
  options.popup = true;
  options.owner = owner && owner->GetWindow() ? owner->GetWindow()->Id() : 0;
  m_scene->CreateHandle(*system, options);
  // Kept for ShowWindow, which sets the grab only after the window is shown.
  m_grab = grab;
}

void TvgPopupForm::ShowWindow() {
  platform::Window* window = m_scene->GetWindow();
  if (!window) return;
  window->Show();
  if (m_grab) window->SetPopupGrab(true);
  window->SetFocus();
}

void TvgPopupForm::HideWindow() { m_scene->Hide(); }

void TvgPopupForm::Release() {
  // Cleared before hiding, so the OwnerGone that the hide triggers leaves the popup alone.
  m_popup = nullptr;
  HideWindow();
  FreeLater(this);
}

void TvgPopupForm::CloseQuery() {
  if (TvgPopup* popup = m_popup.Get()) popup->ClosePopup();
}

void TvgPopupForm::OutsidePress() {
  TvgPopup* popup = m_popup.Get();
  if (popup && !popup->GetStaysOpen()) CloseAllPopups();
}

void TvgPopupForm::FocusLost() {
  // The window that takes the focus says so after this one heard of the loss.
  if (platform::Window* window = m_scene->GetWindow()) window->System().Post(window->Id(), kCheckFocusMessage);
}

void TvgPopupForm::CheckFocus() {
  TvgPopup* popup = m_popup.Get();
  platform::Window* window = m_scene->GetWindow();
  // Nothing happens when the focus came back, the popup has closed or it stays open.
  if (!popup || !window || popup->GetStaysOpen() || !popup->GetIsOpen() || window->IsFocused()) return;
  const platform::Window* focused = window->System().FocusedWindow();
  const int mine = IndexOfOpen(popup);
  // With open popups [A, B, C] and this one B: focus on C keeps B open, focus on A closes B alone,
  // and focus on any other window falls through.
  for (int i = 0; focused && i < OpenPopupCount(); ++i) {
    TvgPopup* other = OpenPopup(i);
    TvgPopupForm* form = other ? other->GetForm() : nullptr;
    if (!form || form->GetScene()->GetWindow() != focused) continue;
    // A popup opened from this one keeps it open; an earlier one closes this one alone.
    if (mine < 0 || i > mine) return;
    if (i < mine) {
      popup->ClosePopup();
      return;
    }
  }
  // The focus went to no popup's window, for example the owner's window, so every popup closes.
  CloseAllPopups();
}

void TvgPopupForm::OwnerGone() {
  // Only an open popup is closed, so hiding an already closed one does nothing.
  if (TvgPopup* popup = m_popup.Get(); popup && popup->GetIsOpen()) popup->ClosePopup();
}

}  // namespace scene
