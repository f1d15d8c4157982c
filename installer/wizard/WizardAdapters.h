#pragma once

#include "installer/services/ProgressDisplay.h"
#include "scene/controls/TvgProgressBar.h"
#include "scene/shapes/TvgText.h"

namespace installer {

// The wizard's progress bar as the installation steps drive it.
class VgProgressBar final : public ProgressBar {
 public:
  explicit VgProgressBar(scene::TvgProgressBar& bar) : m_bar(bar) {}
  void SetMin(float value) override { m_bar.SetMin(value); }
  void SetMax(float value) override { m_bar.SetMax(value); }
  void SetValue(float value) override { m_bar.SetValue(value); }
  float Value() const override { return m_bar.GetValue(); }
  float Max() const override { return m_bar.GetMax(); }

 private:
  scene::TvgProgressBar& m_bar;
};

// The wizard's activity line as the installation steps write it.
class VgTextDisplay final : public TextDisplay {
 public:
  explicit VgTextDisplay(scene::TvgText& text) : m_text(text) {}
  void SetText(const platform::WideString& text) override { m_text.SetText(text); }
  platform::WideString Text() const override { return m_text.GetText(); }

 private:
  scene::TvgText& m_text;
};

}  // namespace installer
