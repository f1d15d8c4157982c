/*
 * Paints a busy indicator as a ring of 12 spokes or 8 dots. Each element is drawn first in the
 * idle colour, then, while Enabled, overdrawn in the sweep colour with an opacity that fades with
 * its distance behind the sweep. The phase is the truncated RotateAngle of a hidden child, which a
 * looping animation turns from 0 to 360. Phases are taken modulo 30, so one full turn of the child
 * runs the sweep 12 times around the ring.
 */
#include "scene/controls/TvgAniIndicator.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Numbers.h"
#include "scene/animation/TvgFloatAnimation.h"
#include "scene/controls/TvgAngleButton.h"
#include "scene/drawing/TvgCanvas.h"

namespace scene {

namespace {

constexpr TvgColor kIdleColor = 0xFFBABABA;
constexpr TvgColor kSweepColor = 0xFF000000;

struct TRing {
  TvgPoint Centre;
  float Outer { 0 };  // r
  float Dot { 0 };    // d

  // The angle is in degrees from the +X axis. The point lies distance away from Centre.
  TvgPoint At(float degrees, float distance) const {
    const double radians = double(degrees) * M_PI / 180;
    return { Centre.X + distance * float(std::cos(radians)), Centre.Y + distance * float(std::sin(radians)) };
  }
};

TRing RingOf(float width, float height) {
  const float radius = std::min(width, height) / 2;
  const float dot = radius / 3.7f;
  // The ring sits inside the smaller side. For 60 x 40, the radius is 20, Dot is about 5.41 and
  // Outer is about 14.59, so a dot of radius Dot centred on Outer just reaches the edge.
  return { { width / 2, height / 2 }, radius - dot, dot };
}

// How far behind the sweep an element is, as an opacity factor 1 .. 1/30.
float SweepShade(int phase, int offset) {
  // Adding 30 twice keeps the modulo non-negative. For phase 45 and offset 10, behind is 65 % 30 =
  // 5 and the shade is 1 - 5/30, about 0.83. For phase 3 and offset 12, behind is 21 and the shade
  // is 0.3.
  const int behind = ((phase + 30 - offset) % 30 + 30) % 30;
  return 1 - float(behind) / 30;
}

}  // namespace

TvgAniIndicator::TvgAniIndicator(TComponent* owner) : TvgControl(owner) {
  // The hidden child fills the control and exists only to carry the rotation read as the phase.
  auto* phase = new TvgVisualObject(this);
  phase->SetAlign(vaContents);
  phase->SetLocked(true);
  phase->SetStored(false);
  AddObject(phase);
  m_phase = phase;
  // The animation is a child of the phase object, so its RotateAngle property is the one that
  // turns.
  auto* animation = new TvgFloatAnimation(this);
  animation->SetPropertyName(u"RotateAngle");
  animation->SetStartValue(0);
  animation->SetStopValue(360);
  animation->SetDuration(10);
  animation->SetLoop(true);
  animation->SetStored(false);
  phase->AddObject(animation);
  m_animation = animation;
}

void TvgAniIndicator::SetEnabled(bool value) {
  if (value == m_enabled) return;
  m_enabled = value;
  TvgFloatAnimation* animation = m_animation.Get();
  if (!animation) return;
  if (value) animation->Start();
  else animation->Stop();
}

void TvgAniIndicator::SetStyle(TvgAniIndicatorStyle value) {
  if (value == m_style) return;
  m_style = value;
  Repaint();
}

void TvgAniIndicator::StartWhenShown() {
  TvgFloatAnimation* animation = m_animation.Get();
  IvgScene* scene = GetScene();
  // Starts a sweep that SetEnabled could not start, but only once a scene exists and not at design
  // time.
  if (m_enabled && animation && !animation->GetRunning() && scene && !scene->GetDesignTime()) animation->Start();
}

void TvgAniIndicator::Paint() {
  StartWhenShown();
  TvgCanvas* canvas = GetCanvas();
  TvgVisualObject* phaseObject = m_phase.Get();
  if (!canvas) return;
  // Without the phase object, the sweep stays at phase 0.
  const int phase = phaseObject ? platform::Trunc(phaseObject->GetRotateAngle()) : 0;
  if (m_style == vgAniIndicatorLine) PaintSpokes(*canvas, phase);
  else PaintDots(*canvas, phase);
}

void TvgAniIndicator::PaintSpokes(TvgCanvas& canvas, int phase) {
  const TRing ring = RingOf(GetWidth(), GetHeight());
  const float opacity = GetOpacity();
  canvas.GetStroke()->SetStyle(vgBrushSolid);
  canvas.SetStrokeThickness(ring.Dot / 2);
  for (int i = 0; i < 12; ++i) {
    // Each spoke runs from the outer radius to half of it, every 30 degrees.
    const TvgPoint outer = ring.At(30.0f * i, ring.Outer), inner = ring.At(30.0f * i, ring.Outer / 2);
    canvas.GetStroke()->SetSolidColor(kIdleColor);
    canvas.DrawLine(outer, inner, opacity);
    if (!m_enabled) continue;
    canvas.GetStroke()->SetSolidColor(kSweepColor);
    // Spoke offsets are trunc(i * 2.5), so spoke 5 gets 12. The spoke whose offset equals phase
    // mod 30 is drawn at full strength.
    canvas.DrawLine(outer, inner, SweepShade(phase, platform::Trunc(i / 12.0 * 30)) * opacity);
  }
}

// The shade divides by 7, not 8: the first and the last dot share a shade.
void TvgAniIndicator::PaintDots(TvgCanvas& canvas, int phase) {
  const TRing ring = RingOf(GetWidth(), GetHeight());
  const float opacity = GetOpacity();
  canvas.GetStroke()->SetStyle(vgBrushNone);
  canvas.GetFill()->SetStyle(vgBrushSolid);
  for (int i = 0; i < 8; ++i) {
    const TvgPoint q = ring.At(45.0f * i, ring.Outer);
    const TvgRect dot { q.X - ring.Dot, q.Y - ring.Dot, q.X + ring.Dot, q.Y + ring.Dot };
    canvas.GetFill()->SetSolidColor(kIdleColor);
    canvas.FillEllipse(dot, opacity);
    if (!m_enabled) continue;
    canvas.GetFill()->SetSolidColor(kSweepColor);
    canvas.FillEllipse(dot, SweepShade(phase, platform::Trunc(i / 7.0 * 30)) * opacity);
  }
}

void DeclareIndicatorClasses(TClassRegistry& registry) {
  // The names are listed in the order of the enum's values.
  registry.Enum<TvgAniIndicatorStyle>(u"TvgAniIndicatorStyle", { u"vgAniIndicatorLine", u"vgAniIndicatorCircle" });
  using I = TvgAniIndicator;
  registry.Class<I, TvgControl>(u"TvgAniIndicator")
      .Prop(u"Enabled", &I::GetEnabled, &I::SetEnabled)
      .Default(false)
      .Prop(u"Style", &I::GetStyle, &I::SetStyle)
      .Default(vgAniIndicatorLine);
  DeclareAngleButtonClasses(registry);
}

}  // namespace scene
