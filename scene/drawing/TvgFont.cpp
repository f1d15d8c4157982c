/*
 * Font setters store a new family, size, style or ClearType flag and call Changed() only when the
 * value differs, so writing an equal value fires nothing.
 */
#include "scene/drawing/TvgFont.h"

namespace scene {

void TvgFont::SetClearType(bool value) {
  if (value == m_clearType) return;
  m_clearType = value;
  Changed();
}

void TvgFont::SetFamily(const UnicodeString& value) {
  if (value == m_family) return;
  m_family = value;
  Changed();
}

void TvgFont::SetSize(float value) {
  if (value == m_size) return;
  m_size = value;
  Changed();
}

void TvgFont::SetStyle(TvgFontStyle value) {
  if (value == m_style) return;
  m_style = value;
  Changed();
}

void TvgFont::Assign(const TPersistent* source) {
  // All four fields are copied straight, bypassing the setters, so exactly one Changed() fires
  // even when nothing differs.
  if (const auto* font = dynamic_cast<const TvgFont*>(source)) {
    m_family = font->m_family;
    m_size = font->m_size;
    m_style = font->m_style;
    m_clearType = font->m_clearType;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

}  // namespace scene
