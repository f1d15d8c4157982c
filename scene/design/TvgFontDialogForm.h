#pragma once

#include <vector>

#include "scene/forms/TForm.h"

namespace scene {

class TvgFont;

// The toolkit's font window (layout TVGFONTDIALOG): a family list, a size
// and a style, with a sample in the chosen font.
class TvgFontDialogForm : public TForm {
 public:
  explicit TvgFontDialogForm(TComponent* owner);

  // Fills the window from font and the families given.
  void Prepare(const TvgFont& font, std::vector<UnicodeString> families);
  // Writes the choice into font.
  void TakeChoice(TvgFont& font) const;

  void familyListChange(TObject* sender);
  void sizeBoxChange(TObject* sender);
  void styleBoxChange(TObject* sender);

 private:
  void ShowSample();

  std::vector<UnicodeString> m_families;
};

}  // namespace scene
