#pragma once

#include "scene/core/TEvent.h"
#include "scene/core/TWeakRef.h"
#include "scene/core/TvgTimer.h"

namespace scene {

// The one-second window of a list's type-ahead: typed letters build a search
// text until a second passes without a key.
class TTypeAheadTimer {
 public:
  // Starts the second again; the timer is made on first use, owned by owner.
  void Restart(TComponent* owner, const TNotifyEvent& onExpired);
  void Stop();

 private:
  TWeakRef<TvgTimer> m_timer;
};

}  // namespace scene
