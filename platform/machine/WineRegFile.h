#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/machine/Registry.h"

namespace platform {

class ERegistryFormatError : public Exception {
  using Exception::Exception;
};

enum class PrefixArch { Win32, Win64 };

struct WineRegFileResult {
  std::optional<PrefixArch> arch;  // from "#arch=", when the file says
  int keys { 0 };
  int values { 0 };
  int skippedLines { 0 };
  std::vector<std::string> diagnostics;  // "line N: why", the first few only
};

// Reads the text of a Wine registry file (system.reg or user.reg) into one root
// of a registry: "[Key\\Sub] stamp" lines, "name"= or @= values of every type
// Wine writes (strings, str(N):, dword:, hex:, hex(N): with continued lines),
// escapes, #time/#class/#link and #arch lines, comments. A line that cannot be
// read is skipped with a diagnostic (values under a skipped key line too).
// Throws ERegistryFormatError when the text lacks the format's header line.
WineRegFileResult ReadWineRegText(std::string_view text, RegRoot root, IRegistry& into);

}  // namespace platform
