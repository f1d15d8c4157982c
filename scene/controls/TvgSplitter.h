#pragma once

#include "scene/core/ClassRegistry.h"
#include "scene/core/TEvent.h"
#include "scene/core/TWeakRef.h"
#include "scene/styles/TvgControl.h"

namespace scene {

// A thin bar aligned between siblings: dragging it resizes the aligned
// neighbour on its aligned side, between MinSize and what the parent leaves.
class TvgSplitter : public TvgControl {
 public:
  explicit TvgSplitter(TComponent* owner);

  float GetMinSize() const { return m_minSize; }
  void SetMinSize(float value) { m_minSize = value; }
  float GetMaxSize() const { return m_maxSize; }
  void SetMaxSize(float value) { m_maxSize = value; }
  float GetSplitSize() const { return m_splitSize; }
  void SetSplitSize(float value) { m_splitSize = value; }
  bool GetShowGrip() const { return m_showGrip; }
  void SetShowGrip(bool value);
  const TNotifyEvent& GetOnSplitChange() const { return m_onSplitChange; }
  void SetOnSplitChange(const TNotifyEvent& value) { m_onSplitChange = value; }

  // Also picks the resize cursor of the new direction.
  void SetAlign(TvgAlign value) override;
  // The sibling just outside the splitter on its aligned side, or nullptr.
  TvgVisualObject* FindObject();
  void CalcSplitSize(float x, float y, float& newSize, float& split);
  void UpdateSize(float x, float y);
  void UpdateControlSize();

  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;

 protected:
  void ApplyStyle() override;

 private:
  bool IsHorizontal() const;
  void OrientGrip();
  void ComputeMaxSize(TvgVisualObject& neighbour);

  float m_minSize { 20 };
  float m_maxSize { 0 };
  float m_splitSize { 0 };
  bool m_showGrip { true };
  TNotifyEvent m_onSplitChange;
  bool m_pressed { false };
  TWeakRef<TvgVisualObject> m_neighbour;
  TvgPoint m_pressPoint;
  float m_split { 0 };
  float m_lastSize { -1 };
};

void DeclareSplitterClass(TClassRegistry& registry);

}  // namespace scene
