#pragma once

#include "scene/core/IvgScene.h"

namespace scene {

// Holds a scene's repaint requests off for one scope, errors included, and
// puts the earlier setting back.
class TUpdateHold {
 public:
  explicit TUpdateHold(IvgScene* scene) : m_scene(scene) {
    if (!m_scene) return;
    m_old = m_scene->GetDisableUpdate();
    m_scene->SetDisableUpdate(true);
  }
  ~TUpdateHold() {
    if (m_scene) m_scene->SetDisableUpdate(m_old);
  }
  TUpdateHold(const TUpdateHold&) = delete;
  TUpdateHold& operator=(const TUpdateHold&) = delete;

 private:
  IvgScene* m_scene;
  bool m_old { false };
};

}  // namespace scene
