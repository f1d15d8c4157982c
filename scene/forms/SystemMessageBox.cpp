#include "scene/forms/SystemMessageBox.h"

#include <cstdio>
#include <memory>

#include "scene/forms/TApplication.h"
#include "scene/forms/TForm.h"
#include "scene/shapes/TvgText.h"

namespace scene {

void ShowSystemMessageBox(const platform::UnicodeString& caption, const platform::UnicodeString& text) {
  TApplication* application = Application();
  if (!application) {
    std::fprintf(stderr, "%s: %s\n", platform::Utf16ToUtf8(caption).c_str(), platform::Utf16ToUtf8(text).c_str());
    return;
  }
  // Drawn with the toolkit's default style: a bar that moves the window, the
  // warning sign, the text and one button.
  auto form = std::make_unique<TForm>(nullptr);
  ReadLinkedLayout(*form, kSystemMessageBoxLayout);
  form->SetCaption(caption);
  if (auto* captionText = dynamic_cast<TvgText*>(form->FindComponent(u"CaptionText"))) captionText->SetText(caption);
  if (auto* messageText = dynamic_cast<TvgText*>(form->FindComponent(u"MessageText"))) messageText->SetText(text);
  form->ShowModal();
}

}  // namespace scene
