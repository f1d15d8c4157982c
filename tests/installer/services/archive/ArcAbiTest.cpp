// The binary conventions of the 7-Zip library, pinned.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "installer/services/archive/ArcBstr.h"
#include "installer/services/archive/ArcComAbi.h"
#include "installer/services/archive/ArcLibraryInterfaces.h"
#include "installer/services/archive/ArchiveLibrary.h"

namespace installer::archive {
namespace {

// No virtual destructor: the vtable holds exactly the three methods before a
// derived interface's first one.
static_assert(!std::has_virtual_destructor_v<IUnknown>);
static_assert(!std::has_virtual_destructor_v<IInArchive>);
static_assert(sizeof(IUnknown) == sizeof(void*));
static_assert(sizeof(HRESULT) == 4 && std::is_signed_v<HRESULT>);
static_assert(S_FALSE == 1 && uint32_t(E_ABORT) == 0x80004004u && uint32_t(E_FAIL) == 0x80004005u);
static_assert(sizeof(OLECHAR) == 4);
static_assert(sizeof(PROPVARIANT) == 16 && offsetof(PROPVARIANT, uhVal) == 8);
static_assert(sizeof(GUID) == 16);

TEST(ArcAbi, TextBlockHoldsUtf16UnitsAfterAByteLength) {
  // U+1F600 lies outside the BMP and travels as two surrogate units.
  const std::u16string text = u"a\U0001F600";
  BSTR block = AllocBstr(text);
  uint32_t byteLength = 0;
  std::memcpy(&byteLength, reinterpret_cast<char*>(block) - 4, 4);
  EXPECT_EQ(byteLength, 12u);
  EXPECT_EQ(block[0], L'a');
  EXPECT_EQ(block[1], OLECHAR(0xD83D));
  EXPECT_EQ(block[2], OLECHAR(0xDE00));
  EXPECT_EQ(block[3], 0);
  EXPECT_EQ(BstrToUtf16(block), text);
  // The library frees it with free() four bytes before the text.
  std::free(reinterpret_cast<char*>(block) - 4);
}

TEST(ArcAbi, ClearingAValueFreesItsTextAndEmptiesIt) {
  PROPVARIANT value {};
  value.vt = VT_BSTR;
  value.bstrVal = AllocBstr(u"name");
  ClearPropVariant(value);
  EXPECT_EQ(value.vt, VT_EMPTY);
  EXPECT_EQ(value.bstrVal, nullptr);
}

TEST(ArcAbi, LibraryLoadsLocallyAndOurHelpersAreNotExported) {
  TArchiveLibrary library(ArchiveLibraryCandidates());
  ASSERT_TRUE(library.LoadArchiveLibrary());
  // Loaded without global binding, the library's exports stay out of the
  // process's namespace, and the program exports no Win32-like names to it.
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "CreateObject"), nullptr);
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "SysAllocString"), nullptr);
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "AllocBstr"), nullptr);
}

}  // namespace
}  // namespace installer::archive
