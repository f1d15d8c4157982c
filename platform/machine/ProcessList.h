#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/SafeFiles.h"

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
// Snapshots are taken every few hundred milliseconds, so the folder and the
// stat files of up to maxOpenStats processes stay open between them and are
// read again from their start: a stat file of /proc stays bound to its
// process, and reading it fails once that process is gone, even when a new
// process has taken its number. Processes past that many are opened anew
// each time.
class ProcProcessList final : public IProcessList {
 public:
  explicit ProcProcessList(std::filesystem::path procRoot = "/proc", size_t maxOpenStats = DefaultMaxOpenStats());
  std::vector<ProcessInfo> Snapshot() const override;

  // A quarter of the descriptors this process may open, at most 512.
  static size_t DefaultMaxOpenStats();

 private:
  struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
  };
  // One process as the last snapshot found it; the start time tells a reused pid.
  struct Seen {
    uint64_t startTime { 0 };
    ProcessInfo process;
    UniqueFd stat;        // its stat file, kept open while within the limit
    uint64_t pass { 0 };  // the last snapshot that listed it
  };

  void Forget(std::unordered_map<pid_t, Seen>::iterator entry) const;

  std::filesystem::path m_root;
  size_t m_maxOpenStats { 0 };
  mutable std::unique_ptr<DIR, FolderCloser> m_folder;
  mutable size_t m_openStats { 0 };
  mutable uint64_t m_pass { 0 };
  mutable std::unordered_map<pid_t, Seen> m_seen;
};

// Asks a process to end (SIGTERM); false when it cannot be signalled.
bool TerminateProcess(pid_t pid);

}  // namespace platform
