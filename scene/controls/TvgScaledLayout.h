#pragma once

#include "scene/core/ClassRegistry.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

// Shows its children scaled from the size they were designed for
// (OriginalWidth x OriginalHeight) to its current size.
class TvgScaledLayout : public TvgVisualObject {
 public:
  explicit TvgScaledLayout(TComponent* owner);

  float GetOriginalWidth() const { return m_originalWidth; }
  // Never below 1, so the scale is always defined.
  void SetOriginalWidth(float value);
  float GetOriginalHeight() const { return m_originalHeight; }
  void SetOriginalHeight(float value);

  void SetWidth(float value) override;
  void SetHeight(float value) override;
  TvgMatrix GetChildrenMatrix() override;
  void Paint() override;
  void Realign() override;

 private:
  bool Designing();

  float m_originalWidth { 50 };
  float m_originalHeight { 50 };
};

void DeclareScaledLayoutClass(TClassRegistry& registry);

}  // namespace scene
