/*
 * Draws pie slices and ring segments from a path. BuildPath lays out the figure in local
 * coordinates, and Paint and PointInObject both rebuild it on each call, so it follows the current
 * angles and size. The eaten pie builds its figure from an inner arc run backwards and then the
 * outer arc. It keeps its bite proportional to its size. It also creates four colour animations on
 * Fill.Color, whose hover triggers it clears while pressed.
 */
#include "scene/shapes/TvgPie.h"

#include "scene/drawing/TvgCanvas.h"

namespace scene {

// ---- pie ----

void TvgPie::AddOuterArc(TvgPathData& path) {
  // The radii shrink by half the stroke so the outline stays inside the bounds: width 100 with
  // stroke 4 gives radius 48.
  const float thickness = GetStrokeThickness();
  // The sweep is end minus start; the defaults 0 and -90 give a sweep of -90.
  path.AddArc({ GetWidth() / 2, GetHeight() / 2 }, { (GetWidth() - thickness) / 2, (GetHeight() - thickness) / 2 },
              m_startAngle, m_endAngle - m_startAngle);
}

void TvgPie::BuildPath(TvgPathData& path) {
  const TvgPoint centre { GetWidth() / 2, GetHeight() / 2 };
  path.MoveTo(centre);
  AddOuterArc(path);
  // Returning to the centre closes the wedge on its second straight side.
  path.LineTo(centre);
  path.ClosePath();
}

void TvgPie::Paint() {
  TvgCanvas* canvas = GetCanvas();
  if (!canvas) return;
  TvgPathData path;
  BuildPath(path);
  const TvgRect bounds = path.GetBounds();
  const float opacity = GetAbsoluteOpacity();
  // Both the fill and the outline use the same path and bounds.
  canvas->FillPath(path, bounds, opacity);
  canvas->DrawPath(path, bounds, opacity);
}

bool TvgPie::PointInObject(float x, float y) {
  TvgCanvas* canvas = GetCanvas();
  // Without a canvas the angles are ignored, and any point in the ellipse counts.
  if (!canvas) return InEllipse(x, y);
  // Without a usable matrix the point cannot be mapped into local coordinates, so nothing is hit.
  if (!HasUsableMatrix()) return false;
  TvgPathData path;
  BuildPath(path);
  return canvas->PtInPath(AbsoluteToLocal({ x, y }), path.GetBounds(), path);
}

// ---- eaten pie ----

namespace {

constexpr auto kIn = TvgAnimationType::vgAnimationIn;
constexpr auto kOut = TvgAnimationType::vgAnimationOut;

}  // namespace

TvgEatenPie::TvgEatenPie(TComponent* owner) : TvgPie(owner) {
  m_hoverOn = MakeColorAnimation(u"HoverOnAni", kIn, 0.2f, false, u"#FFD9D9D9", u"#FF8C8C8C", u"IsMouseOver=true");
  // The fade-outs start from the current colour, so ending a fade-in midway does not jump.
  m_hoverOff = MakeColorAnimation(u"HoverOffAni", kOut, 0.4f, true, u"#FF8C8C8C", u"#FFD9D9D9", u"IsMouseOver=false");
  // The press animations have no trigger; SetIsPressed starts them directly.
  m_pressOn = MakeColorAnimation(u"PressOnAni", kIn, 0.2f, false, u"#FF8C8C8C", u"#FF404040", u"");
  m_pressOff = MakeColorAnimation(u"PressOffAni", kOut, 0.4f, true, u"#FF404040", u"#FF8C8C8C", u"");
}

TvgColorAnimation* TvgEatenPie::MakeColorAnimation(const UnicodeString& name, TvgAnimationType type, float duration,
                                                   bool fromCurrent, const UnicodeString& start,
                                                   const UnicodeString& stop, const UnicodeString& trigger) {
  auto* animation = new TvgColorAnimation(this);
  animation->SetName(name);
  animation->SetStored(false);
  animation->SetPropertyName(u"Fill.Color");
  animation->SetAnimationType(type);
  animation->SetDuration(duration);
  animation->SetStartFromCurrent(fromCurrent);
  animation->SetStartColor(start);
  animation->SetStopColor(stop);
  animation->SetTrigger(trigger);
  animation->SetParent(this);
  return animation;
}

void TvgEatenPie::SetIsPressed(bool value) {
  if (m_isPressed == value) return;
  m_isPressed = value;
  const auto setTrigger = [](TvgColorAnimation* animation, const UnicodeString& trigger) {
    if (animation) animation->SetTrigger(trigger);
  };
  // Emptying the hover triggers while pressed keeps mouse-over changes from overriding the press
  // colour; releasing restores them.
  setTrigger(m_hoverOn.Get(), value ? u"" : u"IsMouseOver=true");
  setTrigger(m_hoverOff.Get(), value ? u"" : u"IsMouseOver=false");
  if (TvgColorAnimation* press = value ? m_pressOn.Get() : m_pressOff.Get()) press->Start();
}

void TvgEatenPie::FollowSize() {
  // For example, BitePerc 0.5 on a 100 x 60 pie gives a 50 x 30 bite. Any BiteWidth or BiteHeight
  // set directly is replaced at the next resize.
  m_biteWidth = m_bitePerc * GetWidth();
  m_biteHeight = m_bitePerc * GetHeight();
  Repaint();
}

void TvgEatenPie::SetBitePerc(float value) {
  m_bitePerc = value;
  FollowSize();
}

void TvgEatenPie::SetWidth(float value) {
  TvgPie::SetWidth(value);
  FollowSize();
}

void TvgEatenPie::SetHeight(float value) {
  TvgPie::SetHeight(value);
  FollowSize();
}

void TvgEatenPie::SetBoundsRect(const TvgRect& r) {
  TvgPie::SetBoundsRect(r);
  FollowSize();
}

void TvgEatenPie::BuildPath(TvgPathData& path) {
  const float thickness = GetStrokeThickness();
  const TvgPoint centre { GetWidth() / 2, GetHeight() / 2 };
  // The inner arc runs from EndAngle back to StartAngle, opposite to the outer arc, so the two
  // arcs trace one closed ring segment. Its radii are also inset by half the stroke. Without a
  // bite the path starts at the centre, which makes a plain slice.
  if (m_biteWidth > 0 && m_biteHeight > 0)
    path.AddArc(centre, { (m_biteWidth - thickness) / 2, (m_biteHeight - thickness) / 2 }, GetEndAngle(),
                GetStartAngle() - GetEndAngle());
  else path.MoveTo(centre);
  AddOuterArc(path);
  path.ClosePath();
}

}  // namespace scene
