#pragma once

#include "scene/controls/TvgCheckBox.h"
#include "scene/core/TWeakRef.h"

namespace scene {

// The check box in the style of a list or tree row, as the row answers it.

// A new state of the row: kept in checked and shown in the box, which then
// reports the change through its OnChange.
inline void SetRowChecked(bool& checked, bool value, TvgCheckBox* check) {
  if (value == checked) return;
  checked = value;
  if (check) check->SetIsChecked(value);
}

// A click on the box first adds its row to a multiple selection.
template <class Row, class View>
void ClickRowCheck(Row& row, View* view) {
  if (view && view->GetMultiSelect() && !row.GetIsSelected()) view->SelectRange(&row, &row);
}

// A change of the box: its state goes into the row's checked; then the view
// takes the focus and, while row and view live on, select(view) selects the
// row and the view's OnChangeCheck reports it. Each step may free either.
template <class Row, class View, class Select>
void ChangeRowCheck(Row& row, const TvgCheckBox* check, bool& checked, View* view, Select select) {
  if (!check) return;
  checked = check->GetIsChecked();
  if (!view) return;
  const TWeakRef<Row> self(&row);
  const TWeakRef<View> viewRef(view);
  view->SetFocus();
  if (!self || !viewRef) return;
  select(*view);
  if (self && viewRef) view->GetOnChangeCheck()(&row);
}

}  // namespace scene
