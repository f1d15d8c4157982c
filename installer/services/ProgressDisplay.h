#pragma once

#include "platform/base/UnicodeText.h"

namespace installer {

// What the file operations drive of a progress bar. The wizard hands in an
// adapter of its TvgProgressBar: SetMin and SetMax only store, SetValue clamps
// to the range, Value and Max read back.
class ProgressBar {
 public:
  virtual ~ProgressBar() = default;
  virtual void SetMin(float value) = 0;
  virtual void SetMax(float value) = 0;
  virtual void SetValue(float value) = 0;
  virtual float Value() const = 0;
  virtual float Max() const = 0;
};

// What the installation steps drive of a text shape; the wizard hands in an
// adapter of its TvgText.
class TextDisplay {
 public:
  virtual ~TextDisplay() = default;
  virtual void SetText(const platform::WideString& text) = 0;
  virtual platform::WideString Text() const = 0;
};

}  // namespace installer
