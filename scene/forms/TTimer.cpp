#include "scene/forms/TTimer.h"

#include "scene/core/FlagGuard.h"

namespace scene {

void TTimer::DoOnTimer() {
  // A handler that lets the loop turn must not meet its own next tick.
  if (m_inHandler || !GetEnabled()) return;
  const FlagGuard inHandler(m_inHandler);
  TvgTimer::DoOnTimer();
}

}  // namespace scene
