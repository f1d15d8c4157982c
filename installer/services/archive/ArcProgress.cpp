/*
 * Combines entry progress and byte progress into one fraction. Share computes each term and falls
 * back on the complete flag when a total is zero or negative.
 */
#include "installer/services/archive/ArcProgress.h"

#include <algorithm>

namespace installer::archive {

namespace {

double Share(int64_t done, int64_t total, bool complete) {
  if (total <= 0) return complete ? 1.0 : 0.0;
  return std::clamp(double(done) / double(total), 0.0, 1.0);
}

}  // namespace

double ExtractedFraction(int64_t currentEntry, int64_t entryCount, int64_t bytesDone, int64_t totalBytes,
                         bool complete) {
  const double fraction =
      0.65 * Share(currentEntry, entryCount, complete) + 0.35 * Share(bytesDone, totalBytes, complete);
  return std::clamp(fraction, 0.0, 1.0);
}

}  // namespace installer::archive
