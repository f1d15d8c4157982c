#pragma once

#include <memory>

#include "platform/base/UnicodeText.h"

namespace scene {

// Asks the user for one line of text.
class IvgTextInputDialog {
 public:
  virtual ~IvgTextInputDialog() = default;
  // Shows caption, prompt and text; true with the edited text in text when confirmed.
  virtual bool Execute(const platform::UnicodeString& caption, const platform::UnicodeString& prompt,
                       platform::UnicodeString& text) = 0;
};

std::unique_ptr<IvgTextInputDialog> MakeToolkitTextInputDialog();

}  // namespace scene
