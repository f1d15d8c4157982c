#include "scene/animation/TvgColorAnimation.h"

#include "platform/UnicodeText.h"

namespace scene {

TvgColorAnimation::TvgColorAnimation(TComponent* owner) : TvgAnimation(owner) {}

UnicodeString TvgColorAnimation::GetStartColor() const { return platform::Utf8ToUtf16(vgColorToStr(m_startColor)); }

void TvgColorAnimation::SetStartColor(const UnicodeString& value) { m_startColor = vgStrToColor(value); }

UnicodeString TvgColorAnimation::GetStopColor() const { return platform::Utf8ToUtf16(vgColorToStr(m_stopColor)); }

void TvgColorAnimation::SetStopColor(const UnicodeString& value) { m_stopColor = vgStrToColor(value); }

void TvgColorAnimation::Start() {
  m_target.Resolve(GetParent(), m_propertyName);
  if (m_startFromCurrent)
    if (const auto current = m_target.GetColor()) m_startColor = *current;
  TvgAnimation::Start();
}

void TvgColorAnimation::ProcessAnimation() {
  m_target.SetColor(vgInterpolateColor(m_startColor, m_stopColor, NormalizedTime()));
}

}  // namespace scene
