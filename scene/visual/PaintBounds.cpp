#include "scene/visual/PaintBounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace scene {

namespace {

// A rectangle as four lanes of one register.
using TRectLanes = float __attribute__((vector_size(sizeof(TvgRect))));
using TRectLaneTest = int32_t __attribute__((vector_size(sizeof(TvgRect))));

// The edges of a dirty area that a rectangle must pass to miss it, right
// and bottom negated: each way of missing is then one lane of a single
// comparison, a few instructions and one branch a rectangle.
struct TDirtyLanes {
  TRectLanes Flip { 1, 1, -1, -1 };
  TRectLanes Beyond;
  explicit TDirtyLanes(const TvgRect& dirty) : Beyond { dirty.Right, dirty.Bottom, -dirty.Left, -dirty.Top } {}

  // Whether the rectangle misses the area (a value that is no number misses nothing).
  bool Missed(const TvgRect& r) const {
    TRectLanes lanes;
    std::memcpy(&lanes, &r, sizeof lanes);
    const TRectLaneTest beyond = lanes * Flip > Beyond;
    return beyond[0] | beyond[1] | beyond[2] | beyond[3];
  }
};

bool HasNaN(const TvgRect& r) {
  return std::isnan(r.Left) || std::isnan(r.Top) || std::isnan(r.Right) || std::isnan(r.Bottom);
}

}  // namespace

void TPaintBounds::Reset(size_t count) {
  m_count = count;
  m_rects.assign(count + (count + kBlock - 1) / kBlock, kAnywhere);
}

void TPaintBounds::Set(size_t index, const TvgRect& bounds) {
  m_rects[index] = bounds;
  UniteBlock(index / kBlock);
}

void TPaintBounds::Forget(size_t index) {
  m_rects[index] = kAnywhere;
  m_rects[m_count + index / kBlock] = kAnywhere;
}

// Edge by edge the union reaches at least as far as each entry, so a union
// that misses the dirty area means every entry misses it; an entry that is no
// number misses nothing, and neither may its block.
void TPaintBounds::UniteBlock(size_t block) {
  const auto first = m_rects.begin() + std::ptrdiff_t(block * kBlock);
  const auto last = m_rects.begin() + std::ptrdiff_t(std::min(m_count, (block + 1) * kBlock));
  TvgRect united = *first;
  for (auto entry = first; entry != last; ++entry) {
    if (HasNaN(*entry)) {
      united = kAnywhere;
      break;
    }
    united = { std::min(united.Left, entry->Left), std::min(united.Top, entry->Top),
               std::max(united.Right, entry->Right), std::max(united.Bottom, entry->Bottom) };
  }
  m_rects[m_count + block] = united;
}

size_t TPaintBounds::FirstMeeting(size_t from, const TvgRect& dirty) const {
  const TDirtyLanes area(dirty);
  size_t at = from;
  while (at < m_count) {
    if (at % kBlock == 0 && area.Missed(m_rects[m_count + at / kBlock])) {
      at += kBlock;
      continue;
    }
    if (!area.Missed(m_rects[at])) return at;
    ++at;
  }
  return m_count;
}

}  // namespace scene
