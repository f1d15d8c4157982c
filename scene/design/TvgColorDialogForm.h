#pragma once

#include "scene/core/Colors.h"
#include "scene/forms/TForm.h"

namespace scene {

// The toolkit's standard colour window (layout TVGCOLORDIALOG): a hue strip,
// a saturation and lightness square, a swatch and the colour's text. It picks
// an opaque colour.
class TvgColorDialogForm : public TForm {
 public:
  explicit TvgColorDialogForm(TComponent* owner);

  void SetColor(TvgColor color);
  // The chosen colour, opaque.
  TvgColor GetColor() const;

  void colorQuadChange(TObject* sender);
  void hexBoxChange(TObject* sender);

 private:
  bool m_updating { false };
};

}  // namespace scene
