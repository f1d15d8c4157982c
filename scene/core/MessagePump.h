#pragma once

#include <functional>

namespace scene {

// Long waits (AnimateFloatWait, StartTriggerAnimationWait) re-enter the
// application's message loop through this. The window layer installs it.
using TProcessMessages = std::function<void()>;
void SetProcessMessages(TProcessMessages pump);
// Processes pending messages and yields; false when no loop is installed, so
// a wait ends instead of spinning.
bool ProcessMessages();

}  // namespace scene
