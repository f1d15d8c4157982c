#pragma once

#include "scene/controls/TvgCustomTrack.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TWeakRef.h"
#include "scene/styles/TvgControl.h"

namespace scene {

// The draggable part of a track's style: dragging it sets the track's value.
class TvgThumb : public TvgControl {
 public:
  explicit TvgThumb(TComponent* owner);

  TvgCustomTrack* GetTrack() const { return m_track.Get(); }
  // The track tells its thumb who it belongs to each time it looks it up.
  void SetTrack(TvgCustomTrack* track) { m_track = track; }
  bool GetIsPressed() const { return m_pressed; }

  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;

 private:
  TWeakRef<TvgCustomTrack> m_track;
  bool m_pressed { false };
  TvgPoint m_pressPoint;
};

void DeclareThumbClass(TClassRegistry& registry);

}  // namespace scene
