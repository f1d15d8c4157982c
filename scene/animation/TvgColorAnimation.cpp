/*
 * Keeps both ends as colours and shows them as colour text. Each frame blends the ends at
 * normalized time and writes the result through the target, which picks string or integer storage.
 */
#include "scene/animation/TvgColorAnimation.h"

#include "platform/base/UnicodeText.h"

namespace scene {

TvgColorAnimation::TvgColorAnimation(TComponent* owner) : TvgPropertyAnimation(owner) {}

UnicodeString TvgColorAnimation::GetStartColor() const { return platform::Utf8ToUtf16(vgColorToStr(m_startColor)); }

void TvgColorAnimation::SetStartColor(const UnicodeString& value) { m_startColor = vgStrToColor(value); }

UnicodeString TvgColorAnimation::GetStopColor() const { return platform::Utf8ToUtf16(vgColorToStr(m_stopColor)); }

void TvgColorAnimation::SetStopColor(const UnicodeString& value) { m_stopColor = vgStrToColor(value); }

void TvgColorAnimation::StartFromTarget() {
  // If the target has no readable colour property, the configured start colour stays.
  if (const auto current = Target().GetColor()) m_startColor = *current;
}

void TvgColorAnimation::ProcessAnimation() {
  Target().SetColor(vgInterpolateColor(m_startColor, m_stopColor, NormalizedTime()));
}

}  // namespace scene
