#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// One running process, by the three names /proc gives it. Any of them may be
// empty when it cannot be read (another user's process hides its exe link).
struct ProcessInfo {
  pid_t pid { 0 };
  std::string exeName;    // last name of the /proc/PID/exe link
  std::string argv0Name;  // argv[0] after its last '/' or '\' (Wine puts a Windows path there)
  std::string comm;       // /proc/PID/comm: at most 15 bytes of the name
};

// True when one of the process's names is exeName, without regard to ASCII case.
// A comm of full length (15 bytes, cut by the kernel) matches the start of exeName.
bool ProcessHasName(const ProcessInfo& process, std::string_view exeName);

// The running processes of the machine.
class IProcessList {
 public:
  IProcessList() = default;
  IProcessList(const IProcessList&) = delete;
  IProcessList& operator=(const IProcessList&) = delete;
  virtual ~IProcessList() = default;

  // Every process, however many there are.
  virtual std::vector<ProcessInfo> Snapshot() const = 0;
};

// Reads /proc (or another folder laid out like it, for tests); needs only read access.
// A snapshot reads one file of each process, its stat line (short name and
// start time); the executable link and argv[0] are read only for a process
// not seen before, or one whose short name changed (an exec or a rename), and
// are remembered from the last snapshot otherwise.
class ProcProcessList final : public IProcessList {
 public:
  explicit ProcProcessList(std::filesystem::path procRoot = "/proc") : m_root(std::move(procRoot)) {}
  std::vector<ProcessInfo> Snapshot() const override;

 private:
  // One process as the last snapshot found it; the start time tells a reused pid.
  struct Seen {
    uint64_t startTime { 0 };
    ProcessInfo process;
  };

  std::filesystem::path m_root;
  mutable std::unordered_map<pid_t, Seen> m_seen;
};

// Asks a process to end (SIGTERM); false when it cannot be signalled.
bool TerminateProcess(pid_t pid);

}  // namespace platform
