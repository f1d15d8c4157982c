/*
 * Keeps key positions in 0..1 and finds the pair of keys around a time.
 */
#include "scene/animation/TvgKeys.h"

#include <algorithm>
#include <cmath>

namespace scene {

// NaN becomes 0, 1.5 becomes 1 and -0.2 becomes 0.
void TvgKey::SetKey(float value) { m_key = std::isnan(value) ? 0 : std::clamp(value, 0.0f, 1.0f); }

bool TvgKeys::FindKeys(float time, TvgKey*& key1, TvgKey*& key2) const {
  for (int i = 0; i + 1 < GetCount(); ++i) {
    TvgKey* first = GetKey(i);
    TvgKey* second = GetKey(i + 1);
    // A time equal to a shared key matches the earlier pair. A descending pair encloses no time
    // unless both of its keys are equal.
    if (first->GetKey() <= time && time <= second->GetKey()) {
      key1 = first;
      key2 = second;
      return true;
    }
  }
  return false;
}

}  // namespace scene
