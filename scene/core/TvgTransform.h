#pragma once

#include <memory>

#include "scene/core/Geometry.h"
#include "scene/core/TPersistent.h"
#include "scene/core/TvgPosition.h"

namespace scene {

// Position, scale and rotation combined into one matrix (used by gradients).
// The rotation applies first, about the origin; RotateCenter is carried and
// streamed for the transform's users only.
class TvgTransform : public TPersistent {
 public:
  TvgTransform();

  TvgPosition* GetPosition() const { return m_position.get(); }
  TvgPosition* GetScale() const { return m_scale.get(); }
  TvgPosition* GetRotateCenter() const { return m_rotateCenter.get(); }
  // Owned values: setting one copies it in.
  void SetPosition(TvgPosition* value) { m_position->Assign(value); }
  void SetScale(TvgPosition* value) { m_scale->Assign(value); }
  void SetRotateCenter(TvgPosition* value) { m_rotateCenter->Assign(value); }
  float GetRotateAngle() const { return m_rotateAngle; }
  void SetRotateAngle(float degrees);
  const TvgMatrix& GetMatrix() const { return m_matrix; }

  void Assign(const TPersistent* source) override;

 private:
  // Recomputes the matrix, then fires OnChange.
  void MatrixChanged(TObject* sender);

  std::unique_ptr<TvgPosition> m_position { std::make_unique<TvgPosition>(TvgPoint { 0, 0 }) };
  std::unique_ptr<TvgPosition> m_scale { std::make_unique<TvgPosition>(TvgPoint { 1, 1 }) };
  std::unique_ptr<TvgPosition> m_rotateCenter { std::make_unique<TvgPosition>(TvgPoint { 0.5f, 0.5f }) };
  float m_rotateAngle { 0 };
  TvgMatrix m_matrix { IdentityMatrix };
};

// Declares TvgBounds, TvgPosition and TvgTransform and registers the first
// two for streams (toolkit start-up).
void RegisterTransformClasses();

}  // namespace scene
