#pragma once

#include "scene/visual/TvgVisualObject.h"

namespace scene {

// A plain container: it lays out its children and paints nothing at run
// time (a dashed frame while designing). It is not hit by the mouse.
class TvgLayout : public TvgVisualObject {
 public:
  explicit TvgLayout(TComponent* owner);

  void Paint() override;

  // Published for streams; the toolkit never raises it.
  const TNotifyEvent& GetOnDock() const { return m_onDock; }
  void SetOnDock(const TNotifyEvent& value) { m_onDock = value; }

 private:
  TNotifyEvent m_onDock;
};

// The dashed frame that shows a layout while a scene is designed; nothing at
// run time, on locked objects or while painting into a picture.
void PaintLayoutDesignFrame(TvgVisualObject& layout);

}  // namespace scene
