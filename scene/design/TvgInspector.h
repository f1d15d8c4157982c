#pragma once

#include <exception>
#include <memory>

#include "scene/controls/TvgTreeView.h"
#include "scene/core/ClassRegistry.h"
#include "scene/core/TWeakRef.h"
#include "scene/core/TvgWideStringList.h"
#include "scene/design/DesignEditWindows.h"

namespace scene {

class TvgButton;
class TvgLabel;
class TvgMemo;
class TvgPopupBox;
class TvgTextBox;

// A tree view that lists the published properties of one component, one row
// per property with its value as text on the right half; owned value objects
// (brushes, fonts, bounds...) get nested rows for their own properties. The
// selected row gets an editor over its value: a text box, a popup box of the
// enumeration's names, a memo for a string list's lines (Ctrl+Enter or
// leaving it writes them), or an "Edit..." button that opens a design window.
// Edits are written back through the class registry and reported to the
// installed designer.
class TvgInspector : public TvgTreeView {
 public:
  explicit TvgInspector(TComponent* owner);
  ~TvgInspector() override;

  TvgWideStrings* GetDisabledProperties() const { return m_disabledProperties.get(); }
  // The names count from the next rebuild of the list.
  void SetDisabledProperties(TvgWideStrings* value) { m_disabledProperties->Assign(value); }
  TComponent* GetSelectedObject() const { return m_selectedObject; }
  // Commits a pending edit of the old object first. The inspector forgets
  // the component when it is destroyed.
  void SetSelectedObject(TComponent* value);
  bool GetShowProperties() const { return m_showProperties; }
  void SetShowProperties(bool value);
  bool GetShowEvents() const { return m_showEvents; }
  void SetShowEvents(bool value);

  TvgTextBox* GetTextBoxEditor() const { return m_textBoxEditor.Get(); }
  TvgPopupBox* GetPopupBoxEditor() const { return m_popupBoxEditor.Get(); }
  TvgButton* GetButtonEditor() const { return m_buttonEditor.Get(); }
  TvgMemo* GetMemoEditor() const { return m_memoEditor.Get(); }
  // The popup box when it shows, else the text box or the memo when it
  // shows, else the button.
  TvgVisualObject* Editor() const;
  // The windows "Edit..." opens: the toolkit's own unless set; nullptr opens none.
  void SetEditWindows(IInspectorEditWindows* windows) { m_editWindows = windows; }

  // Adds rows for instance's properties under parent: the inspector itself
  // for the top level, a row for nested rows.
  void AddObject(TvgObject* parent, TPersistent* instance);
  using TvgTreeView::AddObject;
  // Commits a pending edit, then makes the rows anew; no row is selected.
  void RebuildList();
  // Writes the value typed into the selected row's editor and not yet
  // written, as leaving the row would. A refused value throws, the editor
  // then showing the property's value again.
  void CommitEdit();
  // Shows the editor for the selected row's property over its value.
  void RebuildEditor();
  // The three editors' change handler: writes the edited value back.
  void DoEditorChange(TObject* sender);

  // Commits the row being left first; a rejected value keeps the selection
  // here, with the editor back at the property's value.
  void SetSelected(TvgTreeViewItem* item) override;
  void DialogKey(uint16_t& key, TShiftState shift) override;
  bool TakesDialogKeys() const override { return true; }
  void VScrollChange(TObject* sender) override;
  void Notification(TComponent* component, TOperation operation) override;

  // The value label of a row, or nullptr.
  static TvgLabel* ValueLabelOf(TvgTreeViewItem* row);

 private:
  void CreateEditors();
  template <class E>
  E* MakeEditor();
  bool Lists(const TPersistent& instance, const TPropInfo& prop) const;
  TvgTreeViewItem* MakeRow(TvgObject* parent, TPersistent& instance, const TPropInfo& prop);
  TvgLabel* MakeValueLabel(TvgTreeViewItem& row, const TPersistent& instance, const TPropInfo& prop);
  UnicodeString ValueText(const TPersistent& instance, const TPropInfo& prop) const;
  bool IsNestedAlready(TvgObject* parent, const TPersistent* value) const;

  // False when the property's kind has no editor.
  bool PrepareEditor(TvgTreeViewItem& row, TPersistent& instance, const TPropInfo& prop);
  bool EditorHasFocus();
  void PlaceEditor();
  void HideEditors();
  void ShowCoveredLabel();
  // Whether the visible text box or popup box holds a value not yet written.
  bool HasPendingEdit() const;
  // Writes a pending edit; on failure the editor goes back to the property's
  // value and the error is returned (a rebuild goes on regardless).
  std::exception_ptr CommitPendingEdit();
  void WriteText(TvgTreeViewItem& row, TPersistent& instance, const TPropInfo& prop);
  void WriteName(TvgTreeViewItem& row, TPersistent& instance, const TPropInfo& prop);
  void WriteLines(TvgTreeViewItem& row, TPersistent& instance, const TPropInfo& prop);
  // Ctrl+Enter in the memo writes its lines; Enter alone breaks the line.
  void MemoKeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift);
  // A value name typed into the names box, in any letter case, is chosen by
  // Enter; a text that names none of them is refused.
  void NamesKeyDown(uint16_t& key, char16_t& keyChar, TShiftState shift);
  void ChooseTypedName(const UnicodeString& typed);
  void OpenEditWindow(TvgTreeViewItem& row, TPersistent& instance, const TPropInfo& prop);
  void RefreshLabels(TvgTreeViewItem& row);
  void ReportModified();

  std::unique_ptr<TvgWideStringList> m_disabledProperties { std::make_unique<TvgWideStringList>() };
  TComponent* m_selectedObject { nullptr };  // watched through free notification
  bool m_showProperties { true };
  bool m_showEvents { false };
  TWeakRef<TvgTextBox> m_textBoxEditor;
  TWeakRef<TvgPopupBox> m_popupBoxEditor;
  TWeakRef<TvgButton> m_buttonEditor;
  TWeakRef<TvgMemo> m_memoEditor;
  // The value label the shown editor covers, and the value the editor was
  // given, so that only an edited value is written back.
  TWeakRef<TvgLabel> m_coveredLabel;
  bool m_editorArmed { false };
  UnicodeString m_preparedText;
  int m_preparedIndex { -1 };
  UnicodeString m_typedName;  // letters typed into the names box since it was shown
  IInspectorEditWindows* m_editWindows { &DesignEditWindows() };
};

void DeclareInspectorClass(TClassRegistry& registry);

}  // namespace scene
