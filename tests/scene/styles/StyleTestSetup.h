#pragma once

namespace scene::testing {

// Registers the toolkit, the test classes and the style classes once.
void StartStyleTests();

}  // namespace scene::testing
