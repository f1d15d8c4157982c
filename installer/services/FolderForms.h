#pragma once

#include <optional>

#include "platform/base/UnicodeText.h"
#include "platform/machine/HostPath.h"

namespace installer {

// A folder of the run (its private library folder, its temporary folder) in
// both forms, found once where the folder was made or named: the Windows text
// that callers and the log take, and the host folder the work is done in. The text
// is empty when the run has no such folder; the host form is nullopt when no
// drive reaches it.
struct FolderForms {
  platform::UnicodeString windows;
  std::optional<platform::HostPath> host;
};

}  // namespace installer
