#pragma once

#include <vector>

#include "scene/forms/TForm.h"

namespace scene {
class TvgButton;
class TvgImage;
class TvgText;
}  // namespace scene

namespace installer {

// The installer's own modal message box: a yes/no question, an OK/Cancel
// warning with a bold detail line, or a notice. The answer is read afterwards
// from answeredYes.
class TFormMessage : public scene::TForm {
 public:
  using UnicodeString = platform::UnicodeString;

  explicit TFormMessage(scene::TComponent* owner);

  // After the layout is read: the button texts of the current language.
  void FormCreate();

  void AskYesNo(const UnicodeString& text, bool defaultYes);
  void AskOkCancelWithDetail(const UnicodeString& text, const UnicodeString& detail, bool defaultOk);
  void Inform(const UnicodeString& text);
  // A notice with an address below it on one line, in a box where it can be
  // selected and copied.
  void InformWithAddress(const UnicodeString& text, const UnicodeString& address);

  void ButtonYesClick(scene::TObject* sender);
  void ButtonNoClick(scene::TObject* sender);
  void ButtonOkClick(scene::TObject* sender);

  bool answeredYes { false };

 private:
  template <class T>
  T* Part(std::u16string_view name) const;
  void LabelButtons(int yesText, int noText);
  void Illustrate(std::u16string_view specimen);
  void ShowButtons(bool question);
  void ShowAddress(const UnicodeString& address);
  void Open(scene::TvgButton* focused);
  void FitToTexts();
  void Resize(int width, int height);

  // The size of the layout, the least the window takes.
  int m_designedWidth { 0 };
  int m_designedHeight { 0 };
  float m_designedDetailHeight { 0 };
  std::vector<float> m_designedButtonLefts;
};

// The one message window, once it is made (before that, notices take the
// system's message box).
extern TFormMessage* FormMessage;

}  // namespace installer
