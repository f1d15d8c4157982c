#include "scene/controls/TypeAheadIndex.h"

#include <algorithm>

namespace scene {

void TTypeAheadIndex::Forget() {
  m_rowsByFirst.clear();
  m_firstOfRow.clear();
  m_built = false;
}

void TTypeAheadIndex::Clear() {
  Forget();
  m_built = true;
}

void TTypeAheadIndex::Append(const platform::UnicodeString& folded) {
  if (!m_built) return;
  const char16_t first = FirstOf(folded);
  m_rowsByFirst[first].push_back(int(m_firstOfRow.size()));
  m_firstOfRow.push_back(first);
}

// The row leaves the rows of its old first unit and joins those of its new
// one at its place in order.
void TTypeAheadIndex::Renamed(int row, const platform::UnicodeString& folded) {
  if (!m_built || row < 0 || row >= int(m_firstOfRow.size())) return;
  const char16_t first = FirstOf(folded);
  char16_t& was = m_firstOfRow[size_t(row)];
  if (first == was) return;
  std::vector<int>& from = m_rowsByFirst[was];
  if (const auto at = std::lower_bound(from.begin(), from.end(), row); at != from.end() && *at == row) from.erase(at);
  std::vector<int>& to = m_rowsByFirst[first];
  to.insert(std::lower_bound(to.begin(), to.end(), row), row);
  was = first;
}

void TTypeAheadIndex::LastRemoved() {
  if (!m_built || m_firstOfRow.empty()) return;
  std::vector<int>& rows = m_rowsByFirst[m_firstOfRow.back()];
  if (!rows.empty() && rows.back() == int(m_firstOfRow.size()) - 1) rows.pop_back();
  m_firstOfRow.pop_back();
}

void TTypeAheadIndex::Build(int rows, const TFoldedOf& folded) {
  Clear();
  m_firstOfRow.reserve(size_t(rows));
  for (int row = 0; row < rows; ++row) Append(folded(row));
}

int TTypeAheadIndex::Find(std::u16string_view text, int start, int rows, const TFoldedOf& folded) {
  if (text.empty() || rows <= 0) return -1;
  if (!m_built || int(m_firstOfRow.size()) != rows) Build(rows, folded);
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
