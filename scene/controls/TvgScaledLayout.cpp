/*
 * Draws its children scaled from the original size to its current size by returning a scale matrix
 * for them. At design time every width or height change, and every matrix request, copies the
 * current size into the original size, so children show at 1:1. Outside design time, size changes
 * and realigns recompute absolute positions. Realign is skipped while an enclosing scroll box is
 * in an update.
 */
#include "scene/controls/TvgScaledLayout.h"

#include "scene/controls/TvgScrollBox.h"
#include "scene/core/IvgScene.h"
#include "scene/visual/TvgLayout.h"

namespace scene {

namespace {

// The scroll box the layout sits in directly (in its content object), or nullptr.
TvgScrollBox* EnclosingScrollBox(TvgObject* parent) {
  // Steps from the scroll box's content object up to the box itself.
  if (dynamic_cast<TvgScrollContent*>(parent)) parent = parent->GetParent();
  return dynamic_cast<TvgScrollBox*>(parent);
}

}  // namespace

TvgScaledLayout::TvgScaledLayout(TComponent* owner) : TvgVisualObject(owner) {
  // The original size starts as the size the object has when it is constructed.
  m_originalWidth = GetWidth();
  m_originalHeight = GetHeight();
}

bool TvgScaledLayout::Designing() {
  IvgScene* scene = GetScene();
  return scene && scene->GetDesignTime();
}

void TvgScaledLayout::SetOriginalWidth(float value) {
  if (value == m_originalWidth) return;
  // The equality test runs before the clamp: 0.5 is stored as 1, and a later 0.5 is still unequal
  // to 1, so it sets again.
  m_originalWidth = value < 1 ? 1 : value;
  RecalcAbsolute();
}

void TvgScaledLayout::SetOriginalHeight(float value) {
  if (value == m_originalHeight) return;
  m_originalHeight = value < 1 ? 1 : value;
  RecalcAbsolute();
}

// While designing, the children are shown unscaled: the original size follows.
void TvgScaledLayout::SetWidth(float value) {
  TvgVisualObject::SetWidth(value);
  // At design time this recomputes absolute positions through SetOriginalWidth, but only when the
  // original width actually changes.
  if (Designing()) SetOriginalWidth(GetWidth());
  else RecalcAbsolute();
}

void TvgScaledLayout::SetHeight(float value) {
  TvgVisualObject::SetHeight(value);
  if (Designing()) SetOriginalHeight(GetHeight());
  else RecalcAbsolute();
}

TvgMatrix TvgScaledLayout::GetChildrenMatrix() {
  if (Designing()) {
    SetOriginalWidth(GetWidth());
    SetOriginalHeight(GetHeight());
  }
  // Example: width 200 with original width 100 gives m11 = 2; height 50 with original 100 gives
  // m22 = 0.5.
  TvgMatrix matrix = IdentityMatrix;
  matrix.m11 = GetWidth() / m_originalWidth;
  matrix.m22 = GetHeight() / m_originalHeight;
  return matrix;
}

void TvgScaledLayout::Paint() {
  PaintLayoutDesignFrame(*this);
  TvgVisualObject::Paint();
}

void TvgScaledLayout::Realign() {
  // While the enclosing scroll box has a nonzero update count, nothing is realigned, not even the
  // base.
  if (TvgScrollBox* box = EnclosingScrollBox(GetParent()); box && box->GetUpdateCount() > 0) return;
  TvgVisualObject::Realign();
  // At design time the scale is 1:1 and positions are left to the base Realign.
  if (Designing()) return;
  RecalcAbsolute();
  RecalcUpdateRect();
}

void DeclareScaledLayoutClass(TClassRegistry& registry) {
  using S = TvgScaledLayout;
  registry.Class<S, TvgVisualObject>(u"TvgScaledLayout")
      .Prop(u"OriginalWidth", &S::GetOriginalWidth, &S::SetOriginalWidth)
      .Prop(u"OriginalHeight", &S::GetOriginalHeight, &S::SetOriginalHeight);
}

}  // namespace scene
