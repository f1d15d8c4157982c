#include "scene/controls/TvgCloseButton.h"

#include "scene/controls/ControlTypes.h"
#include "scene/core/TWeakRef.h"
#include "scene/visual/SceneHosts.h"

namespace scene {

TvgCloseButton::TvgCloseButton(TComponent* owner) : TvgControl(owner) {
  SetCanFocused(false);
  SetWidth(20);
  SetHeight(20);
}

void TvgCloseButton::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgCloseButton> self(this);
  TvgControl::MouseDown(button, shift, x, y);
  if (self && button == platform::mbLeft) m_pressed = true;
}

// Closing may free the window, its scene and this button: the press is over
// before the window hears of it, and the button checks that it is still
// there before raising its event. A release outside the button is a change
// of mind, as with every other button.
void TvgCloseButton::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgCloseButton> self(this);
  TvgControl::MouseUp(button, shift, x, y);
  if (!self || !m_pressed) return;
  m_pressed = false;
  if (!vgPtInRect({ x, y }, GetLocalRect())) return;
  if (m_closeForm && GetScene()) {
    if (IvgHostForm* form = HostFormOf(*this)) form->CloseQuery();
    if (!self) return;
  }
  m_onCloseClick(this);
}

void DeclareCloseButtonClasses(TClassRegistry& registry) {
  using C = TvgCloseButton;
  registry.Class<C, TvgControl>(u"TvgCloseButton")
      .Prop(u"CloseForm", &C::GetCloseForm, &C::SetCloseForm)
      .Default(true)
      .Prop(u"OnClick", &C::GetOnClick, &C::SetOnClick);
  registry.Class<TvgHudCloseButton, C>(u"TvgHudCloseButton");
}

}  // namespace scene
