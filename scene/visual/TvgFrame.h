#pragma once

#include <memory>

#include "scene/core/TWeakRef.h"
#include "scene/drawing/TvgBitmap.h"
#include "scene/visual/TvgVisualObject.h"

namespace scene {

class TvgCustomScene;

// Shows the content of another scene window inside this object's scene. At
// run time it takes the other scene's root over as its first child (and
// gives it back when it lets the scene go); while designing it paints a
// snapshot of that root, which stays in its own scene.
//
// A scene already shown by another frame leaves this one pending: its next
// paint shows the scene of a new copy of the form that carries that scene,
// and the frame frees that copy when it lets the scene go.
class TvgFrame : public TvgVisualObject {
 public:
  explicit TvgFrame(TComponent* owner);
  ~TvgFrame() override;

  TvgCustomScene* GetSceneObject() const { return m_sceneObject.Get(); }
  // A frame never shows its own scene.
  void SetSceneObject(TvgCustomScene* value);
  bool GetNeedRecreate() const { return m_needRecreate; }
  // The design-time snapshot, or nullptr before the first one.
  TvgBitmap* GetPreviewBitmap() const { return m_previewBitmap.get(); }

  void Paint() override;
  void Notification(TComponent* component, TOperation operation) override;
  // The hosted root belongs to its own form's stream, never to this one's.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override {}

 private:
  bool InDesignMode();
  // Moves the scene's root under this frame, to fill it.
  void HostRoot(TvgCustomScene& scene);
  // Gives the hosted root back to its scene and frees the form made for it;
  // keepForm leaves that form alone while its scene is being destroyed.
  void ReleaseScene(bool keepFormOfDestroyingScene);
  // The pending frame's scene: the one of a new copy of the form that
  // carries the scene now shown elsewhere, or nullptr.
  TvgCustomScene* SceneOfNewForm(TvgCustomScene& shown);
  void PaintPreview();

  TWeakRef<TvgCustomScene> m_sceneObject;
  bool m_needRecreate { false };
  // Frames that preview each other's scenes would paint each other forever.
  bool m_previewing { false };
  std::unique_ptr<TvgBitmap> m_previewBitmap;
};

}  // namespace scene
