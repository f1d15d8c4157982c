#pragma once

#include <filesystem>
#include <string>

#include "scene/drawing/TvgBitmap.h"

namespace testing_support {

// Compares a picture with the reference PNG of that name kept beside the
// tests. A channel may differ by `tolerance` levels; up to `allowedPixels`
// pixels may differ by more. On a mismatch the picture and an image of the
// differences (red where they differ, grey where they agree) are written to
// the temporary folder and named in the returned message; an empty message
// means a match. With DBI_UPDATE_REFERENCES=1 the picture becomes the reference
// and the comparison fails all the same, so that a run which rewrites the
// references never passes: compare in a second run.
std::string CompareWithReference(scene::TvgBitmap& picture, const std::string& name, int tolerance,
                                 int allowedPixels = 0);
// The same with the references kept in folder.
std::string CompareWithReference(scene::TvgBitmap& picture, const std::filesystem::path& folder,
                                 const std::string& name, int tolerance, int allowedPixels = 0);

}  // namespace testing_support
