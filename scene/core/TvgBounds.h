#pragma once

#include "scene/core/Geometry.h"
#include "scene/core/TPersistent.h"

namespace scene {

// Four side values (a rectangle, margins or padding) owned by one object and
// told to it through OnChange. Streams carry them as the one text property
// "Rect", written when it differs from the default.
class TvgBounds : public TPersistent {
 public:
  explicit TvgBounds(const TvgRect& defaultValue = {});

  float GetLeft() const { return m_rect.Left; }
  float GetTop() const { return m_rect.Top; }
  float GetRight() const { return m_rect.Right; }
  float GetBottom() const { return m_rect.Bottom; }
  void SetLeft(float value) { SetSide(m_rect.Left, value); }
  void SetTop(float value) { SetSide(m_rect.Top, value); }
  void SetRight(float value) { SetSide(m_rect.Right, value); }
  void SetBottom(float value) { SetSide(m_rect.Bottom, value); }

  TvgRect GetRect() const { return m_rect; }
  // One OnChange for a real change, none when all four sides already match.
  void SetRect(const TvgRect& rect);
  const TvgRect& GetDefaultValue() const { return m_defaultValue; }

  // r shrunk by the four values.
  TvgRect MarginRect(const TvgRect& r) const;
  // r grown by the four values.
  TvgRect PaddinRect(const TvgRect& r) const;
  float Width() const { return m_rect.Right - m_rect.Left; }
  float Height() const { return m_rect.Bottom - m_rect.Top; }
  bool MarginEmpty() const;
  bool Empty() const { return vgIsRectEmpty(m_rect); }

  void Assign(const TPersistent* source) override;
  // "Rect": the text "(l,t,r,b)", written when it differs from the default.
  void DefineProperties(TFiler& filer) override;

 private:
  void SetSide(float& side, float value);

  TvgRect m_rect;
  TvgRect m_defaultValue;
};

}  // namespace scene
