/*
 * Registers the test classes once for each style test that calls StartStyleTests.
 */
#include "tests/scene/styles/StyleTestSetup.h"

#include <mutex>

#include "tests/scene/support/TestClasses.h"

namespace scene::testing {

void StartStyleTests() {
  static std::once_flag started;
  std::call_once(started, [] { RegisterTestClasses(); });
}

}  // namespace scene::testing
