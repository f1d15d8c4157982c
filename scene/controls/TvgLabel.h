#pragma once

#include "scene/controls/TvgTextControl.h"

namespace scene {

// A caption that wraps its text, or, with AutoSize, takes the size of it.
class TvgLabel : public TvgTextControl {
 public:
  explicit TvgLabel(TComponent* owner);

  // A new text re-measures an auto-sized label.
  void SetText(const UnicodeString& text) override;
  bool GetWordWrap() const { return m_wordWrap; }
  void SetWordWrap(bool value);
  bool GetAutoSize() const { return m_autoSize; }
  void SetAutoSize(bool value);

 protected:
  void ApplyStyle() override;

 private:
  void FitToText(TvgText& part);

  bool m_autoSize { false };
  bool m_wordWrap { true };
  // Set while the style is applied: the caption it shows must not apply it again.
  bool m_applying { false };
};

// A label for values: neither translated nor wrapped.
class TvgValueLabel : public TvgLabel {
 public:
  explicit TvgValueLabel(TComponent* owner);
};

class TvgHudLabel : public TvgLabel {
 public:
  using TvgLabel::TvgLabel;
};

void DeclareLabelClasses(TClassRegistry& registry);

}  // namespace scene
