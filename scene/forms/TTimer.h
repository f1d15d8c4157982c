#pragma once

#include "scene/core/TvgTimer.h"

namespace scene {

// The framework's timer that forms declare in their layouts. A handler still
// running when the next tick comes is not entered again; disabling the timer
// drops a tick that is due.
class TTimer : public TvgTimer {
 public:
  using TvgTimer::TvgTimer;

 protected:
  void DoOnTimer() override;

 private:
  bool m_inHandler { false };
};

}  // namespace scene
