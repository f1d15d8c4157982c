#include "scene/visual/TvgDesigner.h"

#include <algorithm>

#include "scene/core/IvgScene.h"
#include "scene/core/ObjectStreaming.h"

namespace scene {

TvgDesigner* vgDesigner = nullptr;

TvgDesigner::TvgDesigner(TComponent* owner) : TComponent(owner) {
  // Objects made from a stream inside a designed form get their names from
  // whichever designer is installed when they are made.
  SetDesignerNameProvider([](TComponent* form, TComponent* object) {
    return vgDesigner ? vgDesigner->UniqueName(form, object->ClassName()) : object->GetName();
  });
}

TvgDesigner::~TvgDesigner() {
  if (vgDesigner == this) vgDesigner = nullptr;
}

void TvgDesigner::AddScene(IvgScene* scene) {
  if (std::find(m_scenes.begin(), m_scenes.end(), scene) == m_scenes.end()) m_scenes.push_back(scene);
}

void TvgDesigner::RemoveScene(IvgScene* scene) { std::erase(m_scenes, scene); }

void TvgDesigner::CallDesignSelect(TObject* object) {
  // A scene may leave the list while it selects: walk a copy.
  const std::vector<IvgScene*> scenes = m_scenes;
  for (IvgScene* scene : scenes) {
    scene->DoDesignSelect(object);
    scene->AddUpdateRect(TvgRect { 0, 0, 10000, 10000 });
  }
}

}  // namespace scene
