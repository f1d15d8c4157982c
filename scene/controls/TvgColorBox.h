#pragma once

#include "scene/core/ClassRegistry.h"
#include "scene/core/Colors.h"
#include "scene/styles/TvgControl.h"

namespace scene {

// A colour swatch over a checkerboard, so that transparency shows.
class TvgColorBox : public TvgControl {
 public:
  using TvgControl::TvgControl;

  TvgColor GetColor() const { return m_color; }
  void SetColor(TvgColor value);

  void Paint() override;

 private:
  TvgColor m_color { 0 };
};

// Declares the four colour controls (the controls' start-up).
void DeclareColorControlClasses(TClassRegistry& registry);

}  // namespace scene
