/*
 * Realign lays out the visual children inside the margins by their Align. One pass runs per align
 * a child has, in kPassOrder; each pass sorts that align's children by the edge they dock to and
 * places them one by one, shrinking a shared area rectangle. Docked aligns use up edges, client
 * fills what remains, centre aligns centre in it, vaScale scales by the ratio of new to last size,
 * and corner anchors move by the size change. Fit aligns scale into the margins instead. A placed
 * child whose size changed is realigned in turn. SetLastSize runs after the passes, so the
 * size-change aligns measure against the size from the previous Realign.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/core/IvgScene.h"
#include "scene/visual/AlignGuard.h"
#include "scene/visual/TvgVisualObject.h"

// The layout engine: Realign places the visual children by their Align.

namespace scene {

namespace {

// The order of the placement passes.
constexpr TvgAlign kPassOrder[] = {
  vaMostTop, vaMostBottom, vaMostLeft, vaMostRight, vaTop,        vaBottom,      vaLeft,       vaRight,
  vaClient,  vaHorizontal, vaVertical, vaContents,  vaCenter,     vaHorzCenter,  vaVertCenter, vaScale,
  vaFit,     vaFitLeft,    vaFitRight, vaTopRight,  vaBottomLeft, vaBottomRight,
};

// Realign notes the aligns its children have as bits of one word.
static_assert(vaFitRight < 32);

// The range depends on the enum order; vaTopLeft is in it but in no pass, so such a child keeps
// its place.
bool IsCornerAnchor(TvgAlign a) { return a >= vaTopLeft && a <= vaBottomRight; }

bool TakesOwnWidth(TvgAlign a) {
  // These aligns keep the child's own outer width instead of the area's width.
  return IsCornerAnchor(a) || a == vaLeft || a == vaRight || a == vaMostLeft || a == vaMostRight || a == vaVertical;
}

bool TakesOwnHeight(TvgAlign a) {
  return IsCornerAnchor(a) || a == vaTop || a == vaBottom || a == vaMostTop || a == vaMostBottom || a == vaHorizontal;
}

// A NaN or infinite size, or one strictly between -2 and 2 such as 1.5, stops any layout.
bool IsDegenerate(float size) { return !std::isfinite(size) || (size > -2 && size < 2); }

}  // namespace

void TvgVisualObject::Realign() {
  if (IsDestroying()) return;
  if (IsDegenerate(m_width) || IsDegenerate(m_height) || m_alignDisabled) return;
  // While loading, only the last size is recorded, so the first Realign afterwards measures its
  // change from the loaded size.
  if (IsLoading()) {
    SetLastSize(m_width, m_height);
    return;
  }
  // A pass walks all children: only the passes of aligns some child has run
  // (a tree row with thousands of rows below it aligns just its style), and
  // none when no child has an align (a list's content of thousands of rows).
  if (m_alignedChildren == 0) return;
  uint32_t aligns = 0;
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(GetChild(i)); child && child->m_align != vaNone)
      aligns |= uint32_t(1) << child->m_align;
  if (aligns == 0) return;
  {
    AlignGuard guard(*this);
    // The area starts inside the margins, and each pass shrinks it for the passes that follow.
    TvgRect area = InsideMargins();
    for (TvgAlign align : kPassOrder)
      if (aligns & (uint32_t(1) << align)) AlignPass(align, area);
  }
  // A size change since the last Realign marks the effect bitmap stale.
  if (m_width != m_lastWidth || m_height != m_lastHeight) m_effectBitmapStale = true;
  SetLastSize(m_width, m_height);
  Repaint();
}

void TvgVisualObject::AlignPass(TvgAlign align, TvgRect& area) {
  const bool design = IsDesignTime();
  std::vector<TvgVisualObject*> children;
  for (int i = 0; i < GetChildrenCount(); ++i) {
    TvgVisualObject* child = AsVisual(GetChild(i));
    // At design time hidden children are collected and sorted too, but PlaceChild skips them.
    if (child && child->m_align == align && (child->m_visible || design)) children.push_back(child);
  }
  if (children.empty()) return;
  // The sort key is the edge nearest the side the child docks to.
  const auto key = [align](TvgVisualObject* c) -> float {
    const TvgPoint p = c->GetPositionPoint();
    switch (align) {
      case vaTop:
      case vaMostTop: return p.Y;
      case vaLeft:
      case vaMostLeft: return p.X;
      case vaRight:
      case vaMostRight: return p.X + c->m_width;
      case vaBottom:
      case vaMostBottom: return p.Y + c->m_height;
      default: return 0;
    }
  };
  switch (align) {
    case vaTop:
    case vaMostTop:
    case vaLeft:
    case vaMostLeft:
      std::stable_sort(children.begin(), children.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
      break;
    case vaRight:
    case vaMostRight:
    case vaBottom:
    case vaMostBottom:
      // Largest first; among equal edges the later child goes first.
      std::reverse(children.begin(), children.end());
      // After the reverse, the stable descending sort keeps equal edges in reversed order: vaRight
      // children A then B with the same right edge are placed B first, outermost.
      std::stable_sort(children.begin(), children.end(), [&](auto* a, auto* b) { return key(a) > key(b); });
      break;
    default: break;
  }
  const TWeakRef<TvgVisualObject> self(this);
  for (TvgVisualObject* child : children) {
    PlaceChild(*child, align, area);
    // Stops if a child's realign freed this object.
    if (!self) return;
  }
}

void TvgVisualObject::PlaceChild(TvgVisualObject& child, TvgAlign align, TvgRect& area) {
  if (!child.m_visible) return;
  const TvgRect pad = child.GetPaddingRect();
  const TvgPoint pos = child.GetPositionPoint();
  // Outer sizes include the child's padding.
  const float outerWidth = child.m_width + pad.Left + pad.Right;
  const float outerHeight = child.m_height + pad.Top + pad.Bottom;
  float sw = area.Right - area.Left;
  float sh = area.Bottom - area.Top;
  float sx = area.Left;
  float sy = area.Top;
  // When earlier children have used up more than the area, the child's own outer size is used
  // instead.
  if (sw < 0 || TakesOwnWidth(align)) sw = outerWidth;
  if (sh < 0 || TakesOwnHeight(align)) sh = outerHeight;
  // vaVertical keeps the child's x and its own width while spanning the area's height;
  // vaHorizontal does the same crosswise.
  if (align == vaVertical) sx = pos.X - pad.Left;
  if (align == vaHorizontal) sy = pos.Y - pad.Top;

  switch (align) {
    // Anchors move by the size change: a width of 200 that was 150 moves a child at x 120 to 170.
    case vaTopRight: child.GetPosition()->SetX(pos.X + m_width - m_lastWidth); return;
    case vaBottomLeft: child.GetPosition()->SetY(pos.Y + m_height - m_lastHeight); return;
    case vaBottomRight:
      child.GetPosition()->SetPoint({ pos.X + m_width - m_lastWidth, pos.Y + m_height - m_lastHeight });
      return;
    case vaTop:
    // Docking uses up the edge by the child's outer size.
    case vaMostTop: area.Top += sh; break;
    case vaLeft:
    case vaMostLeft: area.Left += sw; break;
    case vaRight:
    case vaMostRight:
      area.Right -= sw;
      // A right-docked child sits at the new right edge of the area.
      sx = area.Right;
      break;
    case vaBottom:
    case vaMostBottom:
      area.Bottom -= sh;
      sy = area.Bottom;
      break;
    case vaContents:
      // vaContents fills the whole object inset by its padding, ignoring margins and the area.
      child.StorePositionQuietly({ pad.Left, pad.Top });
      child.StoreSize(m_width - pad.Left - pad.Right, m_height - pad.Top - pad.Bottom);
      child.MatrixChanged();
      child.Realign();
      return;
    case vaCenter:
      // For example, sw 101 and outer width 50 give an offset of 25.5, truncated to 25.
      sx = area.Left + std::trunc((sw - outerWidth) / 2);
      sw = outerWidth;
      sy = area.Top + std::trunc((sh - outerHeight) / 2);
      sh = outerHeight;
      break;
    case vaHorzCenter:
      sx = area.Left + std::trunc((sw - outerWidth) / 2);
      sw = outerWidth;
      break;
    case vaVertCenter:
      sy = area.Top + std::trunc((sh - outerHeight) / 2);
      sh = outerHeight;
      break;
    case vaScale:
      // Skipped when any size is not positive, which avoids dividing by zero.
      if (m_lastWidth > 0 && m_lastHeight > 0 && m_width > 0 && m_height > 0) {
        const float rx = m_width / m_lastWidth;
        const float ry = m_height / m_lastHeight;
        // With a last width of 100 and a width now of 150, a child at x 20 with width 40 becomes x
        // 30 with width 60.
        child.StorePositionQuietly({ pos.X * rx, pos.Y * ry });
        child.StoreSize(child.m_width * rx, child.m_height * ry);
        child.MatrixChanged();
        child.Realign();
      }
      return;
    case vaFit:
    case vaFitLeft:
    case vaFitRight: PlaceFit(child, align); return;
    default: break;
  }

  child.StorePositionQuietly({ sx + pad.Left, sy + pad.Top });
  const float width = sw - pad.Left - pad.Right;
  const float height = sh - pad.Top - pad.Bottom;
  // The child is realigned only when its size actually changed.
  if (width != child.m_width || height != child.m_height) {
    child.StoreSize(width, height);
    child.Realign();
  }
  child.MatrixChanged();

  // The child's own layout may have changed its size: give back or take the difference.
  const float newOuterWidth = child.m_width + pad.Left + pad.Right;
  const float newOuterHeight = child.m_height + pad.Top + pad.Bottom;
  // If the child's own realign changed its size, the difference goes back to the area: for vaTop,
  // sh 30 and a new outer height of 25 move area.Top back by 5. Only vaTop, vaLeft, vaRight,
  // vaBottom and vaClient are adjusted.
  if (newOuterWidth == sw && newOuterHeight == sh) return;
  switch (align) {
    case vaTop: area.Top -= sh - newOuterHeight; break;
    case vaLeft: area.Left -= sw - newOuterWidth; break;
    case vaRight: area.Right += sw - newOuterWidth; break;
    case vaBottom: area.Bottom += sh - newOuterHeight; break;
    case vaClient:
      area.Right += sw - newOuterWidth;
      area.Bottom += sh - newOuterHeight;
      break;
    default: break;
  }
}

void TvgVisualObject::PlaceFit(TvgVisualObject& child, TvgAlign align) {
  const TvgRect area = InsideMargins();
  // With no room inside the margins, the child is left as it is.
  if (!(area.Right - area.Left > 0 && area.Bottom - area.Top > 0)) return;
  const TvgRect pad = child.GetPaddingRect();
  const TvgPoint pos = child.GetPositionPoint();
  TvgRect outer { pos.X - pad.Left, pos.Y - pad.Top, pos.X + child.m_width + pad.Right,
                  pos.Y + child.m_height + pad.Bottom };
  // A child of no size cannot be scaled to fit: it stays where it is.
  if (!(outer.Right - outer.Left > 0 && outer.Bottom - outer.Top > 0)) return;
  const float ratio = vgFitRect(outer, area);
  // A ratio that is zero, negative, NaN or infinite leaves the child untouched.
  if (!(ratio > 0) || !std::isfinite(ratio)) return;
  if (ratio < 1) {
    // Only when the ratio is below 1 are the coordinates divided by it and the rectangle centred
    // in the area with vgRectCenter.
    outer = { outer.Left / ratio, outer.Top / ratio, outer.Right / ratio, outer.Bottom / ratio };
    vgRectCenter(outer, area);
  }
  // vaFitLeft and vaFitRight slide the result sideways to the area's left or right edge, keeping
  // its vertical place.
  if (align == vaFitLeft) vgOffsetRect(outer, area.Left - outer.Left, 0);
  if (align == vaFitRight) vgOffsetRect(outer, area.Right - outer.Right, 0);
  // The padding is taken back off to give the child's own position and size.
  child.StorePositionQuietly({ outer.Left + pad.Left, outer.Top + pad.Top });
  child.StoreSize(outer.Right - outer.Left - pad.Left - pad.Right, outer.Bottom - outer.Top - pad.Top - pad.Bottom);
  child.MatrixChanged();
  child.Realign();
}

}  // namespace scene
