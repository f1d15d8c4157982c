#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/UnicodeText.h"

namespace platform {

// An ordered list of UTF-16 lines, the framework's string list: logs, INI
// sections and command lines are kept in it.
class TStringList {
 public:
  int Count() const { return int(m_items.size()); }
  bool Empty() const { return m_items.empty(); }
  // Throws EListError("List index out of bounds (i)") outside 0..Count-1.
  const UnicodeString& Get(int index) const;
  void Put(int index, UnicodeString text);
  const UnicodeString& operator[](int index) const { return Get(index); }

  int Add(UnicodeString text);
  void Insert(int index, UnicodeString text);
  void Delete(int index);
  void Clear() { m_items.clear(); }
  // First index whose text equals text without regard to A-Z case; -1 when none.
  int IndexOf(std::u16string_view text) const;

  // "name=value" lines: the value of the first line whose name matches (A-Z case folded).
  UnicodeString GetValue(std::u16string_view name) const;
  void SetValue(std::u16string_view name, std::u16string_view value);

  // Lines joined, each ended by CR LF; SetText splits at CR LF, LF or CR.
  UnicodeString GetText() const;
  void SetText(std::u16string_view text);

  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

 private:
  void CheckIndex(int index, int limit) const;
  std::vector<UnicodeString> m_items;
};

}  // namespace platform
