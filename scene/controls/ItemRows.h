#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "scene/core/Colors.h"
#include "scene/core/Geometry.h"

namespace scene {

class TvgObject;
class TvgVisualObject;

// The fill behind a selected row of a list or a tree.
constexpr TvgColor kRowSelectionColor = 0x802A8ADF;
// Points a hair left of or above a row still belong to it.
constexpr float kRowEdgeTolerance = 1E-40f;

// Where the rows of a list or tree lie among a parent's children, as the
// last layout left them: a run of consecutive children whose positions
// never decrease along one axis. Painting then finds the rows that meet the
// repainted area by halving, instead of asking every row, so that a long
// list costs what its shown rows cost.
class TItemRows {
 public:
  // The layout reports the rows in child order: the child's index, its
  // position along the axis and the room its row takes.
  void Begin(bool horizontal);
  void Add(int childIndex, float position, float extent);
  void End(const TvgObject& parent);
  // Kept rows: every child of parent a row of its own (of no height when it
  // is no item), which the layout places only when shown or asked for (see
  // SetPlacer). Child i goes from top i to top i + 1 of tops (one more than
  // the children), the highest extent high. The tops follow a row added
  // last and a row resized, so that no layout reads every row again; the
  // rows are known for painting once a layout shows them (ShowKept), while
  // they all are items.
  void Keep(const TvgObject& parent, std::vector<float> tops, float extent, bool allItems);
  // A child joined parent last just now, extent high: false, keeping none,
  // when the tops were not in step before.
  bool AppendKept(const TvgObject& parent, float extent, bool item);
  // The row of child index is extent high now.
  void ResizeKept(int index, float extent);
  void ShowKept(const TvgObject& parent);
  bool KeptInStep(const TvgObject* parent) const;
  bool KeptShown() const { return m_keptParent && m_known; }
  float KeptTop(int index) const { return m_tops[size_t(index)]; }
  float KeptHeight() const { return m_tops.empty() ? 0 : m_tops.back(); }
  // Called with the child indexes [first, last) of the rows that are about
  // to be painted or asked for a point, before they are.
  void SetPlacer(std::function<void(int, int)> place) { m_place = std::move(place); }
  // Parent's children changed by one step just now: a child that is no row
  // joined at index, or a child moved. When that is all that changed since
  // the layout, the rows stay known where they went (a style put before
  // them), else they are known no longer.
  void OtherChildAdded(const TvgObject& parent, int index);
  void ChildMoved(const TvgObject& parent, int from, int to);

  // Paints parent's children through paintChild(index, row): every child
  // that is no row, and the rows that can meet area (parent's coordinates),
  // with row true. False, painting nothing, when the rows are not known as
  // they are now.
  bool Paint(TvgVisualObject& parent, const TvgRect& area, const std::function<void(int, bool)>& paintChild) const;
  // The deepest object under point (parent's coordinates) as ask(index)
  // answers for parent's children, from the last child to the first: every
  // child that is no row, and the rows that can hold the point. Nothing,
  // asking none, when the rows are not known as they are now.
  std::optional<TvgVisualObject*> ObjectByPoint(TvgVisualObject& parent, TvgPoint point,
                                                const std::function<TvgVisualObject*(int)>& ask) const;
  // Asks parent's children in child order until ask(index) answers true:
  // while the rows are known as they are now, only every child that is no
  // row and the rows that can hold the absolute point; else every child.
  void AskByPoint(TvgVisualObject& parent, TvgPoint absolute, const std::function<bool(int)>& ask) const;
  // The child indexes [first, last) of the rows that can meet area; false
  // when the rows are not known as they are now.
  bool Range(TvgVisualObject& parent, const TvgRect& area, int& first, int& last) const;

 private:
  float PositionOf(TvgVisualObject& parent, int index) const;
  // Whether the rows were known up to the one change parent made just now.
  bool KnownBeforeLastChange(const TvgObject& parent) const;
  // Moves the rows' indexes for a child taken out at index (-1) or put in
  // at index (+1); false when that breaks the run.
  bool Shift(int index, int by);

  int m_begin { 0 };
  int m_end { 0 };
  bool m_horizontal { false };
  float m_extent { 0 };
  uint32_t m_revision { 0 };
  bool m_known { false };
  // While the layout reports: whether the rows still qualify.
  bool m_inOrder { false };
  float m_lastPosition { 0 };
  // Kept rows: the parent they follow, their tops, whether all are items.
  const TvgObject* m_keptParent { nullptr };
  std::vector<float> m_tops;
  bool m_keptAllItems { false };
  std::function<void(int, int)> m_place;
};

// The area the scene repaints now, in object's coordinates; false when all
// of it must be painted (design time, painting into a picture).
bool RepaintedArea(TvgVisualObject& object, TvgRect& area);

}  // namespace scene
