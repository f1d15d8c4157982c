/*
 * Cross-fades a bitmap property by drawing each frame into a work bitmap and copying that into the
 * target. Start resolves the property path. Each frame first stops every other running cross-fade
 * under the same parent, then draws. It stops early if stopping a sibling freed this animation.
 */
#include "scene/animation/TvgBitmapAnimation.h"

#include <vector>

#include "scene/drawing/TvgCanvas.h"

namespace scene {

namespace {

TvgRect BitmapRect(const TvgBitmap& bitmap) {
  return vgRect(0, 0, float(bitmap.GetWidth()), float(bitmap.GetHeight()));
}

}  // namespace

TvgBitmapAnimation::TvgBitmapAnimation(TComponent* owner) : TvgAnimation(owner) {}

void TvgBitmapAnimation::Start() {
  m_target.Resolve(GetParent(), m_propertyName);
  TvgAnimation::Start();
}

bool TvgBitmapAnimation::StopSiblings() {
  TvgObject* parent = GetParent();
  if (!parent) return true;
  // Weak references let the loop notice objects freed by the handlers that StopAtCurrent runs. The
  // child list is copied first because those handlers may change it.
  const TWeakRef<TvgObject> self(this);
  std::vector<TWeakRef<TvgObject>> siblings;
  for (int i = 0; i < parent->GetChildrenCount(); ++i) siblings.emplace_back(parent->GetChild(i));
  for (const TWeakRef<TvgObject>& entry : siblings) {
    auto* other = dynamic_cast<TvgBitmapAnimation*>(entry.Get());
    if (other && other != this && other->GetRunning()) other->StopAtCurrent();
    // Once this animation is freed, its members must not be touched, so the frame is abandoned.
    if (!self) return false;
  }
  return true;
}

void TvgBitmapAnimation::ProcessAnimation() {
  if (!GetParent() || m_propertyName.empty()) return;
  if (!StopSiblings()) return;
  if (auto* target = dynamic_cast<TvgBitmap*>(m_target.GetPropertyObject())) DrawFrame(*target);
}

void TvgBitmapAnimation::DrawFrame(TvgBitmap& target) {
  const float t = NormalizedTime();
  // The work bitmap is assigned from the start picture and then cleared to 0, so the frame holds
  // only the two draws below, each stretched to the work rectangle.
  m_work.Assign(&m_startValue);
  m_work.Clear(0);
  if (TvgCanvas* canvas = m_work.GetCanvas()) {
    const TvgRect workRect = BitmapRect(m_work);
    // The start picture fades as 1 - t^3 while the stop picture rises as t. At t = 0.5 they are
    // drawn at 0.875 and 0.5.
    canvas->DrawBitmap(m_startValue, BitmapRect(m_startValue), workRect, 1 - t * t * t, false);
    canvas->DrawBitmap(m_stopValue, BitmapRect(m_stopValue), workRect, t, false);
  }
  target.Assign(&m_work);
}

}  // namespace scene
