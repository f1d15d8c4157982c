#include "scene/animation/TvgFloatKeyAnimation.h"

#include "scene/core/Geometry.h"

namespace scene {

TvgFloatKeyAnimation::TvgFloatKeyAnimation(TComponent* owner)
    : TvgAnimation(owner), m_keys(this, MakeCollectionItem<TvgFloatKey>) {}

void TvgFloatKeyAnimation::Start() {
  m_target.Resolve(GetParent(), m_propertyName);
  if (m_startFromCurrent && m_keys.GetCount() > 0)
    if (const auto current = m_target.GetFloat()) static_cast<TvgFloatKey*>(m_keys.GetKey(0))->SetValue(*current);
  TvgAnimation::Start();
}

void TvgFloatKeyAnimation::ProcessAnimation() {
  const float t = NormalizedTime();
  TvgKey* key1 = nullptr;
  TvgKey* key2 = nullptr;
  if (!m_keys.FindKeys(t, key1, key2)) return;
  const float span = key2->GetKey() - key1->GetKey();
  if (span == 0) return;
  const float from = static_cast<TvgFloatKey*>(key1)->GetValue();
  const float to = static_cast<TvgFloatKey*>(key2)->GetValue();
  m_target.SetFloat(vgInterpolateSingle(from, to, (t - key1->GetKey()) / span));
}

}  // namespace scene
