#include "scene/controls/TypeAheadIndex.h"

#include <unicode/utf16.h>

#include <algorithm>

#include "platform/base/Collation.h"

namespace scene {

namespace {

// The first units of caption, up to length or a little past it, so that no
// character is cut in two.
std::u16string_view WholeCharacters(std::u16string_view caption, size_t length) {
  if (length >= caption.size()) return caption;
  if (length > 0 && U16_IS_LEAD(caption[length - 1])) ++length;
  return caption.substr(0, length);
}

// Case folding maps each character on its own, so the folded start of a
// caption is the start of the folded caption.
char16_t FirstFoldedUnit(std::u16string_view caption) {
  const platform::UnicodeString folded = platform::FoldCase(WholeCharacters(caption, 1));
  return folded.empty() ? u'\0' : folded.front();
}

// Whether the folded caption begins with folded text; only as much of the
// caption is folded as the text can reach (a character may fold to several).
bool FoldedStartsWith(std::u16string_view caption, std::u16string_view text) {
  for (size_t length = text.size();; length *= 2) {
    const std::u16string_view start = WholeCharacters(caption, length);
    const platform::UnicodeString folded = platform::FoldCase(start);
    if (folded.size() >= text.size() || start.size() == caption.size()) return folded.starts_with(text);
  }
}

}  // namespace

void TTypeAheadIndex::Forget() {
  m_rowsByFirst.clear();
  m_firstOfRow.clear();
  m_built = false;
}

void TTypeAheadIndex::Clear() {
  Forget();
  m_built = true;
}

void TTypeAheadIndex::Append(std::u16string_view caption) {
  if (!m_built) return;
  const char16_t first = FirstFoldedUnit(caption);
  m_rowsByFirst[first].push_back(int(m_firstOfRow.size()));
  m_firstOfRow.push_back(first);
}

// The row leaves the rows of its old first unit and joins those of its new
// one at its place in order.
void TTypeAheadIndex::Renamed(int row, std::u16string_view caption) {
  if (!m_built || row < 0 || row >= int(m_firstOfRow.size())) return;
  const char16_t first = FirstFoldedUnit(caption);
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

void TTypeAheadIndex::Build(int rows, const TCaptionOf& caption) {
  Clear();
  m_firstOfRow.reserve(size_t(rows));
  for (int row = 0; row < rows; ++row) Append(caption(row));
}

int TTypeAheadIndex::Find(std::u16string_view text, int start, int rows, const TCaptionOf& caption) {
  if (text.empty() || rows <= 0) return -1;
  if (!m_built || int(m_firstOfRow.size()) != rows) Build(rows, caption);
  const auto found = m_rowsByFirst.find(text.front());
  if (found == m_rowsByFirst.end()) return -1;
  const std::vector<int>& candidates = found->second;
  const auto from = std::lower_bound(candidates.begin(), candidates.end(), std::max(start, 0));
  const auto matches = [&](int row) { return row < rows && FoldedStartsWith(caption(row), text); };
  if (const auto hit = std::find_if(from, candidates.end(), matches); hit != candidates.end()) return *hit;
  if (const auto hit = std::find_if(candidates.begin(), from, matches); hit != from) return *hit;
  return -1;
}

}  // namespace scene
