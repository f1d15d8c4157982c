#include "scene/forms/TTimer.h"

namespace scene {

void TTimer::DoOnTimer() {
  // A handler that lets the loop turn must not meet its own next tick.
  if (m_inHandler || !GetEnabled()) return;
  m_inHandler = true;
  try {
    TvgTimer::DoOnTimer();
  } catch (...) {
    m_inHandler = false;
    throw;
  }
  m_inHandler = false;
}

}  // namespace scene
