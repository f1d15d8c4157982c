#pragma once

#include <vector>

#include "platform/machine/ProcessList.h"

namespace platform {

// A process list that tests fill.
class FakeProcessList final : public IProcessList {
 public:
  std::vector<ProcessInfo> processes;
  std::vector<ProcessInfo> Snapshot() const override { return processes; }
};

}  // namespace platform
