#pragma once

#include <vector>

#include "scene/core/TObject.h"

namespace scene {

class TvgMemo;

enum TActionType : uint8_t { atDelete, atInsert };

// One undo record of a memo.
struct TEdtAction {
  TActionType ActionType { atInsert };
  // Undone together with the action below it.
  bool PairedWithPriv { false };
  // atDelete: 1-based index of the first deleted character; atInsert: the
  // 0-based offset of the insertion.
  int StartPos { 0 };
  UnicodeString DeletedFragment;
  int InsertedLength { 0 };
};

// The memo's one level of history: the edits it recorded, last first. A run
// of typing, of Backspace or of Delete is one action; replacing a selection
// records the deletion and a paired insertion, undone together.
class TEdtActionStack {
 public:
  explicit TEdtActionStack(TvgMemo& memo) : m_memo(memo) {}
  TEdtActionStack(const TEdtActionStack&) = delete;
  TEdtActionStack& operator=(const TEdtActionStack&) = delete;

  void FragmentInserted(int start, int length, bool paired);
  void FragmentDeleted(int start, UnicodeString fragment);
  // Undoes the top action and those paired with it; false when there was none.
  bool RollBackAction();
  void CaretMovedBy(int shift) {}

  int Count() const { return int(m_actions.size()); }
  // Forgets every action: the text they refer to is gone.
  void Clear() { m_actions.clear(); }

 private:
  TvgMemo& m_memo;
  std::vector<TEdtAction> m_actions;
};

}  // namespace scene
