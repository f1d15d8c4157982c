/*
 * Shows one of five stored bitmaps in the style's "image" part. Four bitmap animations found in
 * the style cross-fade between them. AssignAnimations aims each fade at a pair of bitmaps, chosen
 * by whether the button stays pressed and whether it is pressed now. It runs again after style,
 * load, press and bitmap changes. Plain buttons start the click fades themselves from MouseDown
 * and MouseUp. Toggle buttons use IsPressed triggers, and PressDown and PressUp restart
 * m_clickCurrent. The weak references are cleared in FreeStyle.
 */
#include "scene/controls/TvgAnimatedButton.h"

#include "scene/animation/TvgBitmapAnimation.h"
#include "scene/shapes/TvgImage.h"

namespace scene {

namespace {

void Aim(TvgBitmapAnimation* animation, TvgBitmap& from, TvgBitmap& to, const char16_t* trigger) {
  if (!animation) return;
  animation->SetStartValue(&from);
  animation->SetStopValue(&to);
  animation->SetTrigger(trigger);
}

}  // namespace

TvgAnimatedButton::TvgAnimatedButton(TComponent* owner) : TvgButton(owner) {
  SetWidth(30);
  SetHeight(30);
  // Only the normal and clicked bitmaps report their changes. The hovered and disabled ones take
  // effect through their setters.
  const TNotifyEvent changed = TNotifyEvent::Bind<&TvgAnimatedButton::BitmapChanged>(this);
  m_bitmap->SetOnChange(changed);
  m_bitmapClicked->SetOnChange(changed);
}

TvgAnimatedButton::~TvgAnimatedButton() = default;

void TvgAnimatedButton::BitmapChanged(TObject*) {
  Repaint();
  // While loading, the style is not reapplied; Loaded aims the animations afterwards.
  if (!IsLoading()) ApplyStyle();
}

void TvgAnimatedButton::SetBitmap(TvgBitmap* value) {
  // Copies the bitmap's contents, so the caller keeps ownership of value. Then it re-aims the
  // fades at the new contents.
  m_bitmap->Assign(value);
  AssignAnimations();
  Repaint();
}

void TvgAnimatedButton::SetBitmapHovered(TvgBitmap* value) {
  m_bitmapHovered->Assign(value);
  AssignAnimations();
}

void TvgAnimatedButton::SetBitmapClicked(TvgBitmap* value) {
  m_bitmapClicked->Assign(value);
  AssignAnimations();
  Repaint();
}

void TvgAnimatedButton::SetBitmapClickedHovered(TvgBitmap* value) {
  m_bitmapClickedHovered->Assign(value);
  AssignAnimations();
}

void TvgAnimatedButton::SetBitmapDisabled(TvgBitmap* value) {
  m_bitmapDisabled->Assign(value);
  ShowRestingBitmap();
}

void TvgAnimatedButton::ApplyStyle() {
  const TWeakRef<TvgAnimatedButton> self(this);
  TvgButton::ApplyStyle();
  if (!self) return;
  m_image = dynamic_cast<TvgImage*>(FindResource(u"image"));
  if (TvgImage* image = m_image.Get())
    image->SetBitmap(GetStaysPressed() && GetIsPressed() ? m_bitmapClicked.get() : m_bitmap.get());
  m_hoverOn = dynamic_cast<TvgBitmapAnimation*>(FindResource(u"animhoveron"));
  m_hoverOff = dynamic_cast<TvgBitmapAnimation*>(FindResource(u"animhoveroff"));
  m_clickOn = dynamic_cast<TvgBitmapAnimation*>(FindResource(u"animclickon"));
  m_clickOff = dynamic_cast<TvgBitmapAnimation*>(FindResource(u"animclickoff"));
  // The click-on fade is the one that PressDown and PressUp later reuse.
  m_clickCurrent = m_clickOn.Get();
  if (!IsDesigning()) AssignAnimations();
}

void TvgAnimatedButton::FreeStyle() {
  // Cleared before the base call releases the style objects they point into.
  m_image = nullptr;
  m_hoverOn = m_hoverOff = m_clickOn = m_clickOff = m_clickCurrent = nullptr;
  TvgButton::FreeStyle();
}

TvgBitmap& TvgAnimatedButton::RestingBitmap() {
  // The disabled bitmap starts as 1 x 1, so any bitmap one pixel wide counts as no disabled
  // bitmap. The normal or clicked one is then shown instead.
  if (!GetAbsoluteEnabled() && m_bitmapDisabled->GetWidth() != 1) return *m_bitmapDisabled;
  return GetStaysPressed() && GetIsPressed() ? *m_bitmapClicked : *m_bitmap;
}

void TvgAnimatedButton::ShowRestingBitmap() {
  if (TvgImage* image = m_image.Get()) image->SetBitmap(&RestingBitmap());
}

void TvgAnimatedButton::AssignAnimations() {
  // At design time no fade is aimed; the image simply shows the resting bitmap.
  if (IsDesigning()) {
    ShowRestingBitmap();
    return;
  }
  const bool stays = GetStaysPressed();
  // A pressed toggle fades between its clicked and clicked-hovered bitmaps on hover. Otherwise the
  // hover fades use the normal and hovered bitmaps.
  if (stays && GetIsPressed()) {
    Aim(m_hoverOn.Get(), *m_bitmapClicked, *m_bitmapClickedHovered, u"IsMouseOver=true");
    Aim(m_hoverOff.Get(), *m_bitmapClickedHovered, *m_bitmapClicked, u"IsMouseOver=false");
  } else {
    Aim(m_hoverOn.Get(), *m_bitmap, *m_bitmapHovered, u"IsMouseOver=true");
    Aim(m_hoverOff.Get(), *m_bitmapHovered, *m_bitmap, u"IsMouseOver=false");
  }
  if (stays) {
    Aim(m_clickOn.Get(), *m_bitmapHovered, *m_bitmapClickedHovered, u"IsPressed=true");
    Aim(m_clickOff.Get(), *m_bitmapClickedHovered, *m_bitmapHovered, u"IsPressed=false");
  } else {
    // The empty trigger leaves these fades to MouseDown and MouseUp, which start them directly.
    Aim(m_clickOn.Get(), *m_bitmapHovered, *m_bitmapClicked, u"");
    Aim(m_clickOff.Get(), *m_bitmapClicked, *m_bitmapHovered, u"");
  }
}

void TvgAnimatedButton::StopFades(TvgBitmapAnimation* keep) {
  for (TvgBitmapAnimation* fade :
       { m_hoverOff.Get(), m_hoverOn.Get(), m_clickOn.Get(), m_clickOff.Get(), m_clickCurrent.Get() })
    if (fade && fade != keep) fade->StopAtCurrent();
}

void TvgAnimatedButton::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgAnimatedButton> self(this);
  // The click fade is started before the base handler runs, and every other fade is stopped where
  // it is.
  if (!IsDesigning() && !GetStaysPressed()) {
    if (TvgBitmapAnimation* clickOn = m_clickOn.Get()) {
      StopFades(clickOn);
      clickOn->Start();
    }
  }
  if (!self) return;
  TvgButton::MouseDown(button, shift, x, y);
  // The base handler may have changed the pressed state, so the hover fades are re-aimed.
  if (self && GetStaysPressed() && !IsDesigning()) AssignAnimations();
}

void TvgAnimatedButton::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgAnimatedButton> self(this);
  // Releasing a plain button fades from the clicked bitmap back to the hovered one.
  if (!GetStaysPressed()) {
    if (TvgBitmapAnimation* clickOff = m_clickOff.Get()) {
      StopFades(clickOff);
      clickOff->Start();
    }
  }
  if (self) TvgButton::MouseUp(button, shift, x, y);
}

void TvgAnimatedButton::PressDown() { Press(true); }

void TvgAnimatedButton::PressUp() { Press(false); }

void TvgAnimatedButton::Press(bool down) {
  if (!GetStaysPressed() || IsDesigning()) return;
  const TWeakRef<TvgAnimatedButton> self(this);
  // Through the override, this also re-aims the hover fades for the new state.
  SetIsPressed(down);
  if (!self) return;
  StopFades(nullptr);
  TvgBitmapAnimation* current = m_clickCurrent.Get();
  if (!current) return;
  current->Stop();
  // Stopping may run handlers that free the button or the fade.
  if (!self || !m_clickCurrent) return;
  // Pressing fades from the normal to the clicked bitmap; releasing fades the other way.
  current->SetStartValue(down ? m_bitmap.get() : m_bitmapClicked.get());
  current->SetStopValue(down ? m_bitmapClicked.get() : m_bitmap.get());
  current->Start();
}

void TvgAnimatedButton::SetIsPressed(bool value) {
  TvgButton::SetIsPressed(value);
  // The hover fades depend on the pressed state, so they are re-aimed.
  AssignAnimations();
}

void TvgAnimatedButton::RecalcEnabled() {
  TvgButton::RecalcEnabled();
  // Switches to or from the disabled bitmap as soon as enabledness changes.
  ShowRestingBitmap();
}

void TvgAnimatedButton::Paint() {
  if (!GetAbsoluteEnabled()) ShowRestingBitmap();
  TvgButton::Paint();
}

void TvgAnimatedButton::Loaded() {
  TvgButton::Loaded();
  // Aims the fades once loading is done, because BitmapChanged skipped the work while loading.
  AssignAnimations();
}

}  // namespace scene
