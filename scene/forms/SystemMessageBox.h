#pragma once

#include "platform/base/UnicodeText.h"

namespace scene {

// The notice's layout, which programs carry in toolkit_resources.
inline constexpr char16_t kSystemMessageBoxLayout[] = u"SYSTEMMESSAGEBOX";

// The system's notice with an OK button, for messages that come before the
// program's own windows exist. Modal to every form of the application; with no
// application object (no display) the notice goes to standard error.
void ShowSystemMessageBox(const platform::UnicodeString& caption, const platform::UnicodeString& text);

}  // namespace scene
