/*
 * Holds four float sides with a default. Setters call Changed only on a real change. MarginRect
 * and PaddinRect shrink or grow a rectangle by the sides, and the sides stream as one text
 * property, "Rect".
 */
#include "scene/core/TvgBounds.h"

#include "scene/core/NumberText.h"
#include "scene/core/TReader.h"
#include "scene/core/TWriter.h"

namespace scene {

TvgBounds::TvgBounds(const TvgRect& defaultValue) : m_rect(defaultValue), m_defaultValue(defaultValue) {}

void TvgBounds::SetRect(const TvgRect& rect) {
  if (rect == m_rect) return;
  m_rect = rect;
  Changed();
}

TvgRect TvgBounds::MarginRect(const TvgRect& r) const {
  // For example, r (0,0,100,50) with sides (5,5,5,5) gives (5,5,95,45).
  return { r.Left + m_rect.Left, r.Top + m_rect.Top, r.Right - m_rect.Right, r.Bottom - m_rect.Bottom };
}

TvgRect TvgBounds::PaddinRect(const TvgRect& r) const {
  return { r.Left - m_rect.Left, r.Top - m_rect.Top, r.Right + m_rect.Right, r.Bottom + m_rect.Bottom };
}

bool TvgBounds::MarginEmpty() const {
  return m_rect.Left == 0 && m_rect.Top == 0 && m_rect.Right == 0 && m_rect.Bottom == 0;
}

void TvgBounds::Assign(const TPersistent* source) {
  if (const auto* bounds = dynamic_cast<const TvgBounds*>(source)) {
    SetRect(bounds->GetRect());
    return;
  }
  // Sources that are not bounds fall back to the base Assign.
  TPersistent::Assign(source);
}

void TvgBounds::DefineProperties(TFiler& filer) {
  TPersistent::DefineProperties(filer);
  // The rectangle travels as text built by vgRectToString and parsed by vgStringToRect. The writer
  // is asked only when the rectangle differs from the default.
  filer.DefineProperty(
      u"Rect", [this](TReader& reader) { SetRect(vgStringToRect(platform::Utf16ToUtf8(reader.ReadString()))); },
      [this](TWriter& writer) { writer.WriteString(platform::FromAscii(vgRectToString(m_rect))); },
      m_rect != m_defaultValue);
}

void TvgBounds::SetSide(float& side, float value) {
  if (side == value) return;
  side = value;
  Changed();
}

}  // namespace scene
