/*
 * Tracks which of a parent's children form a run of rows whose positions never decrease along one
 * axis, so that painting and hit testing halve over that run instead of visiting every row. Rows
 * come from a layout pass (Begin, Add per row, End) or as kept tops handed over whole by Keep.
 * Kept tops are then followed by AppendKept and ResizeKept until ShowKept marks them known. Each
 * step records the parent's children revision, which every query checks. A single non-row
 * insertion or move shifts the run instead of dropping it.
 */
#include "scene/controls/ItemRows.h"

#include <algorithm>

#include "scene/core/IvgScene.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

void TItemRows::Begin(bool horizontal) {
  m_known = false;
  m_inOrder = true;
  m_horizontal = horizontal;
  m_begin = m_end = 0;
  m_extent = 0;
  m_keptParent = nullptr;
  m_tops.clear();
  // Kept tops are released, and with m_keptParent null PositionOf reads positions from the
  // children.
  m_tops.shrink_to_fit();
}

void TItemRows::Keep(const TvgObject& parent, std::vector<float> tops, float extent, bool allItems) {
  m_known = false;
  // Kept rows are vertical, so Range compares the area's Top and Bottom with the tops.
  m_horizontal = false;
  m_keptParent = &parent;
  m_tops = std::move(tops);
  m_extent = extent;
  m_keptAllItems = allItems;
  m_revision = parent.GetChildrenRevision();
}

bool TItemRows::KeptInStep(const TvgObject* parent) const {
  return parent && parent == m_keptParent && parent->GetChildrenRevision() == m_revision;
}

bool TItemRows::AppendKept(const TvgObject& parent, float extent, bool item) {
  // Only the one change right after the kept revision is followed. E.g. tops {0,20,45} kept at
  // revision 7: a child added makes revision 8, and a 15-high row pushes 60.
  if (&parent != m_keptParent || parent.GetChildrenRevision() != m_revision + 1) return false;
  m_tops.push_back(KeptHeight() + extent);
  m_extent = std::max(m_extent, extent);
  m_keptAllItems = m_keptAllItems && item;
  m_revision = parent.GetChildrenRevision();
  // Shown rows stay shown: the layout that follows places the new one.
  if (m_known) ShowKept(parent);
  return true;
}

void TItemRows::ResizeKept(int index, float extent) {
  // Tops hold one entry more than the children, so the last resizable index is size-2. E.g. tops
  // {0,20,45} with row 0 now 30: by is 10, and the tops become {0,30,55}.
  if (index < 0 || size_t(index) + 1 >= m_tops.size()) return;
  const float by = extent - (m_tops[size_t(index) + 1] - m_tops[size_t(index)]);
  if (by == 0) return;
  for (size_t i = size_t(index) + 1; i < m_tops.size(); ++i) m_tops[i] += by;
  // The extent only grows, so the margins in Range still cover every row after one shrinks.
  m_extent = std::max(m_extent, extent);
}

void TItemRows::ShowKept(const TvgObject& parent) {
  m_begin = 0;
  m_end = int(m_tops.size()) - 1;
  m_known = KeptInStep(&parent) && m_keptAllItems && m_end > 0;
}

void TItemRows::Add(int childIndex, float position, float extent) {
  // The first Add opens the run. Each later Add must be the next child, at a position no smaller
  // than the last. E.g. Add(3,…), Add(4,…), Add(6,…): 6 differs from m_end 5, so the run is out of
  // order.
  if (m_end == m_begin) {
    m_begin = childIndex;
  } else if (childIndex != m_end || position < m_lastPosition) {
    m_inOrder = false;
  }
  m_end = childIndex + 1;
  m_lastPosition = position;
  m_extent = std::max(m_extent, extent);
}

void TItemRows::End(const TvgObject& parent) {
  m_known = m_inOrder && m_end > m_begin;
  m_revision = parent.GetChildrenRevision();
}

bool TItemRows::KnownBeforeLastChange(const TvgObject& parent) const {
  // Exactly one children change has happened since the revision was recorded.
  return m_known && parent.GetChildrenRevision() == m_revision + 1;
}

bool TItemRows::Shift(int index, int by) {
  // A removal before the run, or an insertion at or before its start, moves the whole run. A
  // change at or after m_end leaves it alone, and one inside breaks it. E.g. run [3,8): an
  // insertion at 3 gives [4,9), while a removal at 3 answers false.
  if (by < 0 ? index < m_begin : index <= m_begin) {
    m_begin += by;
    m_end += by;
    return true;
  }
  return index >= m_end;
}

void TItemRows::OtherChildAdded(const TvgObject& parent, int index) {
  if (!KnownBeforeLastChange(parent)) return;
  m_known = Shift(index, 1);
  m_revision = parent.GetChildrenRevision();
}

void TItemRows::ChildMoved(const TvgObject& parent, int from, int to) {
  if (!KnownBeforeLastChange(parent)) return;
  // A move is a removal at from, then an insertion at to, and both must keep the run.
  m_known = Shift(from, -1) && Shift(to, 1);
  m_revision = parent.GetChildrenRevision();
}

float TItemRows::PositionOf(TvgVisualObject& parent, int index) const {
  if (m_keptParent) return m_tops[size_t(index)];
  TvgVisualObject* row = AsVisual(parent.GetChild(index));
  const TvgPoint p = row->GetPositionPoint();
  return m_horizontal ? p.X : p.Y;
}

// Rows before the first one found end a row's room above the area; the row
// just before it may hold rows of its own (a tree's branch) that reach in.
// The margins leave room for what a row paints beyond its cell.
bool TItemRows::Range(TvgVisualObject& parent, const TvgRect& area, int& first, int& last) const {
  // Gives up when the rows are not known, the children changed since, or the run reaches past the
  // current children.
  if (!m_known || parent.GetChildrenRevision() != m_revision || m_end > parent.GetChildrenCount()) return false;
  const float low = (m_horizontal ? area.Left : area.Top) - 2 * m_extent;
  // E.g. area 100..200 with extent 20 searches from 60 to 220.
  const float high = (m_horizontal ? area.Right : area.Bottom) + m_extent;
  // Relies on positions never decreasing, and returns m_end when no row lies beyond limit.
  const auto firstAbove = [&](float limit) {
    int lo = m_begin, hi = m_end;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (PositionOf(parent, mid) > limit) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  };
  // E.g. positions i*20 from child 0: low 60 finds child 4, so first is 3, and high 220 finds 12,
  // so rows [3,12) are used.
  first = std::max(m_begin, firstAbove(low) - 1);
  last = std::max(first, firstAbove(high));
  // The placer runs before any of these rows is painted or asked for a point.
  if (m_place) m_place(first, last);
  return true;
}

bool TItemRows::Paint(TvgVisualObject& parent, const TvgRect& area,
                      const std::function<void(int, bool)>& paintChild) const {
  int first = 0, last = 0;
  if (!Range(parent, area, first, last)) return false;
  const uint32_t revision = parent.GetChildrenRevision();
  // A handler that changes the children while they are painted ends the
  // short cut: the rest are painted one by one as usual.
  int next = 0;
  // Stops early when the revision changes, leaving next at the first child not yet painted.
  const auto paintUpTo = [&](int end, bool rows) {
    for (; next < end && next < parent.GetChildrenCount(); ++next) {
      if (parent.GetChildrenRevision() != revision) return false;
      paintChild(next, rows);
    }
    return true;
  };
  // The children before the run, then the rows in range, then the children after the run. After an
  // early stop, the last loop paints every remaining child with row false.
  if (paintUpTo(m_begin, false)) {
    next = first;
    if (paintUpTo(last, true)) next = m_end;
  }
  for (; next < parent.GetChildrenCount(); ++next) paintChild(next, false);
  return true;
}

std::optional<TvgVisualObject*> TItemRows::ObjectByPoint(TvgVisualObject& parent, TvgPoint point,
                                                         const std::function<TvgVisualObject*(int)>& ask) const {
  int first = 0, last = 0;
  if (!Range(parent, { point.X, point.Y, point.X, point.Y }, first, last)) return std::nullopt;
  TvgVisualObject* found = nullptr;
  const auto askDownTo = [&](int from, int to) {
    // Walks down from from-1 to to, so later children are asked first, and the first non-null
    // answer ends the search.
    for (int i = from - 1; i >= to && !found; --i) found = ask(i);
  };
  askDownTo(parent.GetChildrenCount(), m_end);
  if (!found) askDownTo(last, first);
  if (!found) askDownTo(m_begin, 0);
  return found;
}

void TItemRows::AskByPoint(TvgVisualObject& parent, TvgPoint absolute, const std::function<bool(int)>& ask) const {
  const auto askFrom = [&](int from, int to) {
    for (int i = from; i < to; ++i)
      if (ask(i)) return true;
    return false;
  };
  int first = 0, last = 0;
  // Without a usable matrix the point cannot be made local, so every child is asked.
  bool known = parent.HasUsableMatrix();
  if (known) {
    const TvgPoint point = parent.AbsoluteToLocal(absolute);
    known = Range(parent, { point.X, point.Y, point.X, point.Y }, first, last);
  }
  if (!known) askFrom(0, parent.GetChildrenCount());
  else if (!askFrom(0, m_begin) && !askFrom(first, last)) askFrom(m_end, parent.GetChildrenCount());
}

bool RepaintedArea(TvgVisualObject& object, TvgRect& area) {
  IvgScene* scene = object.GetScene();
  // False means the caller paints everything.
  if (!scene || scene->GetDesignTime() || object.GetInPaintTo() || !object.HasUsableMatrix()) return false;
  const int count = scene->GetUpdateRectsCount();
  if (count == 0) return false;
  TvgRect dirty = scene->GetUpdateRect(0);
  // The update rects are united in absolute coordinates. The union's four corners are then mapped
  // to local coordinates and normalized into one rect, which also covers a rotated object.
  for (int i = 1; i < count; ++i) dirty = vgUnionRect(dirty, scene->GetUpdateRect(i));
  const TvgPoint corners[4] = { object.AbsoluteToLocal({ dirty.Left, dirty.Top }),
                                object.AbsoluteToLocal({ dirty.Right, dirty.Top }),
                                object.AbsoluteToLocal({ dirty.Right, dirty.Bottom }),
                                object.AbsoluteToLocal({ dirty.Left, dirty.Bottom }) };
  area = vgNormalizeRect(corners);
  return true;
}

}  // namespace scene
