/*
 * Tests OnDemandLibrary against the system maths library. Bind fills a function pointer from a
 * named library. When the library or function is missing, Bind sets the pointer to null and Error
 * describes the failure, naming the library.
 */
#include <gtest/gtest.h>

#include <string>

#include "scene/drawing/codecs/OnDemandLibrary.h"
#include "tests/support/TempFolder.h"

namespace scene {
namespace {

using Cosine = double(double);

TEST(OnDemandLibrary, OpensALibraryByNameAndTellsWhatIsMissing) {
  testing_support::TempFolder folder;
  const std::string notALibrary = folder.WriteFile("libnot-a-library.so.1", "plain text, not a library").string();
  const struct {
    const char* Name;
    std::string Library;
    const char* Function;
    const char* ErrorHolds;  // null: opened and found
  } cases[] = {
    { "a library and a function it has", "libm.so.6", "cos", nullptr },
    { "a function the library lacks", "libm.so.6", "no_such_function_anywhere",
      "has no function no_such_function_anywhere" },
    { "a library that is not there", "libno-such-library-here.so.3", "cos", "cannot be loaded" },
    { "a file that is not a library", notALibrary, "cos", "cannot be loaded" },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    OnDemandLibrary library(c.Library.c_str());
    // Starts non-null so a failed Bind is seen writing null rather than leaving the pointer alone.
    Cosine* cosine = reinterpret_cast<Cosine*>(1);
    library.Bind(cosine, c.Function);
    if (!c.ErrorHolds) {
      EXPECT_EQ(library.Error(), "");
      ASSERT_NE(cosine, nullptr);
      // cos(0) returning exactly 1.0 shows that the bound pointer is the real function.
      EXPECT_EQ(cosine(0.0), 1.0);
      continue;
    }
    EXPECT_EQ(cosine, nullptr);
    EXPECT_NE(library.Error().find(c.Library), std::string::npos) << library.Error();
    EXPECT_NE(library.Error().find(c.ErrorHolds), std::string::npos) << library.Error();
  }
}

// A successful Bind between two failures still fills its pointer. Error keeps the first failure
// and is not overwritten by the second.
TEST(OnDemandLibrary, TheFirstMissingFunctionStaysTheError) {
  OnDemandLibrary library("libm.so.6");
  Cosine* missing = nullptr;
  Cosine* cosine = nullptr;
  library.Bind(missing, "first_missing_function");
  library.Bind(cosine, "cos");
  library.Bind(missing, "second_missing_function");
  EXPECT_NE(cosine, nullptr);
  EXPECT_NE(library.Error().find("first_missing_function"), std::string::npos) << library.Error();
  EXPECT_EQ(library.Error().find("second_missing_function"), std::string::npos) << library.Error();
}

}  // namespace
}  // namespace scene
