/*
 * Checks RunToolMain in three cases. It returns the body's own result. It turns a standard
 * exception escaping the body into the tool's name and the message on stderr, returning the given
 * failure code, 3 here. It prints a fixed text for anything else thrown.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/base/ProgramOutput.h"

TEST(RunToolMain, AnEscapingExceptionIsPrintedAndEndsWithTheToolsFailureCode) {
  struct Case {
    const char* name;
    std::function<int()> body;
    int code;
    std::string message;
  } cases[] = {
    { "a result of its own", [] { return 7; }, 7, "" },
    { "a standard exception", []() -> int { throw std::runtime_error("the prefix has no drives"); }, 3,
      "tool: the prefix has no drives\n" },
    { "anything else thrown", []() -> int { throw 42; }, 3, "tool: an unknown error\n" },
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(platform::RunToolMain("tool", 3, c.body), c.code) << c.name;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message) << c.name;
  }
}
