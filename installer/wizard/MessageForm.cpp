#include "installer/wizard/MessageForm.h"

#include "installer/services/TGeneralMod.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/forms/TApplication.h"
#include "scene/shapes/TvgImage.h"
#include "scene/shapes/TvgText.h"
#include "scene/visual/TvgScene.h"

namespace installer {

TFormMessage* FormMessage = nullptr;

TFormMessage::TFormMessage(scene::TComponent* owner) : TForm(owner) {}

template <class T>
T* TFormMessage::Part(std::u16string_view name) const {
  T* found = dynamic_cast<T*>(FindComponent(name));
  if (!found) throw platform::Exception("the message window has no " + platform::Utf16ToUtf8(name));
  return found;
}

void TFormMessage::FormCreate() {
  answeredYes = false;
  LabelButtons(153, 154);
  Part<scene::TvgText>(u"TextLogoCatalogue")->SetText(UiText(317));
  // The window manager names the window as it names the wizard.
  if (scene::TApplication* application = scene::Application()) SetCaption(application->GetTitle());
}

void TFormMessage::LabelButtons(int yesText, int noText) {
  Part<scene::TvgButton>(u"ButtonOk")->SetText(UiText(155));
  Part<scene::TvgButton>(u"ButtonYes")->SetText(UiText(yesText));
  Part<scene::TvgButton>(u"ButtonNo")->SetText(UiText(noText));
}

void TFormMessage::Illustrate(std::u16string_view specimen) {
  auto* illustration = Part<scene::TvgImage>(u"ImageIllustration");
  illustration->GetBitmap()->Assign(Part<scene::TvgImage>(specimen)->GetBitmap());
  illustration->SetVisible(true);
}

void TFormMessage::ShowButtons(bool question) {
  Part<scene::TvgButton>(u"ButtonOk")->SetVisible(!question);
  Part<scene::TvgButton>(u"ButtonYes")->SetVisible(question);
  Part<scene::TvgButton>(u"ButtonNo")->SetVisible(question);
}

void TFormMessage::ShowAddress(const UnicodeString& address) {
  auto* box = Part<scene::TvgTextBox>(u"AddressBox");
  box->SetText(address);
  box->SetVisible(!address.empty());
}

void TFormMessage::Open(scene::TvgButton* focused) {
  GetScene()->SetActiveControl(focused);
  ShowModal();
}

void TFormMessage::AskYesNo(const UnicodeString& text, bool defaultYes) {
  LabelButtons(153, 154);
  Illustrate(u"ImageSpecimenQuestion");
  Part<scene::TvgText>(u"TextMessage")->SetText(text);
  ShowButtons(true);
  Part<scene::TvgText>(u"SecondText")->SetVisible(false);
  ShowAddress({});
  answeredYes = false;
  Open(Part<scene::TvgButton>(defaultYes ? u"ButtonYes" : u"ButtonNo"));
}

void TFormMessage::AskOkCancelWithDetail(const UnicodeString& text, const UnicodeString& detail, bool defaultOk) {
  LabelButtons(155, 22);
  Illustrate(u"ImageSpecimenWarning");
  Part<scene::TvgText>(u"TextMessage")->SetText(text);
  auto* second = Part<scene::TvgText>(u"SecondText");
  second->SetText(detail);
  second->SetVisible(true);
  ShowAddress({});
  ShowButtons(true);
  answeredYes = false;
  Open(Part<scene::TvgButton>(defaultOk ? u"ButtonYes" : u"ButtonNo"));
}

void TFormMessage::Inform(const UnicodeString& text) { InformWithAddress(text, {}); }

void TFormMessage::InformWithAddress(const UnicodeString& text, const UnicodeString& address) {
  LabelButtons(153, 154);
  Illustrate(u"ImageSpecimenWarning");
  Part<scene::TvgText>(u"TextMessage")->SetText(text);
  ShowButtons(false);
  Part<scene::TvgText>(u"SecondText")->SetVisible(false);
  ShowAddress(address);
  Open(Part<scene::TvgButton>(u"ButtonOk"));
}

void TFormMessage::ButtonYesClick(scene::TObject*) {
  answeredYes = true;
  Close();
}

void TFormMessage::ButtonNoClick(scene::TObject*) { Close(); }

void TFormMessage::ButtonOkClick(scene::TObject*) { Close(); }

}  // namespace installer
