#pragma once

#include "scene/core/TPersistent.h"
#include "scene/drawing/DrawingTypes.h"

namespace scene {

// Which font text is drawn with. Size is the em height in pixels at 96 dots
// per inch. Every setter that changes a value fires OnChange.
class TvgFont : public TPersistent {
 public:
  TvgFont() = default;

  bool GetClearType() const { return m_clearType; }
  void SetClearType(bool value);
  const UnicodeString& GetFamily() const { return m_family; }
  void SetFamily(const UnicodeString& value);
  float GetSize() const { return m_size; }
  void SetSize(float value);
  TvgFontStyle GetStyle() const { return m_style; }
  void SetStyle(TvgFontStyle value);

  bool IsFamilyStored() const { return m_family != kDefaultFamily; }
  bool IsSizeStored() const { return m_size != kDefaultSize; }

  void Assign(const TPersistent* source) override;

  static constexpr const char16_t* kDefaultFamily = u"Verdana";
  static constexpr float kDefaultSize = 11;

 private:
  bool m_clearType { true };
  UnicodeString m_family { kDefaultFamily };
  float m_size { kDefaultSize };
  TvgFontStyle m_style { vgFontRegular };
};

}  // namespace scene
