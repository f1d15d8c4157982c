#pragma once

#include <span>
#include <vector>

#include "scene/core/TComponent.h"
#include "scene/core/TEvent.h"

namespace scene {

class IvgScene;
class TvgObject;
class TvgResources;

// The hook through which a design environment watches and drives the
// editing of scenes in design mode. The environment derives from it,
// implements the four abstract operations and installs it in vgDesigner
// before it makes scenes; each scene registers itself at construction and
// leaves at destruction. The installer never installs one.
//
// The first argument of the abstract operations is the component that owns
// the edited scene (its form).
class TvgDesigner : public TComponent {
 public:
  explicit TvgDesigner(TComponent* owner = nullptr);
  // Leaves vgDesigner empty when it points at this designer.
  ~TvgDesigner() override;

  // The design selection changed: the primary object and the extra ones
  // chosen with Ctrl, in selection order.
  virtual void SelectObject(TComponent* designer, TvgObject* object, std::span<TvgObject* const> multiSelection) = 0;
  // Something of the edited tree changed.
  virtual void Modified(TComponent* designer) = 0;
  // A component name not yet used in the designer's form, built on baseName.
  virtual UnicodeString UniqueName(TComponent* designer, const UnicodeString& baseName) = 0;
  virtual bool IsSelected(TComponent* designer, TObject* object) = 0;

  // A scene already registered is not added again.
  virtual void AddScene(IvgScene* scene);
  virtual void RemoveScene(IvgScene* scene);
  // Opens the style of that name of a style sheet for editing.
  virtual void EditStyle(TvgResources* resources, const UnicodeString& styleName) {}
  // Told of objects added and about to be deleted by the design mode.
  virtual void AddObject(TvgObject* object) {}
  virtual void DeleteObject(TvgObject* object) {}
  // Makes a handler of that name in the edited form; the empty method here.
  virtual TMethod AddMethod(const UnicodeString& name) { return {}; }
  // The name of the form's handler a method is bound to; empty here.
  virtual UnicodeString GetMethodName(const TMethod& method) { return {}; }

  // Every registered scene, in registration order, selects the object and
  // repaints.
  void CallDesignSelect(TObject* object);
  const std::vector<IvgScene*>& GetScenes() const { return m_scenes; }

 private:
  std::vector<IvgScene*> m_scenes;
};

// The installed designer; nullptr unless a design environment sets it.
extern TvgDesigner* vgDesigner;

}  // namespace scene
