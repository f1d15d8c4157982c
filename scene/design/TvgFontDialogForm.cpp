/*
 * Fills and reads the font window. Prepare lists the families, selects the font's own, sets size
 * and style and draws the sample. Each change handler redraws the sample through ChoiceInto, which
 * TakeChoice also uses to write the choice into the caller's font. The dialog adapter builds a
 * fresh form for each Execute and touches the font only on OK.
 */
#include "scene/design/TvgFontDialogForm.h"

#include <algorithm>

#include "scene/controls/TvgListBox.h"
#include "scene/controls/TvgNumberBox.h"
#include "scene/controls/TvgPopupBox.h"
#include "scene/design/DesignLayouts.h"
#include "scene/design/DesignPart.h"
#include "scene/design/FontDialog.h"
#include "scene/design/FontFamilies.h"
#include "scene/drawing/TvgFont.h"
#include "scene/shapes/TvgText.h"

namespace scene {

TvgFontDialogForm::TvgFontDialogForm(TComponent* owner) : TForm(owner) {}

void TvgFontDialogForm::Prepare(const TvgFont& font, std::vector<UnicodeString> families) {
  // The current family stays choosable even when fontconfig does not know it.
  if (std::find(families.begin(), families.end(), font.GetFamily()) == families.end())
    families.insert(families.begin(), font.GetFamily());
  m_families = std::move(families);
  auto& list = DesignPart<TvgListBox>(*this, u"familyList");
  // The font's family is always in the list by now, so this default is replaced unless that family
  // is the first entry.
  int current = 0;
  for (size_t i = 0; i < m_families.size(); ++i) {
    auto* item = new TvgListBoxItem(this);
    item->SetText(m_families[i]);
    item->SetHeight(19);
    list.AddObject(item);
    // If a family appears twice, the last match is the one selected.
    if (m_families[i] == font.GetFamily()) current = int(i);
  }
  list.SetItemIndex(current);
  DesignPart<TvgNumberBox>(*this, u"sizeBox").SetValue(font.GetSize());
  // The style box's rows must follow the order of TvgFontStyle for this cast and the one in
  // ChoiceInto to agree.
  DesignPart<TvgPopupBox>(*this, u"styleBox").SetItemIndex(int(font.GetStyle()));
  ShowSample();
}

void TvgFontDialogForm::TakeChoice(TvgFont& font) {
  DesignPart<TvgNumberBox>(*this, u"sizeBox").Change();
  ChoiceInto(font);
}

void TvgFontDialogForm::ChoiceInto(TvgFont& font) const {
  const int family = DesignPart<TvgListBox>(*this, u"familyList").GetItemIndex();
  // With no row selected, or an out-of-range one, the family is left unchanged; the same holds for
  // the style below.
  if (family >= 0 && size_t(family) < m_families.size()) font.SetFamily(m_families[size_t(family)]);
  font.SetSize(DesignPart<TvgNumberBox>(*this, u"sizeBox").GetValue());
  const int style = DesignPart<TvgPopupBox>(*this, u"styleBox").GetItemIndex();
  if (style >= 0) font.SetStyle(TvgFontStyle(style));
}

void TvgFontDialogForm::ShowSample() {
  auto& sample = DesignPart<TvgText>(*this, u"sampleText");
  // The sample's own font receives the choice, so it shows exactly what TakeChoice would write.
  ChoiceInto(*sample.GetFont());
}

void TvgFontDialogForm::familyListChange(TObject*) { ShowSample(); }
void TvgFontDialogForm::sizeBoxChange(TObject*) { ShowSample(); }
void TvgFontDialogForm::styleBoxChange(TObject*) { ShowSample(); }

void TvgFontDialogForm::sizeBoxKeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift) {
  // Only Ctrl alone counts; Ctrl+Shift+A is ignored.
  if (shift != TShiftState { platform::ssCtrl }) return;
  if (key != platform::vk::LetterA && keyChar != u'a' && keyChar != u'A') return;
  DesignPart<TvgNumberBox>(*this, u"sizeBox").SelectAll();
  // Zeroing both consumes the keystroke, so the box does not go on to handle Ctrl+A itself.
  key = 0;
  keyChar = 0;
}

namespace {

class TToolkitFontDialog final : public IvgFontDialog {
 public:
  bool Execute(TvgFont& font) override {
    // A new form for each call is freed on return, so no state from an earlier call remains.
    auto form = std::make_unique<TvgFontDialogForm>(nullptr);
    ReadDesignLayout(*form, u"TVGFONTDIALOG");
    form->Prepare(font, FontFamilies());
    if (form->ShowModal() != mrOk) return false;
    form->TakeChoice(font);
    return true;
  }
};

}  // namespace

std::unique_ptr<IvgFontDialog> MakeToolkitFontDialog() { return std::make_unique<TToolkitFontDialog>(); }

}  // namespace scene
