/*
 * Answers IndexOf and IndexOfName from two hash tables, one keyed by whole strings and one by the
 * part before the first '=', each built from the whole list on its first use after it went stale.
 * Changed marks both stale, and each lookup first checks whether the case rule has moved since the
 * tables were built. Keys are upper-cased when the list ignores case.
 */
#include "scene/core/THashedStringList.h"

#include "platform/base/Collation.h"

namespace scene {
namespace {

constexpr int kBuckets = 256;

}  // namespace

int THashedStringList::IndexOf(std::u16string_view text) const {
  UpdateValueHash();
  return m_valueHash->ValueOf(KeyOf(text));
}

int THashedStringList::IndexOfName(std::u16string_view name) const {
  UpdateNameHash();
  return m_nameHash->ValueOf(KeyOf(name));
}

void THashedStringList::Changed() {
  TvgWideStringList::Changed();
  m_valueHashValid = m_nameHashValid = false;
}

WideString THashedStringList::KeyOf(std::u16string_view text) const {
  return GetCaseSensitive() ? WideString(text) : platform::UnicodeUpperCase(text);
}

// Runs on every lookup, because a table keyed under the other rule would miss: a key stored as
// "ABC" never matches a case-sensitive search for "abc".
void THashedStringList::CheckCaseRule() const {
  if (m_hashedCaseSensitive == GetCaseSensitive()) return;
  m_hashedCaseSensitive = GetCaseSensitive();
  m_valueHashValid = m_nameHashValid = false;
}

void THashedStringList::UpdateValueHash() const {
  CheckCaseRule();
  if (m_valueHashValid) return;
  if (!m_valueHash) m_valueHash = std::make_unique<TvgStringHash>(kBuckets);
  m_valueHash->Clear();
  for (int i = 0; i < GetCount(); ++i) m_valueHash->Add(KeyOf(Get(i)), i);
  m_valueHashValid = true;
}

void THashedStringList::UpdateNameHash() const {
  CheckCaseRule();
  if (m_nameHashValid) return;
  if (!m_nameHash) m_nameHash = std::make_unique<TvgStringHash>(kBuckets);
  m_nameHash->Clear();
  for (int i = 0; i < GetCount(); ++i) {
    const WideString text = Get(i);
    // Only the first '=' splits, so "a=b=c" is found under the name "a"; a line without '=' gets
    // no entry and is never found by name.
    const size_t equals = text.find(u'=');
    if (equals != text.npos) m_nameHash->Add(KeyOf(std::u16string_view(text).substr(0, equals)), i);
  }
  m_nameHashValid = true;
}

}  // namespace scene
