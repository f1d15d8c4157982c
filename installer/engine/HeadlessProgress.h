#pragma once

#include <algorithm>

#include "installer/services/ProgressDisplay.h"

namespace installer {

// A progress bar without a window: SetMin and SetMax store, SetValue clamps.
class HeadlessProgressBar final : public ProgressBar {
 public:
  void SetMin(float value) override { m_min = value; }
  void SetMax(float value) override { m_max = value; }
  void SetValue(float value) override { m_value = std::clamp(value, m_min, std::max(m_min, m_max)); }
  float Value() const override { return m_value; }
  float Max() const override { return m_max; }
  float Min() const { return m_min; }

 private:
  float m_min { 0 };
  float m_max { 100 };
  float m_value { 0 };
};

// A text without a window.
class HeadlessText final : public TextDisplay {
 public:
  void SetText(const platform::WideString& text) override { m_text = text; }
  platform::WideString Text() const override { return m_text; }

 private:
  platform::WideString m_text;
};

}  // namespace installer
