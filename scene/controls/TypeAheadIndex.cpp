#include "scene/controls/TypeAheadIndex.h"

#include <algorithm>

namespace scene {

void TTypeAheadIndex::Forget() {
  m_rowsByFirst.clear();
  m_built = false;
}

void TTypeAheadIndex::Build(int rows, const TFoldedOf& folded) {
  m_rowsByFirst.clear();
  for (int row = 0; row < rows; ++row)
    if (const platform::UnicodeString& caption = folded(row); !caption.empty())
      m_rowsByFirst[caption.front()].push_back(row);
  m_built = true;
}

int TTypeAheadIndex::Find(std::u16string_view text, int start, int rows, const TFoldedOf& folded) {
  if (text.empty() || rows <= 0) return -1;
  if (!m_built) Build(rows, folded);
  const auto found = m_rowsByFirst.find(text.front());
  if (found == m_rowsByFirst.end()) return -1;
  const std::vector<int>& candidates = found->second;
  const auto from = std::lower_bound(candidates.begin(), candidates.end(), std::max(start, 0));
  const auto matches = [&](int row) { return row < rows && folded(row).starts_with(text); };
  if (const auto hit = std::find_if(from, candidates.end(), matches); hit != candidates.end()) return *hit;
  if (const auto hit = std::find_if(candidates.begin(), from, matches); hit != from) return *hit;
  return -1;
}

}  // namespace scene
