/*
 * Gives check boxes and radio buttons their shared defaults, mouse handling and data access. Each
 * mouse handler passes the event to the text control first, then to the TogglePress only if a weak
 * reference shows the control still exists. A release that completes a press flips the state
 * through the subclass's SetIsChecked.
 */
#include "scene/controls/TvgToggleControl.h"

#include "scene/core/ObjectVariants.h"

namespace scene {

TvgToggleControl::TvgToggleControl(TComponent* owner) : TvgTextControl(owner) {
  SetAutoTranslate(true);
  SetAutoCapture(true);
  SetCanFocused(true);
  SetTextAlign(vgTextAlignNear);
  SetWidth(120);
  SetHeight(19);
}

void TvgToggleControl::AnnounceChecked() {
  const TWeakRef<TvgToggleControl> self(this);
  FireTrigger(u"IsChecked");
  if (self) m_onChange(this);
}

void TvgToggleControl::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgToggleControl> self(this);
  TvgTextControl::MouseDown(button, shift, x, y);
  if (self) m_press.Down(*this, button);
}

void TvgToggleControl::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TvgToggleControl> self(this);
  TvgTextControl::MouseMove(shift, x, y, dx, dy);
  if (self) m_press.Move(*this, shift, x, y);
}

// The click handlers run first and may free the control: it looks at itself
// again only when it is still there.
void TvgToggleControl::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TvgToggleControl> self(this);
  TvgTextControl::MouseUp(button, shift, x, y);
  // The second self test covers Up freeing the control before the state flips.
  if (self && m_press.Up(*this, x, y) && self) SetIsChecked(!m_isChecked);
}

void TvgToggleControl::ApplyStyle() {
  const TWeakRef<TvgToggleControl> self(this);
  TvgTextControl::ApplyStyle();
  // Fires the trigger again so a newly applied style shows the current checked state.
  if (self) FireTrigger(u"IsChecked");
}

Variant TvgToggleControl::GetData() { return Variant(m_isChecked); }

void TvgToggleControl::SetData(const Variant& value) {
  // An event variant replaces the OnChange handler; any other value is read as the checked state.
  if (VarIsEvent(value)) m_onChange = TNotifyEvent::FromMethod(VariantToEvent(value));
  else SetIsChecked(value.AsBoolean());
}

}  // namespace scene
