#pragma once

#include <functional>
#include <vector>

#include "scene/core/TWeakRef.h"
#include "scene/core/TvgObject.h"
#include "scene/visual/TvgDesigner.h"

namespace vgdesign {

// The designer of vgdesign: it names new objects uniquely in the edited
// form, keeps the selection the scene reports, and tracks whether the scene
// changed since it was loaded or saved. Installed in vgDesigner while it lives.
class TDesignEnvironment : public scene::TvgDesigner {
 public:
  TDesignEnvironment();
  ~TDesignEnvironment() override;

  void SelectObject(scene::TComponent* designer, scene::TvgObject* object,
                    std::span<scene::TvgObject* const> multiSelection) override;
  void Modified(scene::TComponent* designer) override;
  scene::UnicodeString UniqueName(scene::TComponent* designer, const scene::UnicodeString& baseName) override;
  bool IsSelected(scene::TComponent* designer, scene::TObject* object) override;
  // vgdesign has no window that edits a style: it says so.
  void EditStyle(scene::TvgResources* resources, const scene::UnicodeString& styleName) override;

  scene::TvgObject* GetSelection() const { return m_selection.Get(); }
  bool GetModified() const { return m_modified; }
  void SetModified(bool value);
  // Told after every change of the selection or of the modified state.
  void SetOnChange(std::function<void()> handler) { m_onChange = std::move(handler); }
  // Told of the new primary selection.
  void SetOnSelect(std::function<void(scene::TvgObject* object)> handler) { m_onSelect = std::move(handler); }
  // Told of every change to the edited tree.
  void SetOnModified(std::function<void()> handler) { m_onModified = std::move(handler); }
  // Told what the user should know (why no style window opens).
  void SetOnMessage(std::function<void(const scene::UnicodeString& message)> handler) {
    m_onMessage = std::move(handler);
  }

 private:
  void Changed();

  scene::TWeakRef<scene::TvgObject> m_selection;
  std::vector<scene::TWeakRef<scene::TvgObject>> m_extra;
  bool m_modified { false };
  std::function<void()> m_onChange;
  std::function<void(scene::TvgObject* object)> m_onSelect;
  std::function<void()> m_onModified;
  std::function<void(const scene::UnicodeString& message)> m_onMessage;
};

}  // namespace vgdesign
