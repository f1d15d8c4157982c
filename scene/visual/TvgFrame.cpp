#include "scene/visual/TvgFrame.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Numbers.h"
#include "scene/core/FlagGuard.h"
#include "scene/drawing/TvgCanvas.h"
#include "scene/visual/SceneHosts.h"
#include "scene/visual/TvgCustomScene.h"
#include "scene/visual/UpdateHold.h"

namespace scene {

// The shown root may be a sibling: its removal is heard among the owner's components.
TvgFrame::TvgFrame(TComponent* owner) : TvgVisualObject(owner) { SetHearsSiblings(true); }

TvgFrame::~TvgFrame() { ReleaseScene(false); }

bool TvgFrame::InDesignMode() {
  IvgScene* scene = GetScene();
  return scene && scene->GetDesignTime();
}

void TvgFrame::SetSceneObject(TvgCustomScene* value) {
  if (value == m_sceneObject.Get()) return;
  if (IvgScene* own = GetScene(); own && value && own->GetComponent() == value) return;
  ReleaseScene(true);
  m_sceneObject = value;
  if (InDesignMode()) {
    Repaint();
    return;
  }
  if (!value) return;
  if (value->GetHostFrame()) {
    m_needRecreate = true;
    return;
  }
  HostRoot(*value);
}

void TvgFrame::HostRoot(TvgCustomScene& scene) {
  TvgObject* root = scene.GetRoot();
  if (!root) return;
  scene.SetHostFrame(this);
  root->SetParent(this);
  if (TvgVisualObject* visual = AsVisual(root)) {
    visual->SetAlign(vaClient);
    Realign();
  }
}

void TvgFrame::ReleaseScene(bool keepFormOfDestroyingScene) {
  TvgCustomScene* scene = m_sceneObject.Get();
  // A pending frame has nothing to give back: the scene's host is another frame.
  if (!scene || scene->GetHostFrame() != this) return;
  if (TvgObject* root = GetChild(0)) {
    // The frame shows nothing from now on.
    Repaint();
    scene->AddObject(root);
  }
  scene->SetHostFrame(nullptr);
  TComponent* form = scene->GetHostForm();
  scene->SetHostForm(nullptr);
  if (form && !form->IsDestroying() && !(keepFormOfDestroyingScene && scene->IsDestroying())) form->Free();
}

void TvgFrame::Notification(TComponent* component, TOperation operation) {
  TvgVisualObject::Notification(component, operation);
  if (operation == TOperation::opRemove && component && component == m_sceneObject.Get()) SetSceneObject(nullptr);
}

TvgCustomScene* TvgFrame::SceneOfNewForm(TvgCustomScene& shown) {
  auto* model = dynamic_cast<IvgHostForm*>(shown.GetOwner());
  TComponent* form = nullptr;
  try {
    form = model ? model->CreateFormCopy() : nullptr;
  } catch (const platform::Exception&) {
    form = nullptr;
  }
  if (!form) return nullptr;
  auto* scene = dynamic_cast<TvgCustomScene*>(form->FindComponent(shown.GetName()));
  // A copy that does not carry the scene would be left behind with no owner.
  if (!scene) {
    form->Free();
    return nullptr;
  }
  scene->SetHostForm(form);
  return scene;
}

void TvgFrame::Paint() {
  if (m_needRecreate) {
    m_needRecreate = false;
    if (TvgCustomScene* scene = m_sceneObject.Get(); scene && !InDesignMode()) {
      if (scene->GetHostFrame()) m_sceneObject = scene = SceneOfNewForm(*scene);
      if (scene && !scene->GetHostFrame()) HostRoot(*scene);
    }
  }
  if (InDesignMode()) PaintPreview();
}

void TvgFrame::PaintPreview() {
  TvgCustomScene* scene = m_sceneObject.Get();
  TvgVisualObject* root = scene ? AsVisual(scene->GetRoot()) : nullptr;
  TvgCanvas* canvas = GetCanvas();
  // A scene that is drawing is painting the root now: resizing it would
  // upset that pass (frames that preview each other's scenes meet here).
  if (!root || !canvas || m_previewing || scene->IsDrawing()) return;
  const FlagGuard previewing(m_previewing);
  const int32_t width = platform::Trunc(GetWidth());
  const int32_t height = platform::Trunc(GetHeight());
  if (!m_previewBitmap) m_previewBitmap = std::make_unique<TvgBitmap>(width, height);
  if (m_previewBitmap->GetWidth() != width || m_previewBitmap->GetHeight() != height)
    m_previewBitmap->SetSize(width, height);
  m_previewBitmap->Clear(0);
  const TvgRect placed = root->GetParentedRect();
  {
    // Sized for the snapshot without making its scene repaint, which would paint
    // this frame's scene again, and so on.
    const TUpdateHold quiet(scene);
    root->SetBounds(0, 0, GetWidth(), GetHeight());
  }
  const auto putBack = [&] {
    const TUpdateHold quiet(scene);
    root->SetBounds(placed.Left, placed.Top, vgRectWidth(placed), vgRectHeight(placed));
    // Matrices left out of date would ask for repaints when the scene next draws.
    root->RecalcAbsoluteNow();
  };
  try {
    if (TvgCanvas* picture = m_previewBitmap->GetCanvas(); picture && picture->BeginScene()) {
      root->PaintTo(picture, GetLocalRect());
      picture->EndScene();
    }
  } catch (...) {
    putBack();
    throw;
  }
  putBack();
  const float pictureWidth = float(m_previewBitmap->GetWidth());
  const float pictureHeight = float(m_previewBitmap->GetHeight());
  canvas->DrawBitmap(*m_previewBitmap, { 0, 0, pictureWidth, pictureHeight },
                     { 0, 0, pictureWidth - 1, pictureHeight - 1 }, 1, false);
}

}  // namespace scene
