/*
 * Lines the selected object up with its siblings during a drag and paints the design overlays over
 * the tree. SnapToGridLines compares the selected object's box with each sibling's box in the
 * parent's coordinates, moves it by the first matching offset and records that sibling as a guide;
 * SnapPointToGridLines uses those guides to pull a resize handle onto their edges.
 * AddUpdateRectsFromGridLines queues repaints both for the guide lines drawn last and for the ones
 * about to be drawn. PaintOverlays, run in each drawing pass, draws the selection frame and
 * handles, the dashed guide lines where edges or centres coincide exactly, and the label of the
 * object offered as a new parent.
 */
#include <algorithm>
#include <cmath>

#include "scene/drawing/CanvasStateGuard.h"
#include "scene/visual/SceneDesignEditor.h"
#include "scene/visual/TvgCustomScene.h"

// Design mode of the scene window: lining the selected object up with its
// siblings, and the overlays drawn over the tree (selection frame with its
// handles, guide lines, the label of the offered new parent).

namespace scene {

namespace {

constexpr TvgColor kFrameColor = 0xFF1072C5;
constexpr TvgColor kHandleColor = 0xFFFFFFFF;
constexpr TvgColor kHotHandleColor = 0xFFFF0000;
constexpr TvgColor kPlaceColor = 0xFF5B91DE;
// Two values closer than this line up.
constexpr float kSnapDistance = 2;
// A handle snaps onto a guide's edge closer than this.
constexpr float kHandleSnapDistance = 4;

// Rounds under the current rounding mode, which by default goes to the nearest whole number with
// ties to even.
float Rnd(float value) { return std::nearbyint(value); }

// An object's box in its parent's coordinates, as line snapping sees it.
struct TBox {
  // Position and size, in the parent's coordinates.
  float X, Y, W, H;
  explicit TBox(const TvgVisualObject& object)
      : X(object.GetPosition()->GetX()), Y(object.GetPosition()->GetY()), W(object.GetWidth()), H(object.GetHeight()) {}
  // Half the size is rounded first: W 15 at X 10 gives Rnd(7.5) = 8 under ties-to-even, so the
  // centre is 18.
  float CentreX() const { return Rnd(W / 2) + X; }
  float CentreY() const { return Rnd(H / 2) + Y; }
  // The three vertical lines a box offers for matching: left edge, right edge and centre.
  std::array<float, 3> Xs() const { return { X, X + W, CentreX() }; }
  std::array<float, 3> Ys() const { return { Y, Y + H, CentreY() }; }
};

// Strict: values 1.9 apart line up, values 2 apart do not.
bool Near(float a, float b) { return std::fabs(a - b) < kSnapDistance; }

// The first of the ten comparisons that lines s up with c, as the moves
// (dx, dy) that would make it exact; false when none applies.
bool LineUp(const TBox& c, const TBox& s, float& dx, float& dy) {
  // Centres are tried first, then edges, and only the first match counts, so one sibling moves s
  // on one axis at most. With c.X 100 and s.X 101.5, and no centre match, the left edges match and
  // dx is -1.5.
  dx = dy = 0;
  // dy puts s's rounded centre on c's: c.CentreY 50, s.H 20 and s.Y 41 give s.CentreY 51, which is
  // near, so dy = 50 - 10 - 41 = -1.
  if (Near(c.CentreY(), s.CentreY())) dy = c.CentreY() - Rnd(s.H / 2) - s.Y;
  else if (Near(c.CentreX(), s.CentreX())) dx = c.CentreX() - Rnd(s.W / 2) - s.X;
  else if (Near(c.X, s.X)) dx = c.X - s.X;
  else if (Near(c.Y, s.Y)) dy = c.Y - s.Y;
  else if (Near(c.X, s.X + s.W)) dx = c.X - s.W - s.X;
  else if (Near(c.Y, s.Y + s.H)) dy = c.Y - s.H - s.Y;
  else if (Near(c.X + c.W, s.X)) dx = c.X + c.W - s.X;
  else if (Near(c.Y + c.H, s.Y)) dy = c.Y + c.H - s.Y;
  else if (Near(c.X + c.W, s.X + s.W)) dx = c.X + c.W - s.W - s.X;
  else if (Near(c.Y + c.H, s.Y + s.H)) dy = c.Y + c.H - s.H - s.Y;
  else return false;
  return true;
}

}  // namespace

// ---- line snapping ----

void SceneDesignEditor::SnapToGridLines(bool snap) {
  TvgVisualObject* selected = m_selected.Get();
  // A parent is needed, since siblings are what the object lines up with.
  if (!m_snapToLines || !selected || !selected->GetParent()) return;
  TvgObject* parent = selected->GetParent();
  // Each sibling is compared with the selected box as already moved by earlier siblings, so a
  // later match can shift it again.
  for (int i = 0; i < parent->GetChildrenCount(); ++i) {
    TvgVisualObject* sibling = AsVisual(parent->GetChild(i));
    if (!sibling || sibling == selected) continue;
    float dx = 0, dy = 0;
    if (!LineUp(TBox(*sibling), TBox(*selected), dx, dy)) continue;
    // With snap false nothing moves, but the sibling is still recorded as a guide.
    if (snap && (dx != 0 || dy != 0)) {
      TvgPosition& position = *selected->GetPosition();
      position.SetPoint({ position.GetX() + dx, position.GetY() + dy });
      // The scene's pointer position shifts by the same jump as the object.
      m_scene.m_mousePos.X += dx;
      m_scene.m_mousePos.Y += dy;
    }
    // Guides stay listed for the rest of the drag, each only once.
    const bool listed = std::any_of(m_snapGuides.begin(), m_snapGuides.end(),
                                    [&](const TWeakRef<TvgVisualObject>& guide) { return guide.Get() == sibling; });
    if (!listed) m_snapGuides.emplace_back(sibling);
  }
  // Queues repaints for the old and the new guide lines.
  AddUpdateRectsFromGridLines();
}

TvgPoint SceneDesignEditor::SnapPointToGridLines(TvgPoint point) {
  TvgVisualObject* selected = m_selected.Get();
  if (!m_snapToLines || !selected) return point;
  TvgVisualObject* parent = selected->GetVisualParent();
  if (!parent) return point;
  // Collects guides without moving the object, so a resize does not shift its position.
  SnapToGridLines(false);
  if (m_snapGuides.empty()) return point;
  // The handle point converted into the parent's coordinates, where the guide boxes live.
  const TvgPoint q = parent->AbsoluteToLocal(selected->LocalToAbsolute(point));
  TvgPoint snapped = q;
  // Only guide edges, not centres, pull the handle, and only within 4 units; a later guide
  // overrides an earlier one on the same axis.
  for (const TvgVisualObject* guide : GetSnapGuides()) {
    const TBox g(*guide);
    for (float x : { g.X, g.X + g.W })
      if (std::fabs(q.X - x) < kHandleSnapDistance) snapped.X = x;
    for (float y : { g.Y, g.Y + g.H })
      if (std::fabs(q.Y - y) < kHandleSnapDistance) snapped.Y = y;
  }
  // Back into the selected object's coordinates for the resize.
  return selected->AbsoluteToLocal(parent->LocalToAbsolute(snapped));
}

void SceneDesignEditor::AddUpdateRectsFromGridLines() {
  // The lines drawn last go first, wherever the objects went since.
  std::vector<TvgRect> queued;
  // The old rects are taken out and queued first.
  queued.swap(m_guideRects);
  TvgVisualObject* selected = m_selected.Get();
  TvgVisualObject* parent = selected ? selected->GetVisualParent() : nullptr;
  // New lines are made only while a resizable object with a visual parent is dragged in design
  // mode; otherwise only the old areas are queued and m_guideRects stays empty.
  if (m_scene.GetDesignTime() && parent && !selected->GetDisableDesignResize() && DesignDragging()) {
    const TBox s(*selected);
    for (const TvgVisualObject* guide : GetSnapGuides()) {
      const TBox g(*guide);
      const float top = std::min(s.Y, g.Y), bottom = std::max(s.Y + s.H, g.Y + g.H);
      const float left = std::min(s.X, g.X), right = std::max(s.X + s.W, g.X + g.W);
      // Each guide gives twelve strips 2 units wide: the three x and three y lines of both boxes,
      // each spanning both boxes.
      for (const TBox* box : { &s, &g }) {
        for (float x : box->Xs()) m_guideRects.push_back(parent->LocalToAbsoluteBounds({ x - 1, top, x + 1, bottom }));
        for (float y : box->Ys()) m_guideRects.push_back(parent->LocalToAbsoluteBounds({ left, y - 1, right, y + 1 }));
      }
    }
  }
  queued.insert(queued.end(), m_guideRects.begin(), m_guideRects.end());
  std::vector<TvgRect> done;
  const std::vector<TvgRect>& pending = m_scene.m_updateRects;
  for (const TvgRect& r : queued) {
    // Skips rects already queued in this call or already pending in the scene.
    if (std::find(done.begin(), done.end(), r) != done.end()) continue;
    if (std::find(pending.begin(), pending.end(), r) != pending.end()) continue;
    done.push_back(r);
    m_scene.AddUpdateRect(r);
  }
}

// ---- overlays ----

bool SceneDesignEditor::ShowsDesignOverlays() const {
  const TvgVisualObject* selected = m_selected.Get();
  // Objects with design resize disabled get no frame, handles, guides or label.
  return m_scene.GetDesignTime() && selected && !selected->GetDisableDesignResize();
}

void SceneDesignEditor::PaintOverlays() {
  if (!ShowsDesignOverlays()) return;
  TvgVisualObject& selected = *m_selected.Get();
  TvgCanvas& canvas = *m_scene.GetCanvas();
  CanvasStateGuard state(canvas);
  canvas.SetStrokeThickness(1);
  canvas.GetStroke()->SetStyle(vgBrushSolid);
  canvas.GetFill()->SetStyle(vgBrushSolid);
  PaintSelectionFrame(selected);
  // Guides are drawn only during a drag and only for an object with a visual parent, whose
  // coordinates they use.
  if (DesignDragging() && !m_snapGuides.empty() && selected.GetVisualParent()) PaintSnapGuides(selected);
  if (TvgVisualObject* place = m_designPlaceObject.Get()) PaintPlaceLabel(*place);
}

void SceneDesignEditor::PaintSelectionFrame(TvgVisualObject& selected) {
  TvgCanvas& canvas = *m_scene.GetCanvas();
  const float w = selected.GetWidth();
  const float h = selected.GetHeight();
  // Drawn in the object's own coordinates, so the frame and handles turn and scale with it.
  canvas.SetMatrix(selected.GetAbsoluteMatrix());
  canvas.GetStroke()->SetSolidColor(kFrameColor);
  canvas.SetStrokeDash(vgDashDash);
  // Inset by half a unit so that a 1-unit stroke stays inside the object's box.
  canvas.DrawRect({ 0.5f, 0.5f, w - 0.5f, h - 0.5f }, 0, 0, AllCorners, 1);
  canvas.SetStrokeDash(vgDashSolid);
  // A stem from the top centre up to -7, the bottom of the rotation handle's circle.
  canvas.DrawLine({ w / 2, 0 }, { w / 2, -7 }, 1);
  const auto handle = [&](TDesignHandle which, bool round) {
    const TvgRect spot = DesignHandleRect(which, w, h);
    // The rotation handle's spot is its circle.
    canvas.GetFill()->SetSolidColor(m_designHover[size_t(which)] ? kHotHandleColor : kHandleColor);
    if (round) {
      canvas.FillEllipse(spot, 1);
      canvas.DrawEllipse(spot, 1);
    } else {
      canvas.FillRect(spot, 0, 0, AllCorners, 1);
      canvas.DrawRect(spot, 0, 0, AllCorners, 1);
    }
  };
  handle(dhRotate, true);
  // Corners are drawn round, like the rotation handle.
  for (TDesignHandle corner : { dhTopLeft, dhTopRight, dhBottomLeft, dhBottomRight }) handle(corner, true);
  // Edge-centre handles appear only on sides longer than 12, where they do not overlap the corner
  // squares.
  if (w > 12) {
    handle(dhTopCenter, false);
    handle(dhBottomCenter, false);
  }
  if (h > 12) {
    handle(dhLeftCenter, false);
    handle(dhRightCenter, false);
  }
}

void SceneDesignEditor::PaintSnapGuides(TvgVisualObject& selected) {
  TvgCanvas& canvas = *m_scene.GetCanvas();
  // The boxes are in the parent's coordinates, so the parent's matrix is set.
  canvas.SetMatrix(selected.GetVisualParent()->GetAbsoluteMatrix());
  canvas.GetStroke()->SetSolidColor(kFrameColor);
  canvas.SetStrokeDash(vgDashDash);
  const TBox s(selected);
  for (const TvgVisualObject* guide : GetSnapGuides()) {
    const TBox g(*guide);
    const float top = std::min(s.Y, g.Y), bottom = std::max(s.Y + s.H, g.Y + g.H);
    const float left = std::min(s.X, g.X), right = std::max(s.X + s.W, g.X + g.W);
    // A line is drawn only where a coordinate of one box equals one of the other exactly, which
    // snapping makes true; it spans both boxes and is offset by half a unit.
    for (float sx : s.Xs())
      for (float gx : g.Xs())
        if (sx == gx) canvas.DrawLine({ sx + 0.5f, top }, { sx + 0.5f, bottom }, 1);
    for (float sy : s.Ys())
      for (float gy : g.Ys())
        if (sy == gy) canvas.DrawLine({ left, sy + 0.5f }, { right, sy + 0.5f }, 1);
  }
  canvas.SetStrokeDash(vgDashSolid);
}

void SceneDesignEditor::PaintPlaceLabel(TvgVisualObject& place) {
  TvgCanvas& canvas = *m_scene.GetCanvas();
  // The absolute rect needs no object transform.
  canvas.SetMatrix(IdentityMatrix);
  const TvgRect r = place.GetAbsoluteRect();
  canvas.GetStroke()->SetSolidColor(kPlaceColor);
  canvas.DrawRect(r, 0, 0, AllCorners, 1);
  // A label 160 wide and 19 high that sits just above the object's top edge.
  const TvgRect label { r.Left, r.Top - 19, r.Left + 160, r.Top };
  canvas.GetFill()->SetSolidColor(kPlaceColor);
  canvas.FillRect(label, 0, 0, AllCorners, 1);
  const UnicodeString& name = place.GetName();
  // Unnamed objects are labelled by their class name.
  const UnicodeString shown = name.empty() ? place.ClassName() : name;
  canvas.GetFill()->SetSolidColor(0xFFFFFFFF);
  canvas.GetFont()->SetFamily(u"Tahoma");
  canvas.GetFont()->SetSize(9);
  canvas.GetFont()->SetStyle(vgFontRegular);
  const TvgRect text { label.Left + 2, label.Top + 2, label.Right - 2, label.Bottom - 2 };
  canvas.FillText(text, text, u"ALT-drag to place into [" + shown + u"]", false, 1, vgTextAlignNear, vgTextAlignCenter);
}

}  // namespace scene
