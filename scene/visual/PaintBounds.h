#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "scene/core/Geometry.h"

namespace scene {

class TvgVisualObject;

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

// What an object keeps of its children's bounds; made when first needed, as
// only objects with children need it and a list holds its rows by the
// thousand.
struct TChildBounds {
  // Children whose update rectangles may differ from what the object's
  // cached union counted of them.
  std::vector<TvgVisualObject*> ChangedChildRects;
  // The paint walk's quick reject, by child index: the update rectangle of a
  // leaf child whose matrix and rectangle have not changed since it was last
  // looked at, else a rectangle that meets everything. A child's change
  // resets its own entry; a change of the list, all of them.
  TPaintBounds PaintBounds;
  uint32_t PaintBoundsRevision { 0 };
  // GetChildrenRect as last worked out.
  TvgRect ChildrenRect;
};

}  // namespace scene
