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
  // Writes the choice into font, with a size still being typed (Enter is
  // the OK button's, so the size box has not taken it yet).
  void TakeChoice(TvgFont& font);

  void familyListChange(TObject* sender);
  void sizeBoxChange(TObject* sender);
  // Ctrl+A selects the whole size, which the number box's own keys leave alone.
  void sizeBoxKeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift);
  void styleBoxChange(TObject* sender);

 private:
  void ShowSample();
  void ChoiceInto(TvgFont& font) const;

  std::vector<UnicodeString> m_families;
};

}  // namespace scene
