/*
 * Paints one of four owned pictures, each starting as 1×1. CurrentPicture chooses it on every
 * paint from the enabled, pressed and hover state. PictureRect places it in the local rectangle.
 * Entering or leaving the pointer and any IsPressed trigger repaint the button, because each may
 * change the choice.
 */
#include "scene/controls/TvgBitmapStateButton.h"

#include "scene/drawing/TvgCanvas.h"

namespace scene {

TvgBitmapStateButton::TvgBitmapStateButton(TComponent* owner)
    : TvgCustomButton(owner),
      m_bitmap(std::make_unique<TvgBitmap>(1, 1)),
      m_bitmapHot(std::make_unique<TvgBitmap>(1, 1)),
      m_bitmapDown(std::make_unique<TvgBitmap>(1, 1)),
      m_bitmapDisabled(std::make_unique<TvgBitmap>(1, 1)) {
  SetWidth(64);
  SetHeight(64);
  // Every picture repaints: the one on show may be any of them.
  for (TvgBitmap* picture : { m_bitmap.get(), m_bitmapHot.get(), m_bitmapDown.get(), m_bitmapDisabled.get() })
    picture->SetOnChange(TNotifyEvent::Bind<&TvgBitmapStateButton::PictureChanged>(this));
}

TvgBitmapStateButton::~TvgBitmapStateButton() = default;

TvgBitmap& TvgBitmapStateButton::CurrentPicture() {
  // The disabled picture is used only once it is not one pixel wide; otherwise a disabled button
  // falls through to the other states.
  if (!GetAbsoluteEnabled() && m_bitmapDisabled->GetWidth() != 1) return *m_bitmapDisabled;
  if (GetIsPressed()) return *m_bitmapDown;
  if (GetIsMouseOver()) return *m_bitmapHot;
  return *m_bitmap;
}

TvgRect TvgBitmapStateButton::PictureRect(TvgBitmap& picture) {
  const TvgRect local = GetLocalRect();
  TvgRect r { 0, 0, float(picture.GetWidth()), float(picture.GetHeight()) };
  TvgRect fitted = r;
  // Per the class comment, a 128×64 picture in a 64×64 button shrinks to 64×32, and a 16×16 one
  // stays 16×16; both are centred.
  if (vgFitRect(fitted, local) > 1) return fitted;
  vgRectCenter(r, local);
  return r;
}

void TvgBitmapStateButton::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  TvgBitmap& picture = CurrentPicture();
  // The whole picture is the source; only the destination rectangle scales it.
  const TvgRect source { 0, 0, float(picture.GetWidth()), float(picture.GetHeight()) };
  canvas->DrawBitmap(picture, source, PictureRect(picture), GetAbsoluteOpacity());
}

void TvgBitmapStateButton::MouseEnter() {
  const TWeakRef<TvgBitmapStateButton> self(this);
  TvgCustomButton::MouseEnter();
  // The base handler can destroy the button; the repaint needs it alive and updates the hot
  // picture.
  if (self) Repaint();
}

void TvgBitmapStateButton::MouseLeave() {
  const TWeakRef<TvgBitmapStateButton> self(this);
  TvgCustomButton::MouseLeave();
  if (self) Repaint();
}

void TvgBitmapStateButton::StartTriggerAnimation(TvgObject* instance, std::u16string_view trigger) {
  const TWeakRef<TvgBitmapStateButton> self(this);
  TvgCustomButton::StartTriggerAnimation(instance, trigger);
  // Any trigger that mentions IsPressed may swap the down picture in or out.
  if (self && trigger.find(u"IsPressed") != std::u16string_view::npos) Repaint();
}

void DeclareBitmapStateButtonClass(TClassRegistry& registry) {
  using B = TvgBitmapStateButton;
  registry.Class<B, TvgCustomButton>(u"TvgBitmapStateButton")
      .Prop(u"Bitmap", &B::GetBitmap, &B::SetBitmap)
      .Prop(u"BitmapHot", &B::GetBitmapHot, &B::SetBitmapHot)
      .Prop(u"BitmapDown", &B::GetBitmapDown, &B::SetBitmapDown)
      .Prop(u"BitmapDisabled", &B::GetBitmapDisabled, &B::SetBitmapDisabled);
}

}  // namespace scene
