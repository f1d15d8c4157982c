/*
 * Rebuilds a transform's matrix from its three owned positions and its angle. Every change to a
 * position, through that position's OnChange, or to the angle calls MatrixChanged. MatrixChanged
 * recomputes the matrix and then fires the transform's own OnChange. The registration also
 * declares the bounds and position properties that stream only through their combined text
 * property.
 */
#include "scene/core/TvgTransform.h"

#include "scene/core/ClassRegistry.h"
#include "scene/core/TvgBounds.h"

namespace scene {

TvgTransform::TvgTransform() {
  const TNotifyEvent changed = TNotifyEvent::Bind<&TvgTransform::MatrixChanged>(this);
  m_position->SetOnChange(changed);
  m_scale->SetOnChange(changed);
  m_rotateCenter->SetOnChange(changed);
}

void TvgTransform::SetRotateAngle(float degrees) {
  if (m_rotateAngle == degrees) return;
  m_rotateAngle = degrees;
  MatrixChanged(this);
}

void TvgTransform::Assign(const TPersistent* source) {
  if (const auto* transform = dynamic_cast<const TvgTransform*>(source)) {
    // Writes the points directly instead of through SetPoint, so the copy fires one change instead
    // of three and the matrix is rebuilt once.
    m_position->m_point = transform->m_position->m_point;
    m_scale->m_point = transform->m_scale->m_point;
    m_rotateCenter->m_point = transform->m_rotateCenter->m_point;
    m_rotateAngle = transform->m_rotateAngle;
    MatrixChanged(this);
    return;
  }
  TPersistent::Assign(source);
}

void TvgTransform::MatrixChanged(TObject*) {
  // Translation goes in the third row and scale on the diagonal. Rotation multiplies on the left,
  // so in row-vector form it applies before scale and translation. For example, position (10,20)
  // and scale (2,2) with no angle map (1,1) to (12,22).
  m_matrix = IdentityMatrix;
  m_matrix.m31 = m_position->GetX(), m_matrix.m32 = m_position->GetY();
  m_matrix.m11 = m_scale->GetX(), m_matrix.m22 = m_scale->GetY();
  // A zero angle skips the multiply and leaves the matrix exactly as built.
  if (m_rotateAngle != 0) m_matrix = vgMatrixMultiply(vgCreateRotationMatrix(vgDegToRad(m_rotateAngle)), m_matrix);
  Changed();
}

void RegisterTransformClasses() {
  TClassRegistry& registry = Classes();
  // The sides and coordinates stream as the one text property "Rect" or "Point".
  registry.Class<TvgBounds, TPersistent>(u"TvgBounds")
      .Prop(u"Left", &TvgBounds::GetLeft, &TvgBounds::SetLeft)
      .Stored(false)
      .Prop(u"Top", &TvgBounds::GetTop, &TvgBounds::SetTop)
      .Stored(false)
      .Prop(u"Right", &TvgBounds::GetRight, &TvgBounds::SetRight)
      .Stored(false)
      .Prop(u"Bottom", &TvgBounds::GetBottom, &TvgBounds::SetBottom)
      .Stored(false);
  registry.Class<TvgPosition, TPersistent>(u"TvgPosition")
      .Prop(u"X", &TvgPosition::GetX, &TvgPosition::SetX)
      .Stored(false)
      .Prop(u"Y", &TvgPosition::GetY, &TvgPosition::SetY)
      .Stored(false);
  registry.Class<TvgTransform, TPersistent>(u"TvgTransform")
      .Prop(u"Position", &TvgTransform::GetPosition, &TvgTransform::SetPosition)
      .Prop(u"Scale", &TvgTransform::GetScale, &TvgTransform::SetScale)
      .Prop(u"RotateAngle", &TvgTransform::GetRotateAngle, &TvgTransform::SetRotateAngle)
      .Prop(u"RotateCenter", &TvgTransform::GetRotateCenter, &TvgTransform::SetRotateCenter);
  RegisterClasses<TvgBounds, TvgPosition>();
}

}  // namespace scene
