#pragma once

#include "scene/animation/TvgColorAnimation.h"
#include "scene/core/TWeakRef.h"
#include "scene/core/TvgPathData.h"
#include "scene/shapes/TvgEllipse.h"

namespace scene {

// A slice of the ellipse: from the centre along the arc from StartAngle to
// EndAngle (degrees) and back.
class TvgPie : public TvgEllipse {
 public:
  explicit TvgPie(TComponent* owner) : TvgEllipse(owner) {}

  float GetStartAngle() const { return m_startAngle; }
  void SetStartAngle(float value) { ChangeAndRepaint(m_startAngle, value); }
  float GetEndAngle() const { return m_endAngle; }
  void SetEndAngle(float value) { ChangeAndRepaint(m_endAngle, value); }

  void Paint() override;
  // With a canvas the figure itself decides; without one, the ellipse.
  bool PointInObject(float x, float y) override;

 protected:
  virtual void BuildPath(TvgPathData& path);
  // The outer arc around the centre, inset by half the stroke.
  void AddOuterArc(TvgPathData& path);

 private:
  float m_startAngle { 0 };
  float m_endAngle { -90 };
};

// A ring segment: the pie with an inner ellipse of BiteWidth x BiteHeight
// bitten out of it. The bite follows the size through BitePerc. It colours
// itself on hover and press through four colour animations of its own.
class TvgEatenPie : public TvgPie {
 public:
  explicit TvgEatenPie(TComponent* owner);

  float GetBitePerc() const { return m_bitePerc; }
  // Also sets BiteWidth and BiteHeight to BitePerc times the size.
  void SetBitePerc(float value);
  float GetBiteWidth() const { return m_biteWidth; }
  void SetBiteWidth(float value) { ChangeAndRepaint(m_biteWidth, value); }
  float GetBiteHeight() const { return m_biteHeight; }
  void SetBiteHeight(float value) { ChangeAndRepaint(m_biteHeight, value); }
  bool GetIsPressed() const { return m_isPressed; }
  // Pressed: the hover colours stop following the mouse and the press colour
  // fades in; released: the hover colours follow again.
  void SetIsPressed(bool value);
  // The colour animations, owned and parented by the pie, never stored.
  TvgColorAnimation* GetHoverOnAni() const { return m_hoverOn.Get(); }
  TvgColorAnimation* GetHoverOffAni() const { return m_hoverOff.Get(); }
  TvgColorAnimation* GetPressOnAni() const { return m_pressOn.Get(); }
  TvgColorAnimation* GetPressOffAni() const { return m_pressOff.Get(); }

  void SetWidth(float value) override;
  void SetHeight(float value) override;
  void SetBoundsRect(const TvgRect& r) override;
  TvgRect GetHintRect(float x, float y) override { return GetAbsoluteRect(); }

 protected:
  void BuildPath(TvgPathData& path) override;

 private:
  void FollowSize();
  TvgColorAnimation* MakeColorAnimation(const UnicodeString& name, TvgAnimationType type, float duration,
                                        bool fromCurrent, const UnicodeString& start, const UnicodeString& stop,
                                        const UnicodeString& trigger);

  float m_bitePerc { 0.5f };
  float m_biteWidth { 25 };
  float m_biteHeight { 25 };
  bool m_isPressed { false };
  TWeakRef<TvgColorAnimation> m_hoverOn;
  TWeakRef<TvgColorAnimation> m_hoverOff;
  TWeakRef<TvgColorAnimation> m_pressOn;
  TWeakRef<TvgColorAnimation> m_pressOff;
};

}  // namespace scene
