#pragma once

#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/UnicodeText.h"

namespace scene {

// The rows of a list or tree by the first unit of their folded caption, so
// that a type-ahead search reads only the rows that can match. Its owner
// fills it while numbering its rows (Clear, then Append for each row in
// turn) and tells it of a renamed row or the last row gone; after any other
// change it forgets the index, which is then built again at the next search.
// No folded caption is kept: a row's caption is folded only as far as a
// comparison reads it.
class TTypeAheadIndex {
 public:
  // The caption of a row, as it stands.
  using TCaptionOf = std::function<const platform::UnicodeString&(int row)>;

  void Forget();
  void Clear();
  // The next row, with its caption.
  void Append(std::u16string_view caption);
  void Renamed(int row, std::u16string_view caption);
  void LastRemoved();
  // The first row from start to the last, then from the first, whose folded
  // caption begins with text (folded); -1 when there is none.
  int Find(std::u16string_view text, int start, int rows, const TCaptionOf& caption);

 private:
  void Build(int rows, const TCaptionOf& caption);

  // The rows of each first unit, in order; an empty caption's under 0.
  std::unordered_map<char16_t, std::vector<int>> m_rowsByFirst;
  std::vector<char16_t> m_firstOfRow;
  bool m_built { false };
};

}  // namespace scene
