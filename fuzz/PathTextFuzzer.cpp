#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "scene/core/TvgPathData.h"

namespace {

bool AllFinite(const scene::TvgPathData& path) {
  for (const scene::TvgPathPoint& record : path.Points())
    if (!std::isfinite(record.Point.X) || !std::isfinite(record.Point.Y)) return false;
  return true;
}

bool SameKinds(const scene::TvgPathData& a, const scene::TvgPathData& b) {
  if (a.Points().size() != b.Points().size()) return false;
  for (size_t i = 0; i < a.Points().size(); ++i)
    if (a.Points()[i].Kind != b.Points()[i].Kind) return false;
  return true;
}

}  // namespace

// Path text in, then everything that consumes a path; the written text must
// read back to the same records. The same bytes also go to the binary reader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  scene::TvgPathData path;
  path.SetPathString(text);
  scene::TvgPolygon polygon;
  path.FlattenToPolygon(polygon);
  path.GetBounds();
  if (AllFinite(path)) {
    scene::TvgPathData reread;
    reread.SetPathString(path.GetPathString());
    if (!SameKinds(path, reread)) __builtin_trap();
  }
  path.Flatten();

  scene::TvgPathData binary;
  platform::TMemoryStream stream(data, size);
  try {
    binary.ReadPathBinary(stream);
    binary.FlattenToPolygon(polygon);
    binary.GetPathString();
  } catch (const platform::EReadError&) {
  }
  return 0;
}
