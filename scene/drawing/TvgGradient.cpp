/*
 * Gradient stops, their ordered collection, and the gradient that owns them together with start,
 * stop and radial-transform parts. The gradient listens to those three parts through PartChanged,
 * which forwards to Changed(); stops notify nobody, so owners read them at paint time.
 * InterpolateColor walks the stops to find the colour at an offset. Assign copies another gradient
 * with OnChange muted so that listeners see a single Changed() at the end.
 */
#include "scene/drawing/TvgGradient.h"

#include <cmath>

#include "platform/base/Exceptions.h"

namespace scene {

UnicodeString TvgGradientPoint::GetColor() const { return platform::FromAscii(vgColorToStr(ColorValue)); }
void TvgGradientPoint::SetColor(const UnicodeString& text) { ColorValue = vgStrToColor(text); }

void TvgGradientPoint::Assign(const TPersistent* source) {
  if (const auto* point = AssignSourceAs<TvgGradientPoint>(source)) {
    ColorValue = point->ColorValue;
    m_offset = point->m_offset;
    return;
  }
  TCollectionItem::Assign(source);
}

TvgGradientPoints::TvgGradientPoints(TPersistent* owner) : TCollection(owner, MakeCollectionItem<TvgGradientPoint>) {}

TvgGradientPoint* TvgGradientPoints::GetPoint(int index) const {
  if (index < 0 || index >= GetCount())
    throw platform::EListError("List index out of bounds (" + std::to_string(index) + ")");
  return static_cast<TvgGradientPoint*>(GetItem(index));
}

TvgGradientPoint* TvgGradientPoints::AddPoint(TvgColor color, float offset) {
  auto* point = static_cast<TvgGradientPoint*>(Add());
  point->ColorValue = color;
  point->SetOffset(offset);
  return point;
}

// Controls assign their brushes at each paint, mostly with as many stops as
// they hold: those are copied in place rather than freed and made again.
void TvgGradientPoints::Assign(const TPersistent* source) {
  const auto* other = AssignSourceAs<TvgGradientPoints>(source);
  // A source of another type, self-assignment or a different stop count goes to the collection's
  // own Assign; two stops into two are copied in place, two into three are not.
  if (!other || other == this || other->GetCount() != GetCount()) {
    TCollection::Assign(source);
    return;
  }
  for (int i = 0; i < GetCount(); ++i) GetPoint(i)->Assign(other->GetPoint(i));
}

TvgGradient::TvgGradient()
    : m_points(std::make_unique<TvgGradientPoints>(this)),
      m_startPosition(std::make_unique<TvgPosition>(TvgPoint { 0, 0 })),
      m_stopPosition(std::make_unique<TvgPosition>(TvgPoint { 0, 1 })),
      m_radialTransform(std::make_unique<TvgTransform>()) {
  // Two default stops at offsets 0 and 1, so a new gradient already has one span to interpolate.
  m_points->AddPoint(0xFF000000, 0);
  m_points->AddPoint(0xFFFFFFFF, 1);
  // One handler serves all three parts; m_points is not wired to it, matching stops that notify
  // nobody.
  const TNotifyEvent changed = TNotifyEvent::Bind<&TvgGradient::PartChanged>(this);
  m_startPosition->SetOnChange(changed);
  m_stopPosition->SetOnChange(changed);
  m_radialTransform->SetOnChange(changed);
}

TvgGradient::~TvgGradient() = default;

void TvgGradient::SetStyle(TvgGradientStyle style) {
  if (style == m_style) return;
  m_style = style;
  Changed();
}

void TvgGradient::SetStartPosition(TvgPosition* value) { m_startPosition->Assign(value); }
void TvgGradient::SetStopPosition(TvgPosition* value) { m_stopPosition->Assign(value); }
void TvgGradient::SetRadialTransform(TvgTransform* value) { m_radialTransform->Assign(value); }

void TvgGradient::SetColor(const UnicodeString& text) {
  if (m_points->GetCount() > 0) m_points->GetPoint(0)->ColorValue = vgStrToColor(text);
}

void TvgGradient::SetColor1(const UnicodeString& text) {
  if (m_points->GetCount() > 1) m_points->GetPoint(1)->ColorValue = vgStrToColor(text);
}

TvgColor TvgGradient::InterpolateColor(float t) const {
  const int count = m_points->GetCount();
  // Fewer than two stops give colour 0.
  if (count < 2) return 0;
  // NaN fails every comparison, so !(t >= 0) catches it where t < 0 would not.
  if (!(t >= 0)) t = 0;  // NaN as well
  if (t > 1) t = 1;
  const TvgGradientPoint* first = m_points->GetPoint(0);
  const TvgGradientPoint* last = m_points->GetPoint(count - 1);
  // Before the first stop or past the last one, that end's colour holds with no blending.
  if (first->GetOffset() > t) return first->ColorValue;
  if (last->GetOffset() < t) return last->ColorValue;
  TvgColor result = 0;
  // No break: each pair whose start is at or below t overwrites result, so the last such pair
  // wins. With stops 0, 0.5, 1 and t = 0.75, pair (0, 0.5) is computed first and then replaced by
  // pair (0.5, 1), which blends at (0.75 - 0.5) / 0.5 = 0.5.
  for (int i = 0; i + 1 < count; ++i) {
    const TvgGradientPoint* a = m_points->GetPoint(i);
    const TvgGradientPoint* b = m_points->GetPoint(i + 1);
    if (a->GetOffset() > t) continue;
    const float span = b->GetOffset() - a->GetOffset();
    // Coincident or out-of-order stops give a zero or negative span, which takes a's colour
    // instead of dividing by it.
    if (span <= 0) result = a->ColorValue;
    else if (i + 1 == count - 1 && b->GetOffset() < t) result = b->ColorValue;
    else result = vgInterpolateColor(a->ColorValue, b->ColorValue, (t - a->GetOffset()) / span);
  }
  return result;
}

void TvgGradient::Assign(const TPersistent* source) {
  const auto* gradient = AssignSourceAs<TvgGradient>(source);
  if (!gradient) {
    TPersistent::Assign(source);
    return;
  }
  // Self-assignment returns before muting, firing nothing.
  if (gradient == this) return;
  // With OnChange cleared, the parts' notifications pass through PartChanged and Changed() to no
  // listener; the Changed() after restoring is the one listeners see.
  const TNotifyEvent saved = GetOnChange();
  SetOnChange({});
  m_points->Assign(gradient->m_points.get());
  m_style = gradient->m_style;
  // Only the parts the style uses are copied: a radial gradient keeps its own start and stop
  // positions, a linear one its own radial transform.
  if (m_style == vgRadialGradient) {
    m_radialTransform->Assign(gradient->m_radialTransform.get());
  } else {
    m_stopPosition->Assign(gradient->m_stopPosition.get());
    m_startPosition->Assign(gradient->m_startPosition.get());
  }
  SetOnChange(saved);
  Changed();
}

}  // namespace scene
