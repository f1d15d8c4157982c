/*
 * Fills one modal window per kind of message (texts, picture, buttons, address box), grows it to
 * fit the texts, and shows it; the click handlers set answeredYes and close it. FormCreate must
 * run first, because it records the designed size, detail height and button positions that Resize
 * and FitToTexts work from. Every message method sets its texts before Open, since FitToTexts
 * measures them. Part throws when a named object is missing or is of another type.
 */
#include "installer/wizard/MessageForm.h"

#include <algorithm>
#include <cmath>

#include "installer/services/TGeneralMod.h"
#include "scene/controls/TvgButton.h"
#include "scene/controls/TvgTextBox.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/forms/TApplication.h"
#include "scene/shapes/TvgImage.h"
#include "scene/shapes/TvgText.h"
#include "scene/visual/TvgScene.h"

namespace installer {

TFormMessage* FormMessage = nullptr;

namespace {

// FormCreate stores the button lefts in this order and Resize reads them back by the same index,
// so the two stay aligned only while this array is unchanged.
constexpr const char16_t* kButtons[] = { u"ButtonYes", u"ButtonNo", u"ButtonOk" };

// The height a text needs at the width of its box, wrapped as it is drawn.
float NeededHeight(scene::TvgText& text) {
  scene::TvgCanvas* canvas = text.GetCanvas();
  // A hidden or empty text needs no height, so FitToTexts keeps a hidden detail at its designed
  // height.
  if (!canvas || !text.GetVisible() || text.GetText().empty()) return 0;
  canvas->GetFont()->Assign(text.GetFont());
  // The near-unbounded height keeps the measuring from being clipped; MeasureText writes the
  // wrapped extent back into measured.
  scene::TvgRect measured { 0, 0, text.GetWidth(), 1e6F };
  canvas->MeasureText(measured, measured, text.GetText(), text.GetWordWrap(), scene::vgTextAlignNear,
                      scene::vgTextAlignNear);
  return measured.Bottom - measured.Top;
}

}  // namespace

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
  // Captured before any Resize, so that every later fit starts again from the layout's own size
  // rather than from the last message's size.
  m_designedWidth = GetClientWidth();
  m_designedHeight = GetClientHeight();
  m_designedDetailHeight = Part<scene::TvgText>(u"SecondText")->GetHeight();
  for (const char16_t* name : kButtons)
    m_designedButtonLefts.push_back(Part<scene::TvgButton>(name)->GetPosition()->GetX());
}

void TFormMessage::Resize(int width, int height) {
  SetClientWidth(width);
  SetClientHeight(height);
  scene::TvgScene* scene = GetScene();
  // The window keeps its size as its least: each text sets it anew.
  scene->SetMinSize(width, height);
  scene->SetBounds(scene->GetLeft(), scene->GetTop(), width, height);
  // The buttons keep their distance from the right edge.
  for (size_t i = 0; i < std::size(kButtons); ++i)
    Part<scene::TvgButton>(kButtons[i])->GetPosition()->SetX(m_designedButtonLefts[i] + float(width - m_designedWidth));
}

// Texts longer than the layout was made for (a database name of 255
// letters, say) make the window taller, then wider, as far as the screen goes.
void TFormMessage::FitToTexts() {
  // Before FormCreate there are no designed values to scale from, so nothing is fitted.
  if (m_designedButtonLefts.empty()) return;
  auto* message = Part<scene::TvgText>(u"TextMessage");
  auto* detail = Part<scene::TvgText>(u"SecondText");
  // With no application the screen counts as the designed size, so widest equals the designed
  // width and the first pass returns.
  platform::IntRect screen = platform::IntRect::OfSize(0, 0, m_designedWidth, m_designedHeight);
  if (scene::TApplication* application = scene::Application()) screen = application->System().ScreenBounds();
  const int widest = std::max(m_designedWidth, screen.Width());
  const int tallest = std::max(m_designedHeight, screen.Height());
  // Each pass widens by half the designed width, capped at widest: a designed width of 400 and a
  // screen of 1000 try 400, 600, 800 and 1000.
  for (int width = m_designedWidth;; width = std::min(widest, width + m_designedWidth / 2)) {
    // The height is reset each pass so that the texts are measured at this width, not at the last
    // pass's height.
    Resize(width, m_designedHeight);
    // The detail may grow but never shrinks below its designed height.
    detail->SetHeight(std::max(m_designedDetailHeight, std::ceil(NeededHeight(*detail))));
    const float missing = NeededHeight(*message) - message->GetHeight();
    // A shortfall adds to the height and a surplus adds nothing: needing 130 in a 100-high box
    // with a designed height of 200 gives 230.
    const int height = m_designedHeight + std::max(0, int(std::ceil(missing)));
    // The loop stops once the height fits the screen, or when no wider step is left; the height is
    // then capped at the screen.
    if (height <= tallest || width == widest) {
      Resize(width, std::min(height, tallest));
      return;
    }
  }
}

void TFormMessage::LabelButtons(int yesText, int noText) {
  Part<scene::TvgButton>(u"ButtonOk")->SetText(UiText(155));
  Part<scene::TvgButton>(u"ButtonYes")->SetText(UiText(yesText));
  Part<scene::TvgButton>(u"ButtonNo")->SetText(UiText(noText));
}

void TFormMessage::Illustrate(std::u16string_view specimen) {
  auto* illustration = Part<scene::TvgImage>(u"ImageIllustration");
  // The picture is copied from a specimen image in the same layout, so each kind of message shows
  // its own picture.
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
  FitToTexts();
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
  // Reset before showing, so that any close other than the Yes button leaves the answer false.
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
  // OK is the Yes button relabelled, so answeredYes being true means OK was chosen.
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
