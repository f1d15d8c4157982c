/*
 * Checks that Environment::Process copies the variables once, when called, so later setenv or
 * unsetenv calls do not reach that copy. It also checks that an empty value reads as absent, both
 * from the process and from FromValues.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/Environment.h"

namespace platform {
namespace {

constexpr const char* kVariable = "DBI_ENVIRONMENT_TEST_VALUE";

TEST(Environment, TheProcessValuesAreTakenOnceWhenCaptured) {
  ::setenv(kVariable, "first=one", 1);
  const Environment captured = Environment::Process();
  ::setenv(kVariable, "second", 1);
  // The value holds '=' and is returned whole.
  EXPECT_EQ(captured.Get(kVariable), "first=one");
  ::unsetenv(kVariable);
  EXPECT_EQ(captured.Get(kVariable), "first=one");
  // A fresh capture sees the variable gone.
  EXPECT_EQ(Environment::Process().Get(kVariable), std::nullopt);
}

TEST(Environment, EmptyAndUnsetValuesReadAsAbsent) {
  ::setenv(kVariable, "", 1);
  EXPECT_EQ(Environment::Process().Get(kVariable), std::nullopt);
  ::unsetenv(kVariable);
  const Environment given = Environment::FromValues({ { "EMPTY", "" }, { "SET", "a=b" } });
  EXPECT_EQ(given.Get("EMPTY"), std::nullopt);
  EXPECT_EQ(given.Get("SET"), "a=b");
  EXPECT_EQ(given.Get("MISSING"), std::nullopt);
}

}  // namespace
}  // namespace platform
