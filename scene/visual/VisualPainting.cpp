#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/base/Numbers.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/IvgScene.h"
#include "scene/drawing/CanvasStateGuard.h"
#include "scene/drawing/NarrowedPicture.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/visual/TvgDesigner.h"
#include "scene/visual/TvgVisualObject.h"
#include "scene/visual/UpdateHold.h"

// Painting and hit testing of visual objects: update rectangles, the paint
// walk over the children, effects, PaintTo, ObjectByPoint and the caret.

namespace scene {

namespace {

constexpr TvgColor kDragOverFrame = 0xB2F58220;
constexpr TvgColor kDesignerSelectionFrame = 0xB200CC5A;
// An effect picture larger than this is not made (a huge scale or rectangle).
constexpr int64_t kMaxEffectPixels = int64_t(1) << 24;

TvgRect Inflated(TvgRect r, float dx, float dy) { return vgInflateRect(r, dx, dy); }

// An axis of a picture `full` pixels long in which the object lies from `at`
// for `length` pixels and changes only within `band` pixels of its ends; the
// effect's result is alike where the picture is alike `reach` pixels around.
// nullopt when narrowing saves too little to pay.
std::optional<TNarrowAxis> NarrowAxis(int full, float at, float length, float band, int reach) {
  constexpr int kLeastSaved = 32;
  TNarrowAxis axis;
  axis.Full = full;
  axis.Head = int(std::ceil(at + band)) + reach + 1;
  axis.Tail = full - int(std::floor(at + length - band)) + reach + 1;
  if (axis.Head < 0 || axis.Tail < 0 || axis.Kept() + kLeastSaved > full) return std::nullopt;
  return axis;
}

// Widens a narrowed picture to its full size.
void WidenPicture(TvgBitmap& narrow, const TNarrowAxis& x, const TNarrowAxis& y, TvgBitmap& full) {
  const uint32_t* from = narrow.ReadBits();
  uint32_t* to = full.GetBits();
  if (!from || !to) return;
  for (int row = 0; row < y.Full; ++row) {
    const uint32_t* source = from + size_t(y.Source(row)) * size_t(x.Kept());
    uint32_t* target = to + size_t(row) * size_t(x.Full);
    std::copy_n(source, x.Head, target);
    std::fill_n(target + x.Head, x.Full - x.Head - x.Tail, source[x.Head]);
    std::copy_n(source + x.Head + 1, x.Tail, target + x.Full - x.Tail);
  }
}

TvgRect Intersection(const TvgRect& a, const TvgRect& b) {
  TvgRect result;
  vgIntersectRect(result, a, b);
  return result;
}

// vgIntersectRect's test (touching counts), inline for the walk over every child.
inline bool Meets(const TvgRect& a, const TvgRect& b) {
  return !(a.Left > b.Right || a.Right < b.Left || a.Top > b.Bottom || a.Bottom < b.Top);
}

// Meets' opposite without a branch per edge: the walk over many children
// takes the same way for almost all of them.
inline bool Misses(const TvgRect& a, const TvgRect& b) {
  return (a.Left > b.Right) | (a.Right < b.Left) | (a.Top > b.Bottom) | (a.Bottom < b.Top);
}

// Past this many changed children a parent works its union out afresh.
constexpr size_t kMaxChangedChildRects = 8;

bool IsFiniteRect(const TvgRect& r) {
  return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom);
}

// Whether a part of a union lies on one of its edges (or cannot be told).
bool HoldsEdge(const TvgRect& united, const TvgRect& part) {
  return !IsFiniteRect(united) || !IsFiniteRect(part) || part.Left <= united.Left || part.Top <= united.Top ||
         part.Right >= united.Right || part.Bottom >= united.Bottom;
}

// The union of some parts, with one part changed from `was` to `now`. An
// edge the old part did not reach is held by another part and stays unless
// the new one goes beyond it; an edge it reached moves with the new part
// when that reaches at least as far. When the new part gives up an edge the
// old one held, the other parts decide: false, and the union is unchanged.
bool ReplacePart(TvgRect& united, const TvgRect& was, const TvgRect& now) {
  if (!IsFiniteRect(united) || !IsFiniteRect(was) || !IsFiniteRect(now)) return false;
  if ((was.Left <= united.Left && now.Left > was.Left) || (was.Top <= united.Top && now.Top > was.Top) ||
      (was.Right >= united.Right && now.Right < was.Right) || (was.Bottom >= united.Bottom && now.Bottom < was.Bottom))
    return false;
  united = vgUnionRect(united, now);
  return true;
}

}  // namespace

// ---- repainting ----

void TvgVisualObject::Repaint() {
  const bool design = IsDesignTime();
  if (!m_visible && !design) return;
  IvgScene* scene = GetScene();
  if (!scene || scene->GetDisableUpdate()) return;
  if (design && m_designHide) return;
  // With the whole scene due, a rectangle adds nothing. One still to be
  // worked out is worked out all the same: the paint asks for it next, and
  // there its children, catching up with a scroll, would repaint into a
  // second pass.
  const bool whollyDue = scene->IsWhollyDue();
  if (whollyDue && HasCurrentUpdateRect()) return;
  if (!design && !CheckParentVisible()) return;
  const TvgRect rect = GetUpdateRect();
  if (!whollyDue) scene->AddUpdateRect(rect);
}

bool TvgVisualObject::HasCurrentUpdateRect() {
  CatchUpWithParent();
  return !m_updateRectStale && !HasChangedChildRects();
}

// Always walks the children: a child's own change marks this object stale
// without its other children, so being stale says nothing about them.
void TvgVisualObject::RecalcUpdateRect() {
  MarkUpdateRectStale();
  if (m_defersChildren) {
    // The children change when they catch up: none of them is passed over before.
    if (m_childBounds) m_childBounds->PaintBounds.Clear();
    ++m_moves;
    return;
  }
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(GetChild(i))) child->RecalcUpdateRect();
}

void TvgVisualObject::MarkUpdateRectStale() {
  ForgetPaintBounds();
  m_updateRectStale = true;
  if (m_childBounds) m_childBounds->ChangedChildRects.clear();
  NoteChangeInAncestors();
}

void TvgVisualObject::NoteChangeInAncestors() {
  TvgVisualObject* changed = this;
  for (TvgVisualObject* parent = GetVisualParent(); parent && parent->NoteChildRectChange(*changed);
       parent = parent->GetVisualParent())
    changed = parent;
}

bool TvgVisualObject::NoteChildRectChange(TvgVisualObject& child) {
  if (m_updateRectStale || m_clipChildren) return false;
  std::vector<TvgVisualObject*>& changed = ChildBounds().ChangedChildRects;
  if (std::find(changed.begin(), changed.end(), &child) != changed.end()) return false;
  if (changed.size() >= kMaxChangedChildRects) {
    MarkUpdateRectStale();
    return false;
  }
  changed.push_back(&child);
  return true;
}

void TvgVisualObject::ChildRectLeaves(TvgVisualObject& child) {
  ForgetChildrenRect();
  if (m_childBounds) std::erase(m_childBounds->ChangedChildRects, &child);
  if (m_updateRectStale || m_clipChildren) return;
  if (HoldsEdge(m_updateRect, child.m_countedByParent)) MarkUpdateRectStale();
}

bool TvgVisualObject::TakeInChangedChildRects() {
  TvgRect united = m_updateRect;
  for (TvgVisualObject* child : std::exchange(ChildBounds().ChangedChildRects, {})) {
    const TvgRect now = child->GetUpdateRect();
    if (!ReplacePart(united, child->m_countedByParent, now)) return false;
    child->m_countedByParent = now;
  }
  m_updateRect = united;
  return true;
}

TvgRect TvgVisualObject::GetUpdateRect() {
  CatchUpWithParent();
  if (!m_updateRectStale && !HasChangedChildRects()) return m_updateRect;
  IvgScene* scene = GetScene();
  // Without a scene, with its updates held or while loading, the rectangle
  // is the object's own: worked out each time, never kept, so that it does
  // not outlive the state it was made in.
  if (!scene || scene->GetDisableUpdate() || IsLoading()) return GetAbsoluteRect();
  if (!m_updateRectStale && TakeInChangedChildRects()) return m_updateRect;
  // Children that take in this object's moves mark it stale: they do so
  // before the union is worked out, or the union just made would be thrown
  // away and a long branch walked again at each ask.
  if (m_defersChildren && !m_clipChildren)
    for (int i = 0; i < GetChildrenCount(); ++i)
      if (TvgVisualObject* child = AsVisual(GetChild(i))) child->CatchUpWithParent();
  m_updateRectStale = false;
  if (m_childBounds) m_childBounds->ChangedChildRects.clear();
  TvgRect r = GetAbsoluteRect();
  for (TvgVisualObject* ancestor = GetVisualParent(); ancestor; ancestor = ancestor->GetVisualParent())
    if (ancestor->m_clipChildren) r = Intersection(r, ancestor->GetUpdateRect());
  if (m_canFocused && m_isFocused) r = Inflated(r, 5, 5);
  if (scene->GetSelected() == this) {
    r = Inflated(r, 4, 4);
    r.Top -= 13;
  }
  if (scene->GetDesignPlaceObject() == this) {
    r = Inflated(r, 1, 1);
    r.Top -= 20;
    if (r.Right - r.Left < 160) r.Right = r.Left + 160;
  }
  if (!m_clipChildren && HasEffect()) {
    r = vgUnionRect(r, LocalToAbsoluteBounds(GetEffectsRect()));
  }
  if (!m_clipChildren) UniteChildUpdateRects(r);
  m_updateRect = r;
  return r;
}

void TvgVisualObject::UniteChildUpdateRects(TvgRect& united) {
  for (int i = 0; i < GetChildrenCount(); ++i) UniteChildUpdateRect(i, united);
}

void TvgVisualObject::UniteChildUpdateRect(int index, TvgRect& united) {
  TvgVisualObject* child = AsVisual(GetChild(index));
  if (!child) return;
  child->m_countedByParent = child->GetUpdateRect();
  united = vgUnionRect(united, child->m_countedByParent);
}

// Kept, so that a small repaint beside a parent of many children does not
// walk them all: every change that could move it marks it stale.
// A leaf keeps none: its own rectangle is as quick to work out.
TvgRect TvgVisualObject::GetChildrenRect() {
  CatchUpWithParent();
  if (!m_childrenRectStale && m_childBounds && GetChildrenCount() != 0) return m_childBounds->ChildrenRect;
  TvgRect r = GetAbsoluteRect();
  if (!m_clipChildren)
    for (int i = 0; i < GetChildrenCount(); ++i) {
      TvgVisualObject* child = AsVisual(GetChild(i));
      if (child && child->m_visible) r = vgUnionRect(r, child->GetChildrenRect());
    }
  if (GetChildrenCount() != 0) ChildBounds().ChildrenRect = r;
  m_childrenRectStale = false;
  return r;
}

TChildBounds& TvgVisualObject::ChildBounds() {
  if (!m_childBounds) m_childBounds = std::make_unique<TChildBounds>();
  return *m_childBounds;
}

// An ancestor that clips takes in none of its children; above a stale one,
// every ancestor that took this object in is stale already.
void TvgVisualObject::ForgetChildrenRect() {
  m_childrenRectStale = true;
  for (TvgVisualObject* ancestor = GetVisualParent();
       ancestor && !ancestor->m_clipChildren && !ancestor->m_childrenRectStale; ancestor = ancestor->GetVisualParent())
    ancestor->m_childrenRectStale = true;
}

TvgRect TvgVisualObject::GetEffectsRect() {
  TvgRect r = GetLocalRect();
  const TvgRect local = r;
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (IvgEffect* effect = GetChild(i)->AsEffect(); effect && effect->GetEnabled())
      r = vgUnionRect(r, effect->GetRect(local));
  return r;
}

TvgCanvas* TvgVisualObject::GetCanvas() {
  if (m_extras && m_extras->TempCanvas) return m_extras->TempCanvas;
  IvgScene* scene = GetScene();
  return scene ? scene->GetCanvas() : nullptr;
}

void TvgVisualObject::SetTempCanvas(TvgCanvas* canvas) {
  if (canvas || m_extras) OwnExtras().TempCanvas = canvas;
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(GetChild(i))) child->SetTempCanvas(canvas);
}

void TvgVisualObject::SetInPaintTo(bool value) {
  m_inPaintTo = value;
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(GetChild(i))) child->SetInPaintTo(value);
}

TvgVisualObject* TvgVisualObject::HasClipParent() {
  if (m_clipParentChildren <= 0) return nullptr;
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(GetChild(i)); child && child->m_clipParent) return child;
  return nullptr;
}

bool MayPaintInside(TvgObject* object, const TvgRect& area) {
  TvgVisualObject* visual = AsVisual(object);
  TvgRect overlap;
  return visual && visual->GetVisible() && vgIntersectRect(overlap, visual->GetUpdateRect(), area);
}

bool PaintsOwnBeforeChildren(TvgVisualObject& object) {
  return !object.GetOnPaint() && !object.HasAfterPaintEffect() && !object.HasDisablePaintEffect() &&
         !object.GetIsDragOver();
}

// ---- the paint walk ----

bool TvgVisualObject::ChildNeedsPainting(TvgVisualObject& child) {
  IvgScene* scene = GetScene();
  if (scene->GetDesignTime() || m_inPaintTo) return true;
  const auto meetsDirty = [scene](const TvgRect& area) {
    const int count = scene->GetUpdateRectsCount();
    for (int i = 0; i < count; ++i)
      if (Meets(area, scene->GetUpdateRect(i))) return true;
    return false;
  };
  // The union with the children's rectangle meets whatever the update
  // rectangle meets. A child without children covers no more than its update
  // rectangle: the rest of it lies outside a clipping ancestor, where nothing
  // can show.
  const TvgRect updateRect = child.GetUpdateRect();
  if (meetsDirty(updateRect)) return true;
  return child.GetChildrenCount() != 0 && meetsDirty(vgUnionRect(updateRect, child.GetChildrenRect()));
}

// A hidden child, or a leaf with current matrix and rectangle that misses
// the union of the dirty rectangles, would be passed over by PaintChildAt
// too: the same decision, without its calls.
bool TvgVisualObject::MissesDirtyArea(TvgObject* object, const TvgRect& dirty) {
  TvgVisualObject* child = AsVisual(object);
  return child && (!child->m_visible || Misses(PaintBoundsOf(child), dirty));
}

TvgRect TvgVisualObject::PaintBoundsOf(TvgObject* object) {
  TvgVisualObject* child = AsVisual(object);
  if (!child || child->m_absoluteMatrixStale || child->GetChildrenCount() != 0 || child->IsLoading())
    return TPaintBounds::kAnywhere;
  return child->GetUpdateRect();
}

void TvgVisualObject::ForgetPaintBounds() {
  ForgetChildrenRect();
  TvgVisualObject* parent = GetVisualParent();
  if (!parent || !parent->m_childBounds || m_paintBoundsSlot < 0) return;
  TPaintBounds& bounds = parent->m_childBounds->PaintBounds;
  if (size_t(m_paintBoundsSlot) < bounds.Size() && parent->GetChild(m_paintBoundsSlot) == this)
    bounds.Forget(size_t(m_paintBoundsSlot));
}

void TvgVisualObject::PaintChildren() {
  IvgScene* scene = GetScene();
  if (!scene || GetChildrenCount() == 0 || !GetCanvas()) return;
  // Outside design time and PaintTo, most children of a large parent lie
  // away from a small repaint: they are passed over on their entry in the
  // paint bounds, which the walk keeps.
  std::optional<TvgRect> dirty;
  if (const int count = scene->GetUpdateRectsCount();
      count > 0 && !m_inPaintTo && !scene->GetDesignTime() && !scene->GetDisableUpdate()) {
    dirty = scene->GetUpdateRect(0);
    for (int i = 1; i < count; ++i) dirty = vgUnionRect(*dirty, scene->GetUpdateRect(i));
  }
  const uint32_t revision = GetChildrenRevision();
  TChildBounds& bounds = ChildBounds();
  if (dirty && (bounds.PaintBoundsRevision != revision || bounds.PaintBounds.Size() != size_t(GetChildrenCount()))) {
    bounds.PaintBounds.Reset(size_t(GetChildrenCount()));
    bounds.PaintBoundsRevision = revision;
  }
  const auto remember = [&bounds](TvgObject* child, int index) {
    bounds.PaintBounds.Set(size_t(index), PaintBoundsOf(child));
    if (TvgVisualObject* visual = AsVisual(child)) visual->m_paintBoundsSlot = index;
  };
  // Children are read by index: a paint handler may change the list.
  for (int i = 0; i < GetChildrenCount(); ++i) {
    const bool kept = dirty && GetChildrenRevision() == revision;
    if (kept) {
      i = int(bounds.PaintBounds.FirstMeeting(size_t(i), *dirty));
      if (i == GetChildrenCount()) break;
    }
    TvgObject* child = GetChild(i);
    if (dirty && MissesDirtyArea(child, *dirty)) {
      if (kept) remember(child, i);
      continue;
    }
    PaintChildAt(i);
    if (kept && GetChildrenRevision() == revision) remember(child, i);
  }
}

void TvgVisualObject::PaintChildAt(int index, bool found) {
  IvgScene* scene = GetScene();
  TvgCanvas* canvas = GetCanvas();
  TvgVisualObject* child = AsVisual(GetChild(index));
  if (!scene || !canvas || !child) return;
  const bool design = scene->GetDesignTime();
  if (!(child->m_visible || (design && !child->m_locked))) return;
  if (design && child->m_designHide) return;
  if (!found && m_clipChildren && !vgIntersectRect(child->GetUpdateRect(), GetUpdateRect())) return;
  // A child squashed to nothing (or with a broken matrix) has nothing to show.
  if (!child->HasUsableMatrix()) return;
  if (!found && !ChildNeedsPainting(*child)) return;
  PaintChild(*child);
  if (child->HasAfterPaintEffect()) {
    canvas->SetMatrix(child->GetAbsoluteMatrix());
    child->ApplyEffect();
  }
}

// The designer's own selection (beyond the scene's) gets a dashed outline.
void TvgVisualObject::PaintDesignerSelection(TvgVisualObject& child) {
  IvgScene* scene = GetScene();
  if (!vgDesigner || !scene || !GetOwner() || scene->GetSelected() == &child) return;
  if (!vgDesigner->IsSelected(scene->GetOwner(), &child)) return;
  TvgCanvas& canvas = *GetCanvas();
  CanvasStateGuard outline(canvas);
  canvas.SetMatrix(child.GetAbsoluteMatrix());
  canvas.GetStroke()->SetStyle(vgBrushSolid);
  canvas.GetStroke()->SetSolidColor(kDesignerSelectionFrame);
  canvas.SetStrokeThickness(1);
  canvas.SetStrokeDash(vgDashDash);
  TvgRect r = child.GetLocalRect();
  canvas.DrawRect(vgInflateRect(r, -1, -1), 1, 1, AllCorners, 1);
}

void TvgVisualObject::PaintChild(TvgVisualObject& child) {
  TvgCanvas& canvas = *GetCanvas();
  std::optional<CanvasStateGuard> clip;
  if (m_clipChildren && child.m_canClipped) {
    clip.emplace(canvas);
    canvas.SetMatrix(GetAbsoluteMatrix());
    canvas.IntersectClipRect(GetClipRect());
  }
  canvas.SetMatrix(child.GetAbsoluteMatrix());
  child.BeforePaint();
  if (!child.HasAfterPaintEffect()) child.ApplyEffect();
  canvas.SetMatrix(child.GetAbsoluteMatrix());
  if (!child.HasDisablePaintEffect()) {
    if (TvgVisualObject* cutter = child.HasClipParent()) {
      CanvasStateGuard cut(canvas);
      canvas.SetMatrix(cutter->GetAbsoluteMatrix());
      canvas.ExcludeClipRect(cutter->GetLocalRect());
      canvas.SetMatrix(child.GetAbsoluteMatrix());
      PaintChildItself(child);
    } else {
      PaintChildItself(child);
    }
    child.PaintChildren();
    if (child.Extras().OnPaint) {
      canvas.SetMatrix(child.GetAbsoluteMatrix());
      child.Extras().OnPaint(&child, &canvas, child.GetLocalRect());
    }
  }
  child.AfterPaint();
  PaintDesignerSelection(child);
  if (child.m_isDragOver && !child.m_dragDisableHighlight) {
    CanvasStateGuard frame(canvas);
    canvas.SetMatrix(child.GetAbsoluteMatrix());
    canvas.GetStroke()->SetStyle(vgBrushSolid);
    canvas.GetStroke()->SetSolidColor(kDragOverFrame);
    canvas.SetStrokeThickness(3);
    canvas.DrawRect(Inflated(child.GetLocalRect(), -1, -1), 1, 1, AllCorners, 1);
  }
}

void TvgVisualObject::PaintChildItself(TvgVisualObject& child) {
  if (!child.m_clipChildren) {
    child.Paint();
    return;
  }
  TvgCanvas& canvas = *GetCanvas();
  CanvasStateGuard clip(canvas);
  canvas.SetMatrix(child.GetAbsoluteMatrix());
  canvas.IntersectClipRect(child.GetClipRect());
  child.Paint();
}

void TvgVisualObject::PaintTo(TvgCanvas* canvas, const TvgRect& rect, TvgObject* parent) {
  IvgScene* scene = GetScene();
  if (!scene || !canvas || m_width * m_height == 0) return;
  const TUpdateHold hold(scene);
  const bool oldAlignDisabled = m_alignDisabled;
  m_alignDisabled = true;
  SetInPaintTo(true);
  TvgCanvas* oldTempCanvas = Extras().TempCanvas;
  SetTempCanvas(canvas);
  const uint32_t canvasState = canvas->SaveCanvas();

  const TvgPoint oldPosition = GetPositionPoint();
  const TvgPoint oldScale = GetScalePoint();
  const float oldAngle = m_rotateAngle;
  const auto restore = [&] {
    m_rotateAngle = oldAngle;
    StorePositionQuietly(oldPosition);
    StorePointQuietly(*GetScale(), oldScale);
    m_paintToRoot = false;
    OwnExtras().PaintToParent = nullptr;
    MatrixChanged();
    RecalcUpdateRect();
    RecalcAbsoluteNow();
    RecalcOpacity();
    RecalcEnabled();
    SetInPaintTo(false);
    m_alignDisabled = oldAlignDisabled;
    canvas->RestoreCanvas(canvasState);
    SetTempCanvas(oldTempCanvas);
  };
  try {
    m_paintToRoot = true;
    OwnExtras().PaintToParent = AsVisual(parent);
    StorePositionQuietly({ rect.Left, rect.Top });
    StorePointQuietly(*GetScale(), { (rect.Right - rect.Left) / m_width, (rect.Bottom - rect.Top) / m_height });
    m_rotateAngle = 0;
    MatrixChanged();
    canvas->SetMatrix(GetAbsoluteMatrix());
    BeforePaint();
    Paint();
    AfterPaint();
    PaintChildren();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// ---- effects ----

void TvgVisualObject::UpdateEffects() {
  if (!HasEffect()) return;
  m_effectBitmapStale = true;
  for (TvgVisualObject* ancestor = GetVisualParent(); ancestor; ancestor = ancestor->GetVisualParent())
    ancestor->UpdateEffects();
}

void TvgVisualObject::ApplyEffect() {
  if (GetChildrenCount() == 0 || !GetScene() || !HasEffect()) return;
  TvgCanvas* canvas = GetCanvas();
  if (!canvas || !HasUsableMatrix()) return;
  CanvasStateGuard state(*canvas);
  if (m_effectBitmapStale || HasDisablePaintEffect()) RenderEffects();
  else if (Extras().EffectBitmap) DrawCachedEffects();
}

void TvgVisualObject::RenderEffects() {
  TvgCanvas& canvas = *GetCanvas();
  const TvgPoint signedScale = GetAbsoluteScale();
  const TvgPoint scale { std::abs(signedScale.X), std::abs(signedScale.Y) };
  if (!(scale.X > 0 && scale.Y > 0) || !std::isfinite(scale.X) || !std::isfinite(scale.Y)) return;
  const float opacity = GetAbsoluteOpacity();
  for (int i = 0; i < GetChildrenCount(); ++i) {
    IvgEffect* effect = GetChild(i)->AsEffect();
    if (!effect || !effect->GetEnabled()) continue;
    TvgRect r = effect->GetRect({ 0, 0, m_width, m_height });
    vgMultiplyRect(r, scale.X, scale.Y);
    const int32_t width = platform::Trunc(r.Right - r.Left);
    const int32_t height = platform::Trunc(r.Bottom - r.Top);
    if (width < 1 || height < 1 || int64_t(width) * height > kMaxEffectPixels) continue;
    RenderEffectPicture(*effect, width, height, scale, signedScale.X);
    vgMultiplyRect(r, 1 / scale.X, 1 / scale.Y);
    canvas.SetMatrix(GetAbsoluteMatrix());
    DrawEffectPicture(r, opacity);
  }
  OwnExtras().EffectChildrenMatrix = GetChildrenMatrix();
  m_effectBitmapStale = false;
}

void TvgVisualObject::RenderEffectPicture(IvgEffect& effect, int32_t width, int32_t height, TvgPoint scale,
                                          float signedScaleX) {
  TVisualExtras& extras = OwnExtras();
  const TvgPoint o = effect.GetOffset();
  const TvgPoint at { o.X * scale.X, o.Y * scale.Y };
  // A large object alike between its edges (a menu's frame) costs what its
  // edges cost: the effect works on the picture narrowed to them.
  const int reach = effect.GetReach(signedScaleX);
  const float border = reach >= 0 && PaintsUniformPicture() ? GetUniformBorder() : -1;
  std::optional<TNarrowAxis> narrowX, narrowY;
  if (border >= 0) {
    narrowX = NarrowAxis(width, at.X, m_width * scale.X, border * scale.X, reach);
    narrowY = NarrowAxis(height, at.Y, m_height * scale.Y, border * scale.Y, reach);
  }
  std::unique_ptr<TvgBitmap>& picture = extras.EffectBitmap;
  const auto wholeOfSize = [&] {
    extras.EffectNarrowing.reset();
    if (!picture) picture = std::make_unique<TvgBitmap>(width, height);
    if (picture->GetWidth() != width || picture->GetHeight() != height) picture->SetSize(width, height);
  };
  if (!narrowX && !narrowY) {
    wholeOfSize();
    picture->Clear(0);
    PaintEffectPicture(*picture, at, scale, nullptr);
    effect.ProcessEffect(picture->GetCanvas(), *picture, signedScaleX);
    return;
  }
  const TNarrowing narrowing { narrowX.value_or(TNarrowAxis { width, width - 1, 0 }),
                               narrowY.value_or(TNarrowAxis { height, height - 1, 0 }) };
  auto narrow = std::make_unique<TvgBitmap>(narrowing.X.Kept(), narrowing.Y.Kept());
  PaintNarrowedPicture(*narrow, narrowing, at, scale);
  effect.ProcessEffect(narrow->GetCanvas(), *narrow, signedScaleX);
  // Turned, the picture is drawn smoothly filtered, which needs the whole.
  if (m_rotateAngle != 0) {
    wholeOfSize();
    WidenPicture(*narrow, narrowing.X, narrowing.Y, *picture);
    return;
  }
  picture = std::move(narrow);
  extras.EffectNarrowing = narrowing;
}

// Each corner of the narrow picture shows the corner of the object's picture it stands for.
void TvgVisualObject::PaintNarrowedPicture(TvgBitmap& narrow, const TNarrowing& narrowing, TvgPoint at,
                                           TvgPoint scale) {
  const TNarrowAxis& x = narrowing.X;
  const TNarrowAxis& y = narrowing.Y;
  for (const int tailX : { 0, 1 })
    for (const int tailY : { 0, 1 }) {
      const TvgRect part { tailX ? float(x.Head + 1) : 0, tailY ? float(y.Head + 1) : 0,
                           tailX ? float(x.Kept()) : float(x.Head + 1), tailY ? float(y.Kept()) : float(y.Head + 1) };
      if (part.Right > part.Left && part.Bottom > part.Top)
        PaintEffectPicture(narrow, { at.X - float(tailX * x.TailShift()), at.Y - float(tailY * y.TailShift()) }, scale,
                           &part);
    }
}

void TvgVisualObject::DrawEffectPicture(const TvgRect& target, float opacity) {
  TvgCanvas& canvas = *GetCanvas();
  TvgBitmap& picture = *m_extras->EffectBitmap;
  const bool highSpeed = m_rotateAngle == 0;
  const std::optional<TNarrowing>& narrowing = m_extras->EffectNarrowing;
  if (!narrowing) {
    canvas.DrawBitmap(picture, { 0, 0, float(picture.GetWidth()), float(picture.GetHeight()) }, target, opacity,
                      highSpeed);
    return;
  }
  if (canvas.DrawNarrowedBitmap(picture, narrowing->X, narrowing->Y, target, opacity)) return;
  // A canvas that cannot (a turned ancestor) gets the whole.
  TvgBitmap whole(narrowing->X.Full, narrowing->Y.Full);
  WidenPicture(picture, narrowing->X, narrowing->Y, whole);
  canvas.DrawBitmap(whole, { 0, 0, float(whole.GetWidth()), float(whole.GetHeight()) }, target, opacity, highSpeed);
}

void TvgVisualObject::PaintEffectPicture(TvgBitmap& picture, TvgPoint at, TvgPoint scale, const TvgRect* part) {
  TvgCanvas* canvas = picture.GetCanvas();
  if (!canvas) return;
  CanvasStateGuard pictureState(*canvas);
  if (!canvas->BeginScene()) return;
  canvas->SetMatrix(IdentityMatrix);
  if (part) canvas->IntersectClipRect(*part);
  PaintTo(canvas, { at.X, at.Y, at.X + m_width * scale.X, at.Y + m_height * scale.Y });
  canvas->EndScene();
}

// Its own picture alone: no child paints into it.
bool TvgVisualObject::PaintsUniformPicture() {
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (AsVisual(GetChild(i))) return false;
  return true;
}

void TvgVisualObject::DrawCachedEffects() {
  GetCanvas()->SetMatrix(GetAbsoluteMatrix());
  const float opacity = GetAbsoluteOpacity();
  for (int i = 0; i < GetChildrenCount(); ++i) {
    IvgEffect* effect = GetChild(i)->AsEffect();
    if (effect && effect->GetEnabled()) DrawEffectPicture(effect->GetRect({ 0, 0, m_width, m_height }), opacity);
  }
}

// ---- hit testing ----

bool TvgVisualObject::PointInObject(float x, float y) {
  if (!HasUsableMatrix()) return false;
  const TvgPoint p = AbsoluteToLocal({ x, y });
  return p.X > 0 && p.X < m_width && p.Y > 0 && p.Y < m_height;
}

bool TvgVisualObject::CheckHitTest() {
  if (IsDesignTime()) return !m_locked && !m_designHide;
  return m_hitTest;
}

TvgVisualObject* TvgVisualObject::ObjectByPoint(float x, float y) {
  const bool design = IsDesignTime();
  if (!design && (!m_visible || (IsControl() && !GetAbsoluteEnabled()))) return nullptr;
  if (!HasUsableMatrix()) return nullptr;
  if (m_clipChildren && !PointInObject(x, y)) return nullptr;
  if (!(design && m_designHide))
    if (TvgVisualObject* found = ChildObjectByPoint(x, y)) return found;
  return PointInObject(x, y) && CheckHitTest() ? this : nullptr;
}

TvgVisualObject* TvgVisualObject::ChildObjectByPoint(float x, float y) {
  for (int i = GetChildrenCount() - 1; i >= 0; --i)
    if (TvgVisualObject* found = ChildObjectAt(i, x, y)) return found;
  return nullptr;
}

TvgVisualObject* TvgVisualObject::ChildObjectAt(int index, float x, float y) {
  TvgVisualObject* child = AsVisual(GetChild(index));
  if (!child || !(child->m_visible || IsDesignTime())) return nullptr;
  return child->ObjectByPoint(x, y);
}

TvgVisualObject* TvgVisualObject::FindTarget(TvgPoint point, const TvgDragObject& data) {
  const bool design = IsDesignTime();
  if (!design && (!m_visible || (IsControl() && !GetAbsoluteEnabled()))) return nullptr;
  if (!HasUsableMatrix()) return nullptr;
  const TWeakRef<TvgVisualObject> self(this);
  for (int i = GetChildrenCount() - 1; i >= 0; --i) {
    TvgVisualObject* child = AsVisual(GetChild(i));
    if (!child || !(child->m_visible || design)) continue;
    if (m_clipChildren && !PointInObject(point.X, point.Y)) continue;
    if (TvgVisualObject* found = child->FindTarget(point, data)) return found;
    if (!self) return nullptr;
  }
  bool accept = false;
  DragOver(data, AbsoluteToLocal(point), accept);
  if (!self) return nullptr;
  return PointInObject(point.X, point.Y) && CheckHitTest() && accept ? this : nullptr;
}

// ---- caret ----

TvgVisualObject* TvgVisualObject::EnsureCaret() {
  if (TvgVisualObject* caret = GetCaret()) return caret;
  // The caret is a rectangle shape; without the shape classes there is none.
  const TClassInfo* rectangleClass = GetClass(u"TvgRectangle");
  if (!rectangleClass || !rectangleClass->CanCreate()) return nullptr;
  TvgVisualObject* caret = AsVisual(dynamic_cast<TvgObject*>(rectangleClass->Create(this)));
  if (!caret) return nullptr;
  caret->SetStored(false);
  caret->SetHitTest(false);
  caret->SetLocked(true);
  caret->SetVisible(false);
  caret->StoreSize(3, 20);
  if (auto fill = FindPropertyPath(*caret, u"Fill.Color")) fill.Prop->SetString(*fill.Instance, u"#FF0000FF");
  if (auto stroke = FindPropertyPath(*caret, u"Stroke.Style"))
    stroke.Prop->SetEnumName(*stroke.Instance, u"vgBrushNone");
  caret->SetParent(this);
  OwnExtras().Caret = caret;
  IvgScene* scene = GetScene();
  const TClassInfo* animationClass = GetClass(u"TvgFloatAnimation");
  if (scene && scene->GetAnimatedCaret() && animationClass && animationClass->CanCreate()) {
    auto* blink = dynamic_cast<TvgObject*>(animationClass->Create(caret));
    if (blink) {
      blink->SetBindingName(u"caret");
      const auto set = [&](std::u16string_view name, auto apply) {
        if (const TPropInfo* prop = GetPropInfo(*blink, name)) apply(*prop);
      };
      set(u"PropertyName", [&](const TPropInfo& p) { p.SetString(*blink, u"Opacity"); });
      set(u"StartValue", [&](const TPropInfo& p) { p.SetFloat(*blink, 1); });
      set(u"StopValue", [&](const TPropInfo& p) { p.SetFloat(*blink, 0); });
      set(u"Duration", [&](const TPropInfo& p) { p.SetFloat(*blink, 0.1); });
      set(u"AutoReverse", [&](const TPropInfo& p) { p.SetOrd(*blink, 1); });
      set(u"Loop", [&](const TPropInfo& p) { p.SetOrd(*blink, 1); });
      set(u"Enabled", [&](const TPropInfo& p) { p.SetOrd(*blink, 0); });
      blink->SetParent(caret);
    }
  }
  return caret;
}

void TvgVisualObject::ShowCaret() {
  TvgVisualObject* caret = EnsureCaret();
  if (!caret) return;
  caret->SetVisible(true);
  for (int i = 0; i < caret->GetChildrenCount(); ++i) {
    TvgObject* child = caret->GetChild(i);
    IvgAnimation* animation = child->AsAnimation();
    if (animation && platform::SameText(child->GetBindingName(), u"caret") && !animation->GetRunning())
      animation->Start();
  }
}

void TvgVisualObject::HideCaret() {
  if (TvgVisualObject* caret = GetCaret()) caret->SetVisible(false);
}

void TvgVisualObject::SetCaretPos(TvgPoint point) {
  if (TvgVisualObject* caret = EnsureCaret())
    caret->GetPosition()->SetPoint({ float(std::nearbyint(point.X)), float(std::nearbyint(point.Y)) });
}

void TvgVisualObject::SetCaretSize(TvgPoint size) {
  if (TvgVisualObject* caret = EnsureCaret()) {
    caret->SetWidth(size.X);
    caret->SetHeight(size.Y);
  }
}

void TvgVisualObject::SetCaretColor(TvgColor color) {
  TvgVisualObject* caret = EnsureCaret();
  if (!caret) return;
  if (auto fill = FindPropertyPath(*caret, u"Fill.Color"))
    fill.Prop->SetString(*fill.Instance, platform::FromAscii(vgColorToStr(color)));
}

}  // namespace scene
