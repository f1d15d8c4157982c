/*
 * Defines the push, popup, speed and corner button classes and registers them with their stream
 * properties. TvgButton answers Enter or Escape through DialogKey and keeps the style's "default"
 * mark in step with its Default flag and enabled state. TvgCornerButton pushes its corner settings
 * to the style's "Background" rectangle each time the style is applied. The Hud classes only
 * register other names for the same behaviour.
 */
#include "scene/controls/TvgButton.h"

#include "platform/base/Numbers.h"
#include "scene/core/TWeakRef.h"
#include "scene/shapes/TvgRectangle.h"
#include "scene/visual/IvgPopupMenu.h"

namespace scene {

// The base handler runs first and may destroy the button; only a living button checks the key.
void TvgButton::DialogKey(uint16_t& key, TShiftState shift) {
  const TWeakRef<TvgButton> self(this);
  TvgCustomButton::DialogKey(key, shift);
  if (!self) return;
  // Default answers Return and Cancel answers Escape; a button with both flags answers either.
  const bool answers = (m_default && key == platform::vk::Return) || (m_cancel && key == platform::vk::Escape);
  if (!answers) return;
  // Zeroing the key marks it as used before Click runs.
  key = 0;
  Click();
}

void TvgButton::SetDefault(bool value) {
  if (value == m_default) return;
  m_default = value;
  ShowDefaultMark();
}

void TvgButton::ApplyStyle() {
  const TWeakRef<TvgButton> self(this);
  TvgCustomButton::ApplyStyle();
  if (self) ShowDefaultMark();
}

// The mark depends on the enabled state, so it is refreshed after every recalculation.
void TvgButton::RecalcEnabled() {
  TvgCustomButton::RecalcEnabled();
  ShowDefaultMark();
}

// The user sees which button Enter presses when no other one has the focus;
// a disabled button is pressed by nothing.
void TvgButton::ShowDefaultMark() {
  // Styles without a "default" part are left alone.
  if (TvgVisualObject* mark = AsVisual(FindResource(u"default"))) mark->SetVisible(m_default && GetAbsoluteEnabled());
}

TvgCircleButton::TvgCircleButton(TComponent* owner) : TvgButton(owner) {
  SetWidth(21);
  SetHeight(21);
}

void TvgPopupButton::Click() {
  const TWeakRef<TvgPopupButton> self(this);
  TvgButton::Click();
  if (!self) return;
  auto* menu = dynamic_cast<IvgPopupMenu*>(GetPopupMenu());
  IvgScene* scene = GetScene();
  if (!menu || !scene) return;
  // The menu opens at the bottom-left corner; with height 22 the local point (0, 22) is turned
  // into absolute and then screen coordinates, rounded to whole pixels.
  const TvgPoint screen = scene->LocalToScreen(LocalToAbsolute({ 0, GetHeight() }));
  // The menu is told which button opened it before it pops up.
  menu->SetPopupComponent(this);
  menu->Popup(platform::Round(screen.X), platform::Round(screen.Y));
}

TvgSpeedButton::TvgSpeedButton(TComponent* owner) : TvgCustomButton(owner) {
  SetWidth(23);
  SetHeight(23);
  // The text is emptied and focus turned off; a held press repeats its clicks.
  SetText({});
  SetCanFocused(false);
  SetRepeatClick(true);
}

// Each corner setter restyles only on a real change, loading or not.
void TvgCornerButton::SetXRadius(float value) {
  if (value == m_xRadius) return;
  m_xRadius = value;
  ApplyStyle();
}

void TvgCornerButton::SetYRadius(float value) {
  if (value == m_yRadius) return;
  m_yRadius = value;
  ApplyStyle();
}

void TvgCornerButton::SetCorners(TvgCorners value) {
  if (value == m_corners) return;
  m_corners = value;
  ApplyStyle();
}

void TvgCornerButton::SetCornerType(TvgCornerType value) {
  if (value == m_cornerType) return;
  m_cornerType = value;
  ApplyStyle();
}

void TvgCornerButton::ApplyStyle() {
  const TWeakRef<TvgCornerButton> self(this);
  TvgCustomButton::ApplyStyle();
  if (!self) return;
  // The part is named "Background" with a capital B; without such a rectangle the settings stay
  // unused.
  auto* background = dynamic_cast<TvgRectangle*>(FindResource(u"Background"));
  if (!background) return;
  background->SetCornerType(m_cornerType);
  background->SetCorners(m_corners);
  background->SetxRadius(m_xRadius);
  background->SetyRadius(m_yRadius);
}

// The registered defaults match the field initialisers, so values equal to them need not be
// streamed.
void DeclareButtonClasses(TClassRegistry& registry) {
  registry.Class<TvgButton, TvgCustomButton>(u"TvgButton")
      .Prop(u"Default", &TvgButton::GetDefault, &TvgButton::SetDefault)
      .Default(false)
      .Prop(u"Cancel", &TvgButton::GetCancel, &TvgButton::SetCancel)
      .Default(false);
  registry.Class<TvgRoundButton, TvgButton>(u"TvgRoundButton");
  registry.Class<TvgCircleButton, TvgButton>(u"TvgCircleButton");
  registry.Class<TvgPopupButton, TvgButton>(u"TvgPopupButton");
  registry.Class<TvgSpeedButton, TvgCustomButton>(u"TvgSpeedButton")
      .Prop(u"CanFocused", &TvgSpeedButton::GetCanFocused, &TvgSpeedButton::SetCanFocused)
      .Default(false)
      .Prop(u"RepeatClick", &TvgSpeedButton::GetRepeatClick, &TvgSpeedButton::SetRepeatClick)
      .Default(true);
  using C = TvgCornerButton;
  registry.Class<C, TvgCustomButton>(u"TvgCornerButton")
      .Prop(u"xRadius", &C::GetXRadius, &C::SetXRadius)
      .Default(3)
      .Prop(u"yRadius", &C::GetYRadius, &C::SetYRadius)
      .Default(3)
      .Prop(u"Corners", &C::GetCorners, &C::SetCorners)
      .Stored(&C::IsCornersStored)
      .Prop(u"CornerType", &C::GetCornerType, &C::SetCornerType)
      .Default(vgCornerRound);
  // The Hud classes add no behaviour; they are registered so they can be streamed under their own
  // names.
  registry.Class<TvgHudButton, TvgButton>(u"TvgHudButton");
  registry.Class<TvgHudRoundButton, TvgButton>(u"TvgHudRoundButton");
  registry.Class<TvgHudCircleButton, TvgCircleButton>(u"TvgHudCircleButton");
  registry.Class<TvgHudCornerButton, TvgCornerButton>(u"TvgHudCornerButton");
  registry.Class<TvgHudSpeedButton, TvgSpeedButton>(u"TvgHudSpeedButton");
}

}  // namespace scene
