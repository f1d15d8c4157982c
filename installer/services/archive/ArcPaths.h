#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace installer::archive {

// An entry's stored name checked for use below a destination folder: either the
// names of its parts, or why it was refused.
struct TArcCheckedName {
  std::vector<std::string> parts;  // UTF-8, at least one, none "." or ".."
  std::string refusal;             // empty when accepted

  bool IsAccepted() const { return refusal.empty(); }
};

// Splits a stored name at "/" and "\" and refuses every form that could leave the
// destination or name something else: an empty name, NUL, a leading separator
// (absolute or UNC), a ":" anywhere (drive letters, streams), "." and "..".
// Repeated and trailing separators add no part.
TArcCheckedName CheckStoredName(std::u16string_view stored);

// A stored name as one line of UTF-8 for messages and listings: control
// characters and backslashes are escaped.
std::string PrintableName(std::u16string_view stored);

}  // namespace installer::archive
