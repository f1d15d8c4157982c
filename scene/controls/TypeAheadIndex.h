#pragma once

#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/UnicodeText.h"

namespace scene {

// The rows of a list or tree by the first unit of their folded caption, so
// that a type-ahead search reads only the rows that can match. Its owner
// forgets it whenever rows or captions change; it is built again at the next
// search.
class TTypeAheadIndex {
 public:
  // The folded caption of a row.
  using TFoldedOf = std::function<const platform::UnicodeString&(int row)>;

  void Forget();
  // The first row from start to the last, then from the first, whose folded
  // caption begins with text; -1 when there is none.
  int Find(std::u16string_view text, int start, int rows, const TFoldedOf& folded);

 private:
  void Build(int rows, const TFoldedOf& folded);

  std::unordered_map<char16_t, std::vector<int>> m_rowsByFirst;
  bool m_built { false };
};

}  // namespace scene
