/*
 * Runs the colour window and the dialog built on it. SetColor feeds the hue picker and GetColor
 * reads the colour quad. The two change handlers keep the hex text box and the quad in step, and
 * m_updating stops each from echoing the other. The dialog adapter loads the layout once, seeds
 * the form, shows it modally and hands back the colour with its top byte cleared.
 */
#include "scene/design/TvgColorDialogForm.h"

#include "scene/controls/TvgColorBox.h"
#include "scene/controls/TvgColorPicker.h"
#include "scene/controls/TvgColorQuad.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/core/FlagGuard.h"
#include "scene/design/DesignLayouts.h"
#include "scene/design/DesignPart.h"
#include "scene/design/StandardColorDialog.h"

namespace scene {

TvgColorDialogForm::TvgColorDialogForm(TComponent* owner) : TForm(owner) {}

void TvgColorDialogForm::SetColor(TvgColor color) {
  // OR-ing in 0xFF000000 sets the top byte, so a colour passed in without it still comes out
  // opaque, as the class promises.
  DesignPart<TvgColorPicker>(*this, u"huePicker").SetColor(color | 0xFF000000);
}

TvgColor TvgColorDialogForm::GetColor() const {
  return DesignPart<TvgColorQuad>(*this, u"colorQuad").LinkedColor() | 0xFF000000;
}

void TvgColorDialogForm::colorQuadChange(TObject*) {
  // Writing the hex text fires hexBoxChange, and that calls SetColor, which can fire this handler
  // again. The flag, held set by FlagGuard for this scope, cuts that loop short.
  if (m_updating) return;
  const FlagGuard updating(m_updating);
  DesignPart<TvgTextBox>(*this, u"hexBox").SetText(platform::Utf8ToUtf16(vgColorToStr(GetColor())));
}

void TvgColorDialogForm::hexBoxChange(TObject*) {
  if (m_updating) return;
  const FlagGuard updating(m_updating);
  SetColor(vgStrToColor(DesignPart<TvgTextBox>(*this, u"hexBox").GetText()));
}

namespace {

class TToolkitColorDialog final : public IvgColorDialog {
 public:
  TComponent* GetDialogComponent() override { return m_form.get(); }
  bool Execute(TvgColor& color, TvgPoint) override {
    m_form->SetColor(color);
    // Fills the hex box from the seeded colour before the form is shown.
    m_form->colorQuadChange(nullptr);
    if (m_form->ShowModal() != mrOk) return false;
    // Callers get the colour back with its top byte cleared, whatever GetColor set there.
    color = m_form->GetColor() & 0x00FFFFFF;
    return true;
  }

 private:
  // The form is built, and its layout read, once per dialog object; every Execute reuses it.
  std::unique_ptr<TvgColorDialogForm> m_form { [] {
    auto form = std::make_unique<TvgColorDialogForm>(nullptr);
    ReadDesignLayout(*form, u"TVGCOLORDIALOG");
    return form;
  }() };
};

}  // namespace

std::unique_ptr<IvgColorDialog> MakeToolkitColorDialog() { return std::make_unique<TToolkitColorDialog>(); }

}  // namespace scene
