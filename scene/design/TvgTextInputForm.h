#pragma once

#include "scene/forms/TForm.h"

namespace scene {

// The toolkit's one-line question (layout TVGTEXTINPUT): a prompt, a text
// box, OK and Cancel; Enter confirms, Esc cancels.
class TvgTextInputForm : public TForm {
 public:
  explicit TvgTextInputForm(TComponent* owner);

  void Prepare(const UnicodeString& caption, const UnicodeString& prompt, const UnicodeString& text);
  UnicodeString GetText() const;
};

}  // namespace scene
