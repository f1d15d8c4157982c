#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "scene/core/IvgScene.h"
#include "scene/core/TComponent.h"
#include "scene/core/TvgObject.h"
#include "scene/core/TvgWideStringList.h"
#include "scene/visual/SceneHosts.h"

namespace scene {

// A style sheet: a tree of scene objects whose top-level children carry the
// resource names that controls look their styles up by. A window holds it and
// its scene names it as its Style; the scenes that registered are told to
// re-style whenever the sheet is rebuilt.
class TvgResources : public TComponent, public IvgStyleSheet {
 public:
  explicit TvgResources(TComponent* owner);
  ~TvgResources() override;

  // The sheet in the text form of the component stream. Any change of its
  // lines rebuilds the sheet; the setter copies the lines.
  TvgWideStrings* GetResource() const { return m_resource.get(); }
  void SetResource(TvgWideStrings* lines);
  // A text-form sheet file, looked for beside the program first, then as given.
  const UnicodeString& GetFileName() const { return m_fileName; }
  void SetFileName(const UnicodeString& name);

  // The sheet's root, owned by this component; nullptr when the sheet is empty
  // or did not parse.
  TvgObject* GetRoot() const { return m_root.get(); }
  // Takes root over as the sheet's root (the old one is freed) and re-styles.
  void SetRoot(TvgObject* root) { TakeRoot(root); }

  // Writes the root in the text form into Resource (which rebuilds the sheet).
  void FillStrings();
  // Writes the root as a binary stream into a new or overwritten file.
  void SaveToBinFile(const std::filesystem::path& hostPath) const;

  // Scenes to re-style when the sheet changes; a scene may be listed twice.
  void AddSceneUpdater(IvgScene* scene) override { m_sceneUpdaters.push_back(scene); }
  void RemoveSceneUpdater(IvgScene* scene) override;
  void UpdateScenes();

  void DefineProperties(TFiler& filer) override;
  void Loaded() override;

 private:
  struct TFreeRoot {
    void operator()(TvgObject* root) const { root->Free(); }
  };

  void DoResourceChanged(TObject* sender);
  void ReadResources(platform::TStream& stream);
  void WriteResources(platform::TStream& stream) const;
  void TakeRoot(TvgObject* root);
  void ReadFile();

  std::unique_ptr<TvgWideStringList> m_resource { std::make_unique<TvgWideStringList>() };
  std::unique_ptr<TvgObject, TFreeRoot> m_root;
  std::vector<IvgScene*> m_sceneUpdaters;
  UnicodeString m_fileName;
};

// The folder of the running program (empty when it cannot be told).
std::filesystem::path ProgramFolder();

// Declares and registers TvgResources (toolkit start-up).
void RegisterResourcesClasses();

}  // namespace scene
