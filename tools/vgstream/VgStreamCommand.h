#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vgstream {

// The stream tool's work, apart from the process around it:
//   text IN          the text form of a binary or text stream, on out
//   binary IN OUT    the binary form of a text or binary stream, written to OUT
//   check IN         reads either form strictly against the class registry
// Bad input gives "IN:line: message" (binary input: the byte offset) on err and
// exit code 1, leaving OUT as it was; a bad command line gives 2 and a usage
// line that names `program`.
// The classes must be registered before (the tool calls StartToolkit).
int Run(const std::vector<std::string>& args, std::string& out, std::string& err,
        std::string_view program = "vgstream");

}  // namespace vgstream
