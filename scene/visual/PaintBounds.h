#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "scene/core/Geometry.h"

namespace scene {

// The paint walk's quick reject over the children of one object, by child
// index: an entry per child, and the union of each block of entries, so that
// the walk passes a block that lies away from a small repaint in one test.
class TPaintBounds {
 public:
  // An entry that no dirty area misses.
  static constexpr TvgRect kAnywhere { -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity() };

  size_t Size() const { return m_count; }
  void Clear() { Reset(0); }
  // This many entries, each anywhere.
  void Reset(size_t count);
  void Set(size_t index, const TvgRect& bounds);
  // The entry anywhere again, at once and without working out its block.
  void Forget(size_t index);
  // The first index from `from` on whose entry meets the dirty area (touching
  // counts), or Size().
  size_t FirstMeeting(size_t from, const TvgRect& dirty) const;

 private:
  static constexpr size_t kBlock = 16;
  void UniteBlock(size_t block);

  size_t m_count { 0 };
  // The entries, then the union of each block of them.
  std::vector<TvgRect> m_rects;
};

}  // namespace scene
