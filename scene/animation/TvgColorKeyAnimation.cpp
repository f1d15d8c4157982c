#include "scene/animation/TvgColorKeyAnimation.h"

namespace scene {

TvgColorKeyAnimation::TvgColorKeyAnimation(TComponent* owner)
    : TvgAnimation(owner), m_keys(this, MakeCollectionItem<TvgColorKey>) {}

void TvgColorKeyAnimation::Start() {
  m_target.Resolve(GetParent(), m_propertyName);
  if (m_startFromCurrent && m_keys.GetCount() > 0)
    if (const auto current = m_target.GetColorText()) static_cast<TvgColorKey*>(m_keys.GetKey(0))->SetValue(*current);
  TvgAnimation::Start();
}

void TvgColorKeyAnimation::ProcessAnimation() {
  const float t = NormalizedTime();
  TvgKey* key1 = nullptr;
  TvgKey* key2 = nullptr;
  if (!m_keys.FindKeys(t, key1, key2)) return;
  const float span = key2->GetKey() - key1->GetKey();
  if (span == 0) return;
  const TvgColor from = vgStrToColor(static_cast<TvgColorKey*>(key1)->GetValue());
  const TvgColor to = vgStrToColor(static_cast<TvgColorKey*>(key2)->GetValue());
  m_target.SetColor(vgInterpolateColor(from, to, (t - key1->GetKey()) / span));
}

}  // namespace scene
