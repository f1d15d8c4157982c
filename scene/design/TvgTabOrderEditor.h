#pragma once

#include <memory>

#include "scene/core/TComponent.h"
#include "scene/core/TWeakRef.h"

namespace scene {

class TForm;
class TvgHudButton;
class TvgHudListBox;
class TvgVisualObject;

// The design menu's window that puts the children of one parent into tab
// order: a list of the parent's tab list with the edited object selected,
// and buttons that move the selected entry up and down.
class TvgTabOrderEditor : public TComponent {
 public:
  // Builds the window for the object's parent; nothing shows yet.
  explicit TvgTabOrderEditor(TvgVisualObject& object);
  ~TvgTabOrderEditor() override;

  // Shows the window until it closes (needs the application object).
  int ShowModal();
  TForm* GetForm() const { return m_form.get(); }
  TvgHudListBox* GetList() const { return m_list; }
  TvgHudButton* GetUpButton() const { return m_up; }
  TvgHudButton* GetDownButton() const { return m_down; }

  // Fills the list from the parent's tab list and selects the entry of keep.
  void doDesignTabOrderRebuildList(TvgVisualObject* keep);
  // "Up" and "Down": moves the selected entry's object one place.
  void doDesignTabOrderBtnClick(TObject* sender);

 private:
  std::unique_ptr<TForm> m_form;
  TWeakRef<TvgVisualObject> m_parent;
  TvgHudListBox* m_list { nullptr };
  TvgHudButton* m_up { nullptr };
  TvgHudButton* m_down { nullptr };
};

}  // namespace scene
