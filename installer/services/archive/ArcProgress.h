#pragma once

#include <cstdint>

namespace installer::archive {

// How far an extraction is, 0 to 1: 0.65 for the entries offered, 0.35 for the
// bytes written. A term whose total is 0 counts 0, or 1 once complete.
double ExtractedFraction(int64_t currentEntry, int64_t entryCount, int64_t bytesDone, int64_t totalBytes,
                         bool complete);

}  // namespace installer::archive
