#pragma once

// Texts and property values exchanged with the 7-Zip library, allocated and freed
// in the library's own layout. These helpers are ours and are never exported:
// the library carries functions of the usual Win32 names and must not bind to them.

#include <string>
#include <string_view>

#include "installer/services/archive/ArcComAbi.h"

namespace installer::archive {

// A new text block holding the UTF-16 code units of text; the receiver frees it.
BSTR AllocBstr(std::u16string_view text);
// Frees a block made by AllocBstr or by the library; null is allowed.
void FreeBstr(BSTR text);
// Number of code units, read from the block's length field.
size_t BstrLength(BSTR text);
std::u16string BstrToUtf16(BSTR text);

// Frees what the value owns and leaves it empty.
void ClearPropVariant(PROPVARIANT& value);

// A property value filled by the library and cleared on every path.
class TPropVariant {
 public:
  TPropVariant() { Reset(); }
  ~TPropVariant() { ClearPropVariant(m_value); }
  TPropVariant(const TPropVariant&) = delete;
  TPropVariant& operator=(const TPropVariant&) = delete;

  // Clears the value and hands it out to be filled.
  PROPVARIANT* Receive();
  const PROPVARIANT& Value() const { return m_value; }

 private:
  void Reset();

  PROPVARIANT m_value;
};

}  // namespace installer::archive
