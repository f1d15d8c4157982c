#pragma once

namespace scene::testing {

// Small styles for the containers, for ControlScene's sheet: the scroll box
// (16 thick bars and a thin vertical one, no thin horizontal one), the tree
// view and its items (an expander button, a check box and the text), and the
// tab control and its tabs.
extern const char16_t* const kContainerStyles;

}  // namespace scene::testing
