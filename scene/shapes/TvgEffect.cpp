/*
 * Implements the behaviour shared by all effects, plus two pixel helpers used by the effects.
 * Changing Trigger or Enabled makes the parent recheck its effects. UpdateParentEffects repaints
 * the parent's area and rebuilds its effect picture. ApplyTrigger reads the Trigger text as
 * "name=value" conditions separated by ";" and sets Enabled from the instance's properties.
 */
#include "scene/shapes/TvgEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/base/UnicodeText.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/Utilities.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

TvgEffect::TvgEffect(TComponent* owner) : TvgObject(owner) {}

TvgEffect::TvgEffect(TComponent* owner, TFlags flags)
    : TvgObject(owner), m_disablePaint(flags.DisablePaint), m_afterPaint(flags.AfterPaint) {}

void TvgEffect::SetTrigger(const UnicodeString& value) {
  if (m_trigger == value) return;
  m_trigger = value;
  // A trigger alone keeps the parent's effect machinery ready.
  if (TvgObject* parent = GetParent()) parent->RecheckEffects();
}

// The parent's effect list is rechecked for the new flag, and only then is the area repainted, so
// both steps see the current value.
void TvgEffect::SetEnabled(bool value) {
  if (m_enabled == value) return;
  m_enabled = value;
  if (TvgObject* parent = GetParent()) parent->RecheckEffects();
  UpdateParentEffects();
}

void TvgEffect::UpdateParentEffects() {
  if (IsLoading()) return;
  TvgVisualObject* parent = AsVisual(GetParent());
  if (!parent) return;
  // Enabled is forced true for the first recheck, so the update rect includes this effect's area
  // and Repaint also covers pixels left by an effect just disabled. The real value is then
  // restored and the rect recomputed without it.
  const bool enabled = m_enabled;
  m_enabled = true;
  parent->RecheckEffects();
  parent->RecalcUpdateRect();
  parent->UpdateEffects();
  parent->Repaint();
  m_enabled = enabled;
  parent->RecheckEffects();
  parent->RecalcUpdateRect();
}

void TvgEffect::ApplyTrigger(TvgObject* instance, std::u16string_view trigger) {
  // Enabled is left alone when the trigger name does not occur, ignoring ASCII case, anywhere in
  // the Trigger text.
  if (m_trigger.empty() || !instance) return;
  if (platform::AsciiLowerCase(m_trigger).find(platform::AsciiLowerCase(trigger)) == UnicodeString::npos) return;
  bool result = false;
  UnicodeString conditions = m_trigger;
  // Conditions are consumed one token at a time. For example, "IsMouseOver=true;IsFocused=false"
  // yields IsMouseOver with true, then IsFocused with false. Unknown names, and properties that
  // are neither Boolean nor enumerated, are skipped. If no condition qualifies, Enabled becomes
  // false.
  while (!conditions.empty()) {
    UnicodeString value = WideGetToken(conditions, u";", u"");
    const UnicodeString name = WideGetToken(value, u"=", u"");
    const TPropInfo* prop = GetPropInfo(*instance, name);
    if (!prop || (prop->Kind() != TPropKind::Boolean && prop->Kind() != TPropKind::Enumeration)) continue;
    // Unlike an animation's trigger, every condition found overrides the ones before it.
    result = platform::SameText(prop->GetEnumName(*instance), value);
  }
  SetEnabled(result);
}

float ClampSetting(float value, float lo, float hi) {
  // A NaN would pass through std::clamp unchanged, because every comparison with it is false, so
  // it is mapped to lo first.
  if (std::isnan(value)) return lo;
  return std::clamp(value, lo, hi);
}

void FillStraight(TvgBitmap& bitmap, TvgColor colour) {
  uint32_t* bits = bitmap.GetBits();
  if (!bits) return;
  // The product is taken in size_t, so a large bitmap's pixel count does not overflow int.
  const size_t count = size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight());
  for (size_t i = 0; i < count; ++i) {
    // The top byte is read as coverage. A pixel with alpha 128 becomes the colour at about half of
    // its opacity, and fully transparent pixels stay as they are.
    const uint32_t alpha = bits[i] >> 24;
    if (alpha != 0) bits[i] = vgOpacity(colour, float(alpha) / 255.0f);
  }
}

}  // namespace scene
