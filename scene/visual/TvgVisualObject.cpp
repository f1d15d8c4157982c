#include "scene/visual/TvgVisualObject.h"

#include <cmath>

#include "scene/core/IvgScene.h"

// Geometry of visual objects: matrices, caches, sizes, visibility, opacity
// and the enabled state. Painting, layout and input live in their own files.

namespace scene {

namespace {

bool IsFinite(const TvgMatrix& m) {
  return std::isfinite(m.m11) && std::isfinite(m.m12) && std::isfinite(m.m13) && std::isfinite(m.m21) &&
         std::isfinite(m.m22) && std::isfinite(m.m23) && std::isfinite(m.m31) && std::isfinite(m.m32) &&
         std::isfinite(m.m33);
}

bool IsUsable(const TvgMatrix& m) {
  if (!IsFinite(m)) return false;
  const float determinant = vgMatrixDeterminant(m);
  return std::isfinite(determinant) && std::abs(determinant) >= Epsilon;
}

}  // namespace

TvgVisualObject::TvgVisualObject(TComponent* owner) : TvgObject(owner) { SetIsVisual(true); }

TvgVisualObject::~TvgVisualObject() {
  // The area the object covered shows what lies below it from now on.
  if (TvgVisualObject* parent = GetVisualParent(); parent && !parent->IsDestroying()) Repaint();
  // The parent is told of the removal only once this part is gone: the
  // tallies are left now.
  if (TvgVisualObject* parent = GetVisualParent()) {
    parent->TallyChild(*this, -1);
    parent->ChildRectLeaves(*this);
  }
  m_clipParent = false;
  m_dialogKeyTakers = 0;
  SetIsVisual(false);
}

// ---- parts made when first asked for ----

namespace {

template <class Part, class Value>
Part& MakePart(std::unique_ptr<Part>& part, Value defaultValue, TNotifyEvent onChange) {
  if (!part) {
    part = std::make_unique<Part>(defaultValue);
    part->SetOnChange(onChange);
  }
  return *part;
}

// A rectangle with room inside it: a point there lies on none of its edges.
bool HasInside(const TvgRect& r) {
  return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom) &&
         r.Left < r.Right && r.Top < r.Bottom;
}

}  // namespace

// A part made late holds the default, as one made with the object would.
// Position is made with the point it had: the matrix already holds it.
TvgPosition* TvgVisualObject::GetPosition() const {
  if (!m_position) {
    auto* self = const_cast<TvgVisualObject*>(this);
    MakePart(m_position, TvgPoint { 0, 0 }, {});
    m_position->SetPoint(m_positionPoint);
    m_position->SetOnChange(TNotifyEvent::Bind<&TvgVisualObject::MatrixChanged>(self));
  }
  return m_position.get();
}

TvgPosition* TvgVisualObject::GetRotateCenter() const {
  auto* self = const_cast<TvgVisualObject*>(this);
  return &MakePart(m_rotateCenter, kDefaultRotateCenter, TNotifyEvent::Bind<&TvgVisualObject::MatrixChanged>(self));
}

TvgPosition* TvgVisualObject::GetScale() const {
  auto* self = const_cast<TvgVisualObject*>(this);
  return &MakePart(m_scale, kDefaultScale, TNotifyEvent::Bind<&TvgVisualObject::MatrixChanged>(self));
}

TvgBounds* TvgVisualObject::GetMargins() const {
  auto* self = const_cast<TvgVisualObject*>(this);
  return &MakePart(m_margins, TvgRect {}, TNotifyEvent::Bind<&TvgVisualObject::MarginsChanged>(self));
}

TvgBounds* TvgVisualObject::GetPadding() const {
  auto* self = const_cast<TvgVisualObject*>(this);
  return &MakePart(m_padding, TvgRect {}, TNotifyEvent::Bind<&TvgVisualObject::PaddingChanged>(self));
}

const TVisualExtras& TvgVisualObject::Extras() const {
  static const TVisualExtras none;
  return m_extras ? *m_extras : none;
}

TVisualExtras& TvgVisualObject::OwnExtras() {
  if (!m_extras) m_extras = std::make_unique<TVisualExtras>();
  return *m_extras;
}

TvgVisualObject* TvgVisualObject::GetVisualParent() const { return AsVisual(GetParent()); }

bool TvgVisualObject::IsDesignTime() {
  IvgScene* scene = GetScene();
  return scene && scene->GetDesignTime();
}

IvgScene* TvgVisualObject::SceneWithUpdates() {
  IvgScene* scene = GetScene();
  return scene && !scene->GetDisableUpdate() ? scene : nullptr;
}

void TvgVisualObject::StorePointQuietly(TvgPosition& position, TvgPoint point) {
  const TNotifyEvent handler = position.GetOnChange();
  position.SetOnChange({});
  position.SetPoint(point);
  position.SetOnChange(handler);
}

void TvgVisualObject::StorePositionQuietly(TvgPoint point) {
  if (m_position) StorePointQuietly(*m_position, point);
  else m_positionPoint = point;
}

void TvgVisualObject::Lock() {
  SetLocked(true);
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(GetChild(i))) child->Lock();
}

void TvgVisualObject::SetLocked(bool value) {
  if (value == m_locked) return;
  m_locked = value;
  TriggerPassageChanged();
}

void TvgVisualObject::SetHitTest(bool value) {
  if (value == m_hitTest) return;
  m_hitTest = value;
  TriggerPassageChanged();
}

// ---- matrices ----

void TvgVisualObject::MatrixChanged(TObject*) {
  const bool repaint = SceneWithUpdates() && !m_inPaintTo;
  if (repaint) Repaint();
  TvgMatrix m = IdentityMatrix;
  const TvgPoint scale = GetScalePoint();
  m.m11 = scale.X;
  m.m22 = scale.Y;
  const TvgPoint move = GetPositionPoint();
  m.m31 = move.X;
  m.m32 = move.Y;
  m_localMatrixRotated = m_rotateAngle != 0;
  if (m_localMatrixRotated) {
    // Rotate about the centre first, then scale and move.
    const TvgPoint center = GetRotateCenterPoint();
    const float cx = center.X * m_width;
    const float cy = center.Y * m_height;
    TvgMatrix rotation =
        vgMatrixMultiply(vgCreateTranslationMatrix(-cx, -cy), vgCreateRotationMatrix(vgDegToRad(m_rotateAngle)));
    rotation = vgMatrixMultiply(rotation, vgCreateTranslationMatrix(cx, cy));
    OwnExtras().RotatedMatrix = vgMatrixMultiply(rotation, m);
  } else {
    m_matrixScale = scale;
    m_matrixMove = move;
  }
  RecalcAbsolute();
  RecalcUpdateRect();
  if (repaint) Repaint();
}

TvgMatrix TvgVisualObject::GetLocalMatrix() const {
  if (m_localMatrixRotated) return Extras().RotatedMatrix;
  TvgMatrix m = IdentityMatrix;
  m.m11 = m_matrixScale.X;
  m.m22 = m_matrixScale.Y;
  m.m31 = m_matrixMove.X;
  m.m32 = m_matrixMove.Y;
  return m;
}

TvgMatrix TvgVisualObject::GetAbsoluteMatrix() {
  CatchUpWithParent();
  if (m_absoluteMatrixStale) {
    const TvgMatrix before = m_absoluteMatrix;
    TvgVisualObject* parent = m_paintToRoot ? Extras().PaintToParent : GetVisualParent();
    m_absoluteMatrix = parent ? vgMatrixMultiply(vgMatrixMultiply(GetLocalMatrix(), parent->GetChildrenMatrix()),
                                                 parent->GetAbsoluteMatrix())
                              : GetLocalMatrix();
    m_absoluteMatrixStale = false;
    m_matrixUsable = IsUsable(m_absoluteMatrix);
    if (!m_inPaintTo) {
      if (EffectPlacementChanged(before)) m_effectBitmapStale = true;
      if (SceneWithUpdates()) Repaint();
    }
  }
  return m_absoluteMatrix;
}

// An effect's picture is painted at the object's scale with its children
// placed by its children's matrix: a recalculation that leaves both as they
// were, as a realignment of the ancestors often does, leaves the picture too.
bool TvgVisualObject::EffectPlacementChanged(const TvgMatrix& before) {
  if (m_absoluteMatrix != before) return true;
  return HasEffect() && GetChildrenMatrix() != Extras().EffectChildrenMatrix;
}

TvgMatrix TvgVisualObject::GetInvertAbsoluteMatrix() {
  TvgMatrix m = GetAbsoluteMatrix();
  vgInvertMatrix(m);
  return m;
}

bool TvgVisualObject::HasUsableMatrix() {
  if (m_absoluteMatrixStale) GetAbsoluteMatrix();
  return m_matrixUsable;
}

void TvgVisualObject::RecalcAbsolute() {
  m_absoluteMatrixStale = true;
  ForgetPaintBounds();
  if (m_defersChildren) {
    if (m_childBounds) m_childBounds->PaintBounds.Clear();
    ++m_moves;
    return;
  }
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(GetChild(i))) child->RecalcAbsolute();
}

void TvgVisualObject::RecalcAbsoluteNow() {
  m_absoluteMatrixStale = true;
  ForgetPaintBounds();
  GetAbsoluteMatrix();
  if (m_defersChildren) {
    if (m_childBounds) m_childBounds->PaintBounds.Clear();
    ++m_moves;
    return;
  }
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(GetChild(i))) child->RecalcAbsoluteNow();
}

// A deferring parent counts its moves, and the changes of its opacity and
// enabled state, instead of visiting its children; a child takes them in
// here, after its ancestors took in theirs. While PaintTo paints the object
// elsewhere, its parent is not the one it is placed and faded by.
void TvgVisualObject::CatchUpWithParent() {
  if (!m_inDeferredBranch || m_paintToRoot) return;
  TvgVisualObject* parent = GetVisualParent();
  if (!parent) return;
  parent->CatchUpWithParent();
  if (!parent->m_defersChildren || m_parentMovesSeen == parent->m_moves) return;
  m_parentMovesSeen = parent->m_moves;
  RecalcAbsolute();
  RecalcUpdateRect();
  RecalcOpacity();
  RecalcEnabled();
}

void TvgVisualObject::TakeDeferredBranchFromParent() {
  TvgVisualObject* parent = GetVisualParent();
  const bool inBranch = parent && (parent->m_defersChildren || parent->m_inDeferredBranch);
  if (inBranch == m_inDeferredBranch) return;
  m_inDeferredBranch = inBranch;
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(GetChild(i))) child->TakeDeferredBranchFromParent();
}

TvgPoint TvgVisualObject::LocalToAbsolute(TvgPoint point) {
  return vgPointFromVector(vgVectorTransform(vgVector(point, 1), GetAbsoluteMatrix()));
}

TvgRect TvgVisualObject::LocalToAbsoluteBounds(const TvgRect& local) {
  const TvgMatrix m = GetAbsoluteMatrix();
  const auto place = [&m](float x, float y) { return vgPointFromVector(vgVectorTransform(vgVector({ x, y }, 1), m)); };
  const TvgPoint corners[4] = { place(local.Left, local.Top), place(local.Right, local.Top),
                                place(local.Right, local.Bottom), place(local.Left, local.Bottom) };
  return vgNormalizeRect(corners);
}

TvgPoint TvgVisualObject::AbsoluteToLocal(TvgPoint point) {
  return vgPointFromVector(vgVectorTransform(vgVector(point, 1), GetInvertAbsoluteMatrix()));
}

TvgPoint TvgVisualObject::LocalToAbsoluteVector(TvgPoint vector) {
  return vgPointFromVector(vgVectorTransform(vgVector(vector, 0), GetAbsoluteMatrix()));
}

TvgPoint TvgVisualObject::AbsoluteToLocalVector(TvgPoint vector) {
  return vgPointFromVector(vgVectorTransform(vgVector(vector, 0), GetInvertAbsoluteMatrix()));
}

TvgPoint TvgVisualObject::GetAbsoluteScale() {
  TvgPoint scale = GetScalePoint();
  for (TvgVisualObject* parent = GetVisualParent(); parent; parent = parent->GetVisualParent()) {
    const TvgPoint parentScale = parent->GetScalePoint();
    scale.X *= parentScale.X;
    scale.Y *= parentScale.Y;
  }
  return scale;
}

float TvgVisualObject::GetAbsoluteWidth() { return LocalToAbsoluteVector({ m_width, m_height }).X; }

float TvgVisualObject::GetAbsoluteHeight() { return LocalToAbsoluteVector({ m_width, m_height }).Y; }

// ---- rectangles ----

TvgRect TvgVisualObject::GetLocalRect() { return { 0, 0, m_width, m_height }; }

TvgRect TvgVisualObject::GetBoundsRect() { return { 0, 0, m_width, m_height }; }

TvgRect TvgVisualObject::GetClipRect() { return { 0, 0, m_width, m_height }; }

TvgRect TvgVisualObject::GetParentedRect() {
  const TvgPoint p = GetPositionPoint();
  return { p.X, p.Y, p.X + m_width, p.Y + m_height };
}

TvgRect TvgVisualObject::GetAbsoluteRect() { return LocalToAbsoluteBounds({ 0, 0, m_width, m_height }); }

// ---- size and position ----

void TvgVisualObject::StoreSizeMirrored(float& field, float value, bool horizontal) {
  if (value < 0 && IsDesignTime()) {
    field = -value;
    TvgPosition& scale = *GetScale();
    if (horizontal) scale.SetX(-scale.GetX());
    else scale.SetY(-scale.GetY());
    return;
  }
  field = value;
}

void TvgVisualObject::RealignParent() {
  TvgVisualObject* parent = GetVisualParent();
  if (parent && m_align != vaNone) parent->Realign();
}

// A resized child of a content object that follows its children (a scroll
// box's content) realigns it even when the child is not aligned.
void TvgVisualObject::RealignParentAfterResize() {
  TvgVisualObject* parent = GetVisualParent();
  if (parent && m_align == vaNone && parent->RealignsOnChildResize()) parent->Realign();
  else RealignParent();
}

void TvgVisualObject::TellParentResized() {
  if (TvgVisualObject* parent = GetVisualParent()) parent->ChildResized(*this);
}

void TvgVisualObject::SetWidth(float value) {
  if (m_width == value) return;
  Repaint();
  StoreSizeMirrored(m_width, value, true);
  TellParentResized();
  if (IsLoading() || !GetScene()) return;
  RecalcUpdateRect();
  // The new area too: a grown object would otherwise show only its old part.
  Repaint();
  RealignParentAfterResize();
  if (GetChildrenCount() > 0) Realign();
}

void TvgVisualObject::SetHeight(float value) {
  if (m_height == value) return;
  Repaint();
  StoreSizeMirrored(m_height, value, false);
  TellParentResized();
  if (IsLoading() || !GetScene()) return;
  RecalcUpdateRect();
  // The new area too: a grown object would otherwise show only its old part.
  Repaint();
  RealignParentAfterResize();
  if (GetChildrenCount() > 0) Realign();
}

void TvgVisualObject::SetBounds(float x, float y, float width, float height) {
  Repaint();
  bool sizeChanged = false;
  if (m_height != height) {
    StoreSizeMirrored(m_height, height, false);
    sizeChanged = true;
  }
  if (m_width != width) {
    StoreSizeMirrored(m_width, width, true);
    sizeChanged = true;
  }
  if (const TvgPoint at = GetPositionPoint(); x != at.X || y != at.Y) {
    StorePositionQuietly({ x, y });
    MatrixChanged();
  } else if (sizeChanged) {
    // The size moves the rotation centre and the update rectangle.
    MatrixChanged();
  }
  if (sizeChanged) TellParentResized();
  if (IsLoading() || !sizeChanged) return;
  RealignParent();
  if (GetChildrenCount() > 0) Realign();
}

void TvgVisualObject::SetSizeWithoutChange(float width, float height) {
  m_width = width;
  m_height = height;
  m_lastWidth = width;
  m_lastHeight = height;
}

void TvgVisualObject::SetBoundsRect(const TvgRect& r) {
  Repaint();
  m_width = r.Right - r.Left;
  m_height = r.Bottom - r.Top;
  const TvgPoint center = GetRotateCenterPoint();
  TvgPoint q = LocalToAbsolute({ center.X * m_width + r.Left, center.Y * m_height + r.Top });
  if (TvgVisualObject* parent = GetVisualParent()) q = parent->AbsoluteToLocal(q);
  TvgPoint scale = GetScalePoint();
  StorePositionQuietly({ q.X - scale.X * center.X * m_width, q.Y - scale.Y * center.Y * m_height });
  if (m_width < 0) {
    m_width = -m_width;
    scale.X = -scale.X;
  }
  if (m_height < 0) {
    m_height = -m_height;
    scale.Y = -scale.Y;
  }
  StorePointQuietly(*GetScale(), scale);
  MatrixChanged();
  TellParentResized();
  Realign();
}

void TvgVisualObject::SetRotateAngle(float value) {
  if (m_rotateAngle == value) return;
  m_rotateAngle = vgNormalizeAngle(value);
  MatrixChanged();
}

void TvgVisualObject::SetAlign(TvgAlign value) {
  if (m_align == value) return;
  if (TvgVisualObject* parent = GetVisualParent())
    parent->m_alignedChildren += int(value != vaNone) - int(m_align != vaNone);
  m_align = value;
  if (TvgVisualObject* parent = GetVisualParent(); parent && !IsLoading()) parent->Realign();
}

void TvgVisualObject::MarginsChanged(TObject*) { Realign(); }

void TvgVisualObject::PaddingChanged(TObject*) {
  TellParentResized();
  if (TvgVisualObject* parent = GetVisualParent()) parent->Realign();
}

// ---- opacity, enabled state, visibility ----

void TvgVisualObject::SetOpacity(float value) {
  if (m_opacity == value) return;
  m_opacity = std::isnan(value) || value < 0 ? 0 : value > 1 ? 1 : value;
  RecalcOpacity();
  Repaint();
}

float TvgVisualObject::GetAbsoluteOpacity() {
  CatchUpWithParent();
  if (m_absoluteOpacityStale) {
    TvgVisualObject* parent = GetVisualParent();
    float opacity = parent ? parent->GetAbsoluteOpacity() * m_opacity : m_opacity;
    if (IvgScene* scene = GetScene(); scene && !GetAbsoluteEnabled()) {
      TvgObject* root = scene->GetRoot();
      if (this != root && GetParent() != root) opacity *= 0.8f;
    }
    m_absoluteOpacity = opacity;
    m_absoluteOpacityStale = false;
  }
  return m_absoluteOpacity;
}

void TvgVisualObject::RecalcOpacity() {
  m_absoluteOpacityStale = true;
  // A fading list's rows take the change in when they are next painted.
  if (m_defersChildren) {
    ++m_moves;
    return;
  }
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(GetChild(i))) child->RecalcOpacity();
}

void TvgVisualObject::TakeAbsoluteOpacity(float opacity) {
  // What the parent changed is taken in first, or it would undo this later.
  CatchUpWithParent();
  RecalcOpacity();
  m_absoluteOpacity = opacity;
  m_absoluteOpacityStale = false;
}

void TvgVisualObject::SetEnabled(bool value) {
  if (m_enabled == value) return;
  m_enabled = value;
  RecalcEnabled();
  RecalcOpacity();
  Repaint();
  if (!value) CancelCaptureWithin();
}

bool TvgVisualObject::GetAbsoluteEnabled() {
  CatchUpWithParent();
  if (m_absoluteEnabledStale) {
    TvgVisualObject* parent = GetVisualParent();
    m_absoluteEnabled = parent && !parent->GetAbsoluteEnabled() ? false : m_enabled;
    m_absoluteEnabledStale = false;
    if (!m_absoluteEnabled && m_canFocused && m_isFocused)
      if (IvgScene* scene = GetScene()) scene->SetFocused(nullptr);
  }
  return m_absoluteEnabled;
}

void TvgVisualObject::RecalcEnabled() {
  m_absoluteEnabledStale = true;
  if (m_defersChildren) {
    ++m_moves;
    return;
  }
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(GetChild(i))) child->RecalcEnabled();
}

void TvgVisualObject::SetVisible(bool value) {
  if (m_visible == value) return;
  IvgScene* scene = GetScene();
  if (m_visible && scene) scene->AddUpdateRect(GetUpdateRect());
  m_visible = value;
  ForgetChildrenRect();
  if (!IsLoading()) RealignParent();
  if (value) {
    // A hidden object is passed over by its parent's styling walk.
    if (TvgVisualObject* parent = GetVisualParent(); parent && m_styleDue) parent->MarkStyleDue();
    if (scene) scene->AddUpdateRect(GetUpdateRect());
    FireTrigger(u"IsVisible", false);
    return;
  }
  if (m_canFocused && m_isFocused && scene) scene->SetFocused(nullptr);
  CancelCaptureWithin();
}

bool TvgVisualObject::CheckParentVisible() {
  for (TvgVisualObject* object = this; object; object = object->GetVisualParent())
    if (!object->m_visible) return false;
  return true;
}

void TvgVisualObject::CancelCaptureWithin() {
  IvgScene* scene = GetScene();
  if (!scene) return;
  if (TvgVisualObject* captured = scene->GetCaptured(); captured && captured->IsOrHasAncestor(this))
    scene->CancelCapture();
}

void TvgVisualObject::SetClipParent(bool value) {
  if (m_clipParent == value) return;
  m_clipParent = value;
  if (TvgVisualObject* parent = GetVisualParent()) parent->m_clipParentChildren += value ? 1 : -1;
}

void TvgVisualObject::SetClipChildren(bool value) {
  if (m_clipChildren == value) return;
  // The area changes with the clip: children outside appear or disappear.
  Repaint();
  m_clipChildren = value;
  RecalcUpdateRect();
  Repaint();
}

void TvgVisualObject::SetDesignHide(bool value) {
  if (m_designHide == value) return;
  m_designHide = value;
  TvgVisualObject* parent = GetVisualParent();
  if (IvgScene* scene = GetScene(); scene && scene->GetDesignTime() && value && scene->GetSelected() == this)
    scene->DoDesignSelect(parent);
  if (parent) parent->Repaint();
}

void TvgVisualObject::UpdateDesignHide(bool value) {
  m_designHide = value;
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(GetChild(i))) child->UpdateDesignHide(value);
}

// ---- tree hooks ----

void TvgVisualObject::ChildAdded(TvgObject* object) {
  TvgVisualObject* child = AsVisual(object);
  // Counted first: the realign below lays out only a parent with aligned children.
  if (child) TallyChild(*child, 1);
  if (!IsLoading()) {
    // This rectangle takes the child in; the other children's stay as they
    // are (the child works out its own once it is in).
    const TvgRect united = m_updateRect;
    if (!child || m_updateRectStale || m_clipChildren || !HasInside(united)) {
      MarkUpdateRectStale();
    } else {
      // The union is kept: the child counts as a point inside it, which
      // holds none of its edges, so its rectangle only adds to the union
      // when next asked, and the other children are not walked again.
      ForgetPaintBounds();
      const TvgPoint inside { (united.Left + united.Right) / 2, (united.Top + united.Bottom) / 2 };
      child->m_countedByParent = { inside.X, inside.Y, inside.X, inside.Y };
      if (NoteChildRectChange(*child)) NoteChangeInAncestors();
    }
    if (HasEffect()) {
      m_effectBitmapStale = true;
      Repaint();
    }
    if (child && child->m_align != vaNone) Realign();
  }
  if (child) {
    if (child->m_styleDue) MarkStyleDue();
    if (!m_tabList) m_tabList = std::make_unique<TvgObjectList>();
    m_tabList->Add(child);
    // The child has caught up with none of this object's moves.
    child->m_parentMovesSeen = m_moves - 1;
    child->TakeDeferredBranchFromParent();
  }
}

// A class is asked whether it takes dialog keys once it is whole: when it
// first joins a parent.
void TvgVisualObject::TallyChild(TvgVisualObject& child, int sign) {
  if (sign > 0 && !child.m_countedAsTaker) {
    child.m_countedAsTaker = true;
    if (child.TakesDialogKeys()) ++child.m_dialogKeyTakers;
  }
  if (child.m_clipParent) m_clipParentChildren += sign;
  if (child.m_align != vaNone) m_alignedChildren += sign;
  if (child.m_dialogKeyTakers == 0) return;
  for (TvgVisualObject* ancestor = this; ancestor; ancestor = ancestor->GetVisualParent())
    ancestor->m_dialogKeyTakers += sign * child.m_dialogKeyTakers;
}

void TvgVisualObject::AddedToParent() {
  if (!GetVisualParent()) return;
  // A child that changed parents must not keep the old parent's caches.
  RecalcAbsolute();
  RecalcEnabled();
  RecalcOpacity();
  RecalcUpdateRect();
  Repaint();
}

void TvgVisualObject::ChildRemoved(TvgObject* child) {
  // A child past its own visual part no longer says it is visual, but it
  // may still be listed.
  if (m_tabList && (child->IsVisual() || child->IsDestroying())) m_tabList->RemoveLast(child);
  // A child being destroyed left the tallies in its own destructor.
  if (!child->IsDestroying())
    if (TvgVisualObject* visual = AsVisual(child)) {
      // What it covered shows what lies below it, as when it is freed.
      if (!IsDestroying()) visual->Repaint();
      TallyChild(*visual, -1);
      ChildRectLeaves(*visual);
    }
  // A captured object taken out of the tree gets its release now. (One being
  // destroyed was forgotten by the scene already.)
  IvgScene* scene = GetScene();
  TvgVisualObject* captured = scene ? scene->GetCaptured() : nullptr;
  if (captured && !child->IsDestroying() && captured->IsOrHasAncestor(child)) scene->CancelCapture();
}

void TvgVisualObject::TakeLastAlignedSize(TvgObject* source) {
  if (TvgVisualObject* visual = AsVisual(source)) SetLastSize(visual->m_width, visual->m_height);
  Realign();
}

void TvgVisualObject::Loaded() {
  TvgObject::Loaded();
  m_lastWidth = m_width;
  m_lastHeight = m_height;
  MatrixChanged();
  if (GetChildrenCount() > 0) Realign();
  FixupTabList();
  // A content holder is never read itself: its children are read as this
  // object's and remembered their tab orders, which are placed now.
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(GetChild(i)); child && child->IsContentHolder()) child->FixupTabList();
}

void TvgVisualObject::ApplyResource() {
  // A hidden child is styled when it is first painted (its BeforePaint);
  // design time paints hidden objects too, so there they are styled now.
  IvgScene* scene = GetScene();
  const bool design = scene && scene->GetDesignTime();
  const auto walked = [design](const TvgVisualObject* child) { return child && (child->m_visible || design); };
  // Children are read by index: a style application may change the list.
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (TvgVisualObject* child = AsVisual(GetChild(i)); walked(child)) child->ApplyResourceIfDue();
  // A child left with work (a control with no sheet to see yet) is visited again.
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (const TvgVisualObject* child = AsVisual(GetChild(i)); walked(child) && child->m_styleDue) {
      MarkStyleDue();
      return;
    }
}

void TvgVisualObject::ApplyResourceIfDue() {
  // Design time styles hidden objects too, which no mark follows.
  if (!m_styleDue && !(GetScene() && GetScene()->GetDesignTime())) return;
  // Cleared first: what the styling itself marks stays marked.
  m_styleDue = false;
  ApplyResource();
}

void TvgVisualObject::MarkStyleDue() {
  // An object marked has its ancestors marked already.
  for (TvgVisualObject* object = this; object && !object->m_styleDue; object = object->GetVisualParent())
    object->m_styleDue = true;
}

void TvgVisualObject::DeleteChildren() {
  // The children go without telling this object: nothing noted of them stays.
  MarkUpdateRectStale();
  TvgObject::DeleteChildren();
  MarkUpdateRectStale();
  m_tabList.reset();
  // The children went without a parent to tell: the tallies start afresh.
  const int below = m_dialogKeyTakers - (m_countedAsTaker && TakesDialogKeys() ? 1 : 0);
  if (below != 0)
    for (TvgVisualObject* ancestor = this; ancestor; ancestor = ancestor->GetVisualParent())
      ancestor->m_dialogKeyTakers -= below;
  m_clipParentChildren = 0;
  m_alignedChildren = 0;
}

}  // namespace scene
