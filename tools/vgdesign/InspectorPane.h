#pragma once

#include <memory>
#include <string>

#include "platform/base/TimerService.h"
#include "scene/design/TvgInspector.h"
#include "scene/forms/TForm.h"

namespace vgdesign {

// The window beside the design window that shows the selected object's
// properties in the property inspector, where they are edited.
class InspectorPane {
 public:
  static constexpr int kWidth = 300;

  InspectorPane();
  ~InspectorPane();
  InspectorPane(const InspectorPane&) = delete;
  InspectorPane& operator=(const InspectorPane&) = delete;

  // Shows the window at a screen place, height pixels high.
  void Show(int left, int top, int height);
  scene::TvgInspector& Inspector() const { return *m_inspector; }
  scene::TForm& Form() const { return *m_form; }
  void Inspect(scene::TComponent* object);
  // The values may have changed elsewhere: the rows are made anew on a later
  // turn of the loop (never inside an edit being written), keeping the
  // selected row.
  void RefreshSoon();
  // Sets a property of the inspected object as a person does in the
  // inspector: selects its row ("Fill.Color" for a nested one), puts the text
  // into the row's editor and leaves the row. Throws std::invalid_argument
  // when there is no such row, it has no text or name editor, or the text is
  // refused. The text "Edit..." presses a brush row's button instead, which
  // opens the brush designer; a string list's lines are broken by "\n".
  void SetValue(const std::string& path, const std::string& text);
  // Selects the row of a property shown in a text box or a box of value
  // names as a click would; the box takes the keys of the inspector's window,
  // a text box with its text all selected. Throws std::invalid_argument when
  // there is no such row or neither box edits it.
  void SelectTypingRow(const std::string& path);
  // Writes a value typed into a row and not yet written; throws when the
  // property refuses it (the row then shows the property's value).
  void CommitEdit() { m_inspector->CommitEdit(); }
  // Told of the keys the inspector and its editors get first.
  void SetOnKeyDown(const scene::TvgKeyEvent& handler);

 private:
  void Refresh();
  scene::TvgTreeViewItem& SelectRow(const std::string& path);

  std::unique_ptr<scene::TForm> m_form;
  scene::TvgInspector* m_inspector { nullptr };
  platform::TimerId m_refreshTimer { 0 };
};

}  // namespace vgdesign
