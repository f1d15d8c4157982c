/*
 * Fills a question form whose layout was read beforehand and returns its text. Each Execute makes
 * a new form, reads the TVGTEXTINPUT layout, fills in caption, prompt and starting text, and shows
 * it modally. The text is copied back only when the form closes with mrOk.
 */
#include "scene/design/TvgTextInputForm.h"

#include "scene/controls/TvgLabel.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/design/DesignLayouts.h"
#include "scene/design/DesignPart.h"
#include "scene/design/TextInputDialog.h"
#include "scene/visual/TvgScene.h"

namespace scene {

TvgTextInputForm::TvgTextInputForm(TComponent* owner) : TForm(owner) {}

void TvgTextInputForm::Prepare(const UnicodeString& caption, const UnicodeString& prompt, const UnicodeString& text) {
  SetCaption(caption);
  DesignPart<TvgLabel>(*this, u"promptLabel").SetText(prompt);
  auto& box = DesignPart<TvgTextBox>(*this, u"textBox");
  box.SetText(text);
  // The text box gets the focus, so typing goes straight into it.
  GetScene()->SetActiveControl(&box);
}

UnicodeString TvgTextInputForm::GetText() const { return DesignPart<TvgTextBox>(*this, u"textBox").GetText(); }

namespace {

class TToolkitTextInputDialog final : public IvgTextInputDialog {
 public:
  bool Execute(const UnicodeString& caption, const UnicodeString& prompt, UnicodeString& text) override {
    auto form = std::make_unique<TvgTextInputForm>(nullptr);
    ReadDesignLayout(*form, u"TVGTEXTINPUT");
    form->Prepare(caption, prompt, text);
    // Any result other than mrOk leaves the caller's text untouched.
    if (form->ShowModal() != mrOk) return false;
    text = form->GetText();
    return true;
  }
};

}  // namespace

std::unique_ptr<IvgTextInputDialog> MakeToolkitTextInputDialog() { return std::make_unique<TToolkitTextInputDialog>(); }

}  // namespace scene
