/*
 * Keeps lines in a vector and adds bounds checks, A-Z-folded lookup, "name=value" access and CR/LF
 * splitting on top. Every indexed access goes through CheckIndex first, so a bad index throws
 * EListError and leaves the vector untouched.
 */
#include "platform/base/StringList.h"

#include <string>

#include "platform/base/Exceptions.h"

namespace platform {

// Get, Put and Delete pass Count()-1 as the limit, so on an empty list every index throws. Insert
// passes Count(), which also allows inserting just past the last line.
void TStringList::CheckIndex(int index, int limit) const {
  if (index < 0 || index > limit) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

const UnicodeString& TStringList::Get(int index) const {
  CheckIndex(index, Count() - 1);
  return m_items[size_t(index)];
}

void TStringList::Put(int index, UnicodeString text) {
  CheckIndex(index, Count() - 1);
  m_items[size_t(index)] = std::move(text);
}

int TStringList::Add(UnicodeString text) {
  m_items.push_back(std::move(text));
  return Count() - 1;
}

void TStringList::Insert(int index, UnicodeString text) {
  CheckIndex(index, Count());
  m_items.insert(m_items.begin() + index, std::move(text));
}

void TStringList::Delete(int index) {
  CheckIndex(index, Count() - 1);
  m_items.erase(m_items.begin() + index);
}

int TStringList::IndexOf(std::u16string_view text) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(m_items[size_t(i)], text)) return i;
  return -1;
}

// Only the first '=' splits the line, so the value may contain '=': with "a=b=c", name "a" gives
// "b=c". When no line matches, the result is empty, the same as a present but empty value.
UnicodeString TStringList::GetValue(std::u16string_view name) const {
  for (const UnicodeString& line : m_items) {
    const size_t equals = line.find(u'=');
    if (equals != UnicodeString::npos && SameText(std::u16string_view(line).substr(0, equals), name))
      return line.substr(equals + 1);
  }
  return {};
}

// The whole line is rebuilt, so a matching line also takes the casing of the new name. Only the
// first match is replaced; when there is none, the line is appended.
void TStringList::SetValue(std::u16string_view name, std::u16string_view value) {
  UnicodeString line = UnicodeString(name) + u"=" + UnicodeString(value);
  for (UnicodeString& existing : m_items) {
    const size_t equals = existing.find(u'=');
    if (equals != UnicodeString::npos && SameText(std::u16string_view(existing).substr(0, equals), name)) {
      existing = std::move(line);
      return;
    }
  }
  m_items.push_back(std::move(line));
}

UnicodeString TStringList::GetText() const {
  UnicodeString text;
  for (const UnicodeString& line : m_items) text += line + u"\r\n";
  return text;
}

// CR LF counts as one break: "a\r\n\r\nb" gives "a", "", "b". LF then CR counts as two breaks. A
// trailing break adds no empty line, so the output of GetText reads back unchanged.
void TStringList::SetText(std::u16string_view text) {
  m_items.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    m_items.emplace_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == u'\r') ++end;
    if (end < text.size() && text[end] == u'\n') ++end;
    start = end;
  }
}

}  // namespace platform
